// The decoder units' texts, by processor, that the processors' rows in targets.hpp list.
#pragma once

#include "targets/target_types.hpp"

namespace offsetdb::units {

// The C unit, which serves every processor: C89 in its loop too, since cc65 is.
inline constexpr const char* c_before =
    "/* {L}: the codes of a text, {L}_len: their number, and {L}_decode, which turns them\n"
    "   back into the text in place. */\n"
    "#include <stddef.h>\n"
    "\n"
    "#ifdef __cplusplus\n"
    "extern \"C\" {\n"
    "#endif\n"
    "\n";
// Follows the codes, whose array neither piece contains, and closes the extern "C" block that
// c_before opens. The extern line before the definition matters in C++, where a const at namespace
// scope is otherwise private to its unit and {L}_len could not be linked. The loop adds two
// unsigned chars, so the sum is at most 510 and fits even a 16-bit int; the cast to unsigned char
// then reduces it modulo 256. A code of -3 at offset 5 gives 253 + 5 = 258, stored as 2. A length
// of 0 changes nothing. A second call would add the offsets again and spoil the text.
inline constexpr const char* c_after =
    "extern const size_t {L}_len;\n"
    "const size_t {L}_len = {N};\n"
    "\n"
    "/* Adds to each byte its offset, modulo 256. */\n"
    "void {L}_decode(signed char *codes, size_t length);\n"
    "void {L}_decode(signed char *codes, size_t length) {\n"
    "  size_t i;\n"
    "  for (i = 0; i < length; ++i) {\n"
    "    codes[i] = (signed char)(unsigned char)((unsigned char)codes[i] + (unsigned char)i);\n"
    "  }\n"
    "}\n"
    "\n"
    "#ifdef __cplusplus\n"
    "}\n"
    "#endif\n";
// Built from the two pieces above, so it must stand after them and before the tables. Each
// processor's table below takes a copy, and a change to either piece therefore reaches them all
// and has to compile with cc65, sdcc and bcc as well as with gcc and g++. Its place differs: it is
// last for x86-64, first for the 6502 and the Z80, and between the other two for MIPS, so code
// must find it by its Syntax and not by its index. It writes the length as size_t, which lets one
// text serve where the assembly units need separate 16-, 32- and 64-bit words.
inline constexpr Unit c_unit = {Syntax::c, {c_before}, {c_after}, ""};

// Pieces the GNU as units of every processor share: the first line, the public data, the
// routine's public length in read-only data, as wide as size_t, and the routine's frame. No
// comment line begins with the label: a .S file goes through the C preprocessor, which would
// take "# define: ..." for a directive.
inline constexpr const char* gas_head =
    "# The codes of a text in {L}, their number in {L}_len, and {L}_decode, which turns them\n";
// Stands last among the pieces before the codes, so that the codes which follow are assembled into
// .data. That section has to be writable, because the routine stores each decoded byte over its
// code; in .rodata the first store would fault on a system that protects read-only pages. The
// .globl line exports the name but does not define it. No alignment is asked for, since the
// routines load and store single bytes. The i8086, MIPS and AVR units write these two lines
// themselves instead of using this piece, as each has a directive of its own to put before .data.
inline constexpr const char* gas_data =
    "        .data\n"
    "        .globl  {L}\n";
// For the x86-64, AArch64 and RISC-V units, whose size_t has 8 bytes. It comes right after the
// codes and changes section twice: out of the writable .data for the length, then into .text for
// the routine. Without the closing .text the routine would be assembled into .rodata, which need
// not be executable. The alignment is .balign because that counts bytes on every processor, while
// .align means bytes on some and a power of two on others: the .align 2 in SPIM's unit gives 4
// bytes. The width must agree with C's view of {L}_len, and with loads such as RISC-V's ld, which
// reads 8 bytes.
inline constexpr const char* gas_length_64 =
    "        .section .rodata\n"
    "        .balign 8\n"
    "        .globl  {L}_len\n"
    "{L}_len:\n"
    "        .quad   {N}\n"
    "        .text\n";
// The same steps for i386 and ARM, whose size_t has 4 bytes. It says .long because GNU as makes
// that 4 bytes on both, whereas .word is 2 bytes on i386 and 4 on ARM; the MIPS unit can write
// .word for 4 bytes, and the AVR and i8086 units write it for 2. Used by mistake for a 64-bit
// processor, it would leave the upper half of the length to whatever bytes lie next to it, and a
// caller could pass a huge number to the routine. ARM's unit relies on the closing .text too: its
// .syntax and .arm lines follow directly.
inline constexpr const char* gas_length_32 =
    "        .section .rodata\n"
    "        .balign 4\n"
    "        .globl  {L}_len\n"
    "{L}_len:\n"
    "        .long   {N}\n"
    "        .text\n";
// ARM's GNU as takes "@" for a comment, so the units write "%function" and "%progbits"; "#"
// first on a line is a comment on every processor.
inline constexpr const char* gas_routine_start =
    "        .globl  {L}_decode\n"
    "        .type   {L}_decode, %function\n"
    "{L}_decode:\n";
// Closes what gas_routine_start opens, and its two parts must keep their order. The size is the
// current position less the routine's label, so it has to come straight after the last
// instruction, while the assembler is still in .text: AArch64's nine instructions of 4 bytes give
// 36. The empty .note.GNU-stack section then tells the linker that this object needs no executable
// stack; when an object lacks it, GNU ld may give the whole program one. The assembler is left in
// that section, so this must be a unit's last piece: instructions put after it would not land in
// .text.
inline constexpr const char* gas_routine_end =
    "        .size   {L}_decode, .-{L}_decode\n"
    "        .section .note.GNU-stack,\"\",%progbits\n";

// In each unit the codes go between the two lists of pieces. The MASM unit takes its arguments in
// rcx and rdx, the other two in rdi and rsi, so their routines cannot be exchanged. All use rax
// alone besides the arguments, which a callee may change, and so save nothing. Clearing eax clears
// the whole of rax, and al is then the offset modulo 256: at offset 300 it is 44. The loop tests
// at its end, so the check for 0 before it is needed: without it an empty text would still have
// one byte read and written. The jb compares lengths as unsigned.
inline constexpr Unit x86_64_units[] = {
    {Syntax::masm,
     {"; {L}: the codes of a text, {L}_len: their number, and {L}_decode, which turns them\n"
      "; back into the text in place. Microsoft x64 calling convention.\n"
      "PUBLIC {L}, {L}_len, {L}_decode\n"
      ".data\n"},
     {"\n"
      "{L}_len QWORD {N}\n"
      ".code\n"
      "; {L}_decode(codes in rcx, length in rdx) adds to each byte its offset, modulo 256.\n"
      "{L}_decode PROC\n"
      "        xor     eax, eax\n"
      "        test    rdx, rdx\n"
      "        jz      {L}_done\n"
      "{L}_next:\n"
      "        add     [rcx + rax], al\n"
      "        inc     rax\n"
      "        cmp     rax, rdx\n"
      "        jb      {L}_next\n"
      "{L}_done:\n"
      "        ret\n"
      "{L}_decode ENDP\n"
      "END\n"},
     ""},
    {Syntax::nasm,
     {"; {L}: the codes of a text, {L}_len: their number, and {L}_decode, which turns them\n"
      "; back into the text in place. System V x86-64 calling convention.\n"
      "        global  {L}, {L}_len, {L}_decode\n"
      "        section .data\n"},
     {"        section .rodata\n"
      "        align   8\n"
      "{L}_len: dq {N}\n"
      "        section .text\n"
      "; {L}_decode(codes in rdi, length in rsi) adds to each byte its offset, modulo 256.\n"
      "{L}_decode:\n"
      "        xor     eax, eax\n"
      "        test    rsi, rsi\n"
      "        jz      .done\n"
      ".next:  add     [rdi + rax], al\n"
      "        inc     rax\n"
      "        cmp     rax, rsi\n"
      "        jb      .next\n"
      ".done:  ret\n"
      "        section .note.GNU-stack noalloc noexec nowrite progbits\n"},
     ""},
    {Syntax::gas,
     {gas_head, "# back into the text in place. System V x86-64 calling convention.\n", gas_data},
     {gas_length_64,
      "# {L}_decode(codes in rdi, length in rsi) adds to each byte its offset, modulo 256.\n"
      "        .globl  {L}_decode\n"
      "        .type   {L}_decode, @function\n"
      "{L}_decode:\n"
      "        xorl    %eax, %eax\n"
      "        testq   %rsi, %rsi\n"
      "        jz      .L{L}_done\n"
      ".L{L}_next:\n"
      "        addb    %al, (%rdi,%rax)\n"
      "        incq    %rax\n"
      "        cmpq    %rsi, %rax\n"
      "        jb      .L{L}_next\n"
      ".L{L}_done:\n"
      "        ret\n"
      "        .size   {L}_decode, .-{L}_decode\n"
      "        .section .note.GNU-stack,\"\",@progbits\n"},
     ""},
    c_unit,
};

// i386. 32-bit Windows C gives cdecl names a leading underscore: the MASM unit, which is
// for Windows, spells the names so.
inline constexpr Unit i386_units[] = {
    {Syntax::masm,
     {"; _{L}: the codes of a text, _{L}_len: their number, and _{L}_decode, which turns\n"
      "; them back into the text in place: {L}, {L}_len and {L}_decode to C on 32-bit\n"
      "; Windows. cdecl calling convention.\n"
      ".386\n"
      ".model flat\n"
      "PUBLIC _{L}, _{L}_len, _{L}_decode\n"
      ".data\n"},
     {"\n"
      "_{L}_len DWORD {N}\n"
      ".code\n"
      "; _{L}_decode(codes, length), on the stack, adds to each byte its offset, modulo 256.\n"
      "_{L}_decode PROC\n"
      "        mov     ecx, [esp + 4]\n"
      "        mov     edx, [esp + 8]\n"
      "        xor     eax, eax\n"
      "        test    edx, edx\n"
      "        jz      _{L}_done\n"
      "_{L}_next:\n"
      "        add     [ecx + eax], al\n"
      "        inc     eax\n"
      "        cmp     eax, edx\n"
      "        jb      _{L}_next\n"
      "_{L}_done:\n"
      "        ret\n"
      "_{L}_decode ENDP\n"
      "END\n"},
     "_"},
    {Syntax::nasm,
     {"; {L}: the codes of a text, {L}_len: their number, and {L}_decode, which turns them\n"
      "; back into the text in place. cdecl calling convention.\n"
      "        global  {L}, {L}_len, {L}_decode\n"
      "        section .data\n"},
     {"        section .rodata\n"
      "        align   4\n"
      "{L}_len: dd {N}\n"
      "        section .text\n"
      "; {L}_decode(codes, length), on the stack, adds to each byte its offset, modulo 256.\n"
      "{L}_decode:\n"
      "        mov     ecx, [esp + 4]\n"
      "        mov     edx, [esp + 8]\n"
      "        xor     eax, eax\n"
      "        test    edx, edx\n"
      "        jz      .done\n"
      ".next:  add     [ecx + eax], al\n"
      "        inc     eax\n"
      "        cmp     eax, edx\n"
      "        jb      .next\n"
      ".done:  ret\n"
      "        section .note.GNU-stack noalloc noexec nowrite progbits\n"},
     ""},
    {Syntax::gas,
     {gas_head, "# back into the text in place. cdecl calling convention.\n", gas_data},
     {gas_length_32,
      "# {L}_decode(codes, length), on the stack, adds to each byte its offset, modulo 256.\n",
      gas_routine_start,
      "        movl    4(%esp), %ecx\n"
      "        movl    8(%esp), %edx\n"
      "        xorl    %eax, %eax\n"
      "        testl   %edx, %edx\n"
      "        jz      .L{L}_done\n"
      ".L{L}_next:\n"
      "        addb    %al, (%ecx,%eax)\n"
      "        incl    %eax\n"
      "        cmpl    %edx, %eax\n"
      "        jb      .L{L}_next\n"
      ".L{L}_done:\n"
      "        ret\n",
      gas_routine_end},
     ""},
    c_unit,
};

// An add here cannot work on memory, so each pass loads a byte, adds and stores it back. x2 counts
// in 64 bits, to reach any length, and its low half w2 is the number added; nothing masks it,
// because strb keeps the low 8 bits of the sum. A code of 0xFD at offset 5 gives 0x102 and is
// stored as 0x02, and at offset 256 the low byte is unchanged. The cbz skips a loop that would
// otherwise touch one byte before it looked at the length. x2 and w3 are scratch registers in
// AAPCS64, so the routine needs no stack, and x0 and x1 keep their values.
inline constexpr Unit aarch64_units[] = {
    {Syntax::gas,
     {gas_head, "# back into the text in place. AAPCS64 calling convention.\n", gas_data},
     {gas_length_64,
      "# {L}_decode(codes in x0, length in x1) adds to each byte its offset, modulo 256.\n",
      gas_routine_start,
      "        mov     x2, #0\n"
      "        cbz     x1, .L{L}_done\n"
      ".L{L}_next:\n"
      "        ldrb    w3, [x0, x2]\n"
      "        add     w3, w3, w2\n"
      "        strb    w3, [x0, x2]\n"
      "        add     x2, x2, #1\n"
      "        cmp     x2, x1\n"
      "        b.lo    .L{L}_next\n"
      ".L{L}_done:\n"
      "        ret\n",
      gas_routine_end},
     ""},
    c_unit,
};

// The .syntax and .arm lines stand after gas_length_32, which has switched to .text, and before
// the label, so that GNU as marks the routine as A32 code. That mark and the %function type let
// the linker join it to Thumb callers, and bx lr goes back in the state that bit 0 of lr records;
// the tool record builds the driver with -marm and with -mthumb to try both. r2 holds the full
// offset and strb cuts the sum to a byte: 0x40 at offset 513 gives 0x241, stored as 0x41. r2 and
// r3 are scratch, so nothing is saved.
inline constexpr Unit arm_units[] = {
    {Syntax::gas,
     {gas_head,
      "# back into the text in place. AAPCS calling convention: A32 code, which Thumb code\n"
      "# calls too.\n",
      gas_data},
     {gas_length_32,
      "        .syntax unified\n"
      "        .arm\n"
      "# {L}_decode(codes in r0, length in r1) adds to each byte its offset, modulo 256.\n",
      gas_routine_start,
      "        mov     r2, #0\n"
      "        cmp     r1, #0\n"
      "        beq     .L{L}_done\n"
      ".L{L}_next:\n"
      "        ldrb    r3, [r0, r2]\n"
      "        add     r3, r3, r2\n"
      "        strb    r3, [r0, r2]\n"
      "        add     r2, r2, #1\n"
      "        cmp     r2, r1\n"
      "        blo     .L{L}_next\n"
      ".L{L}_done:\n"
      "        bx      lr\n",
      gas_routine_end},
     ""},
    c_unit,
};

// RISC-V has no load with an index register in its base instructions, so each pass first forms the
// byte's address in a3 from a0 and a2. It has no flags either: bltu compares and branches in one
// step, unsigned, where blt would take a length with its top bit set for a negative number. With a
// length of 3, a2 adds 0, 1 and 2 and the branch falls through when it reaches 3. The sb stores
// the low 8 bits of a4, which gives the sum modulo 256. beqz keeps an empty text untouched, and a2
// to a4 are registers a callee may change.
inline constexpr Unit riscv64_units[] = {
    {Syntax::gas,
     {gas_head, "# back into the text in place. RISC-V calling convention (lp64d).\n", gas_data},
     {gas_length_64,
      "# {L}_decode(codes in a0, length in a1) adds to each byte its offset, modulo 256.\n",
      gas_routine_start,
      "        li      a2, 0\n"
      "        beqz    a1, .L{L}_done\n"
      ".L{L}_next:\n"
      "        add     a3, a0, a2\n"
      "        lbu     a4, 0(a3)\n"
      "        add     a4, a4, a2\n"
      "        sb      a4, 0(a3)\n"
      "        addi    a2, a2, 1\n"
      "        bltu    a2, a1, .L{L}_next\n"
      ".L{L}_done:\n"
      "        ret\n",
      gas_routine_end},
     ""},
    c_unit,
};

// 16-bit real-mode DOS: the routine is called near, DS:SI at the codes and CX their number, and
// keeps every register but FLAGS. No string instruction, so the direction flag does not matter.
// The nasm unit has no org and no stack note, so that it builds without a warning both as an
// object and %included at the end of a .COM program (nasm -f bin).
inline constexpr Unit i8086_units[] = {
    {Syntax::nasm,
     {"; {L}: the codes of a text, {L}_len: their number, and {L}_decode, which turns them\n"
      "; back into the text in place. 16-bit real mode (DOS), 8086 instructions only.\n"
      "        bits    16\n"
      "        cpu     8086\n"
      "        global  {L}, {L}_len, {L}_decode\n"
      "        section .data\n"},
     {"        align   2\n"
      "{L}_len: dw {N}\n"
      "        section .text\n"
      "; {L}_decode, called near with DS:SI at the codes and their number in CX, adds to each\n"
      "; byte its offset, modulo 256. It keeps every register but FLAGS, whatever DF is.\n"
      "{L}_decode:\n"
      "        push    bx\n"
      "        push    cx\n"
      "        xor     bx, bx                  ; the offset\n"
      "        jcxz    .done\n"
      ".next:  add     [bx+si], bl\n"
      "        inc     bx\n"
      "        loop    .next\n"
      ".done:  pop     cx\n"
      "        pop     bx\n"
      "        ret\n"},
     ""},
    {Syntax::gas,
     {"# The codes of a text in {L}, their number in {L}_len, and {L}_decode, which turns them\n"
      "# back into the text in place. 16-bit real mode (DOS), 8086 instructions only.\n"
      "        .code16\n"
      "        .arch   i8086\n"
      "        .data\n"
      "        .globl  {L}\n"},
     {"        .balign 2\n"
      "        .globl  {L}_len\n"
      "{L}_len:\n"
      "        .word   {N}\n"
      "        .text\n"
      "# {L}_decode, called near with DS:SI at the codes and their number in CX, adds to each\n"
      "# byte its offset, modulo 256. It keeps every register but FLAGS, whatever DF is.\n"
      "        .globl  {L}_decode\n"
      "        .type   {L}_decode, @function\n"
      "{L}_decode:\n"
      "        pushw   %bx\n"
      "        pushw   %cx\n"
      "        xorw    %bx, %bx                # the offset\n"
      "        jcxz    .L{L}_done\n"
      ".L{L}_next:\n"
      "        addb    %bl, (%bx,%si)\n"
      "        incw    %bx\n"
      "        loop    .L{L}_next\n"
      ".L{L}_done:\n"
      "        popw    %cx\n"
      "        popw    %bx\n"
      "        ret\n"
      "        .size   {L}_decode, .-{L}_decode\n"
      "        .section .note.GNU-stack,\"\",@progbits\n"},
     ""},
    c_unit,  // for bcc: `bcc -ansi -Md -0 -c` for DOS
};

// 32-bit MIPS, o32, either byte order: the routine reads and writes bytes only. GNU as' unit
// carries .abicalls, since ld warns when an object without it meets the C library's; its delay
// slots are filled by hand. SPIM's uses only the directives SPIM and MARS take, has no local
// labels, and puts a nop after every branch and jump, so that it runs with delayed branches or
// without.
inline constexpr Unit mips_units[] = {
    {Syntax::gas,
     {"# The codes of a text in {L}, their number in {L}_len, and {L}_decode, which turns them\n"
      "# back into the text in place. MIPS o32 calling convention, either byte order.\n"
      "        .abicalls\n"
      "        .data\n"
      "        .globl  {L}\n"},
     {"        .section .rodata\n"
      "        .balign 4\n"
      "        .globl  {L}_len\n"
      "{L}_len:\n"
      "        .word   {N}\n"
      "        .text\n"
      "# {L}_decode(codes in $a0, length in $a1) adds to each byte its offset, modulo 256.\n"
      "        .globl  {L}_decode\n"
      "        .type   {L}_decode, %function\n"
      "        .set    push\n"
      "        .set    noreorder\n"
      "{L}_decode:\n"
      "        move    $v0, $zero              # the offset\n"
      "        beq     $a1, $zero, .L{L}_done\n"
      "        addu    $a1, $a0, $a1           # the end of the codes\n"
      ".L{L}_next:\n"
      "        lbu     $t0, 0($a0)\n"
      "        addiu   $a0, $a0, 1\n"
      "        addu    $t0, $t0, $v0\n"
      "        addiu   $v0, $v0, 1\n"
      "        bne     $a0, $a1, .L{L}_next\n"
      "        sb      $t0, -1($a0)\n"
      ".L{L}_done:\n"
      "        jr      $ra\n"
      "        nop\n"
      "        .set    pop\n"
      "        .size   {L}_decode, .-{L}_decode\n"
      "        .section .note.GNU-stack,\"\",%progbits\n"},
     ""},
    c_unit,
    {Syntax::spim,
     {"# The codes of a text in {L}, their number in {L}_len, and {L}_decode, which turns them\n"
      "# back into the text in place. MIPS o32 calling convention, for SPIM and MARS: put it in\n"
      "# the program's file, since SPIM reads one file (spim -file PROGRAM).\n"
      "        .data\n"
      "        .globl  {L}\n"},
     {"        .align  2\n"
      "        .globl  {L}_len\n"
      "{L}_len:\n"
      "        .word   {N}\n"
      "        .text\n"
      "# {L}_decode(codes in $a0, length in $a1) adds to each byte its offset, modulo 256. A nop\n"
      "# follows each branch and jump, so that it runs with delayed branches or without.\n"
      "        .globl  {L}_decode\n"
      "{L}_decode:\n"
      "        move    $v0, $zero              # the offset\n"
      "        beq     $a1, $zero, {L}_decode_done\n"
      "        nop\n"
      "        addu    $a1, $a0, $a1           # the end of the codes\n"
      "{L}_decode_next:\n"
      "        lbu     $t0, 0($a0)\n"
      "        addiu   $a0, $a0, 1\n"
      "        addu    $t0, $t0, $v0\n"
      "        addiu   $v0, $v0, 1\n"
      "        sb      $t0, -1($a0)\n"
      "        bne     $a0, $a1, {L}_decode_next\n"
      "        nop\n"
      "{L}_decode_done:\n"
      "        jr      $ra\n"
      "        nop\n"},
     ""},
};

// The 6502, for cc65: its C puts "_" before a C name, so the unit spells the names so; the
// codes in DATA, which is RAM in every cc65 configuration.
inline constexpr Unit mos6502_units[] = {
    c_unit,
    {Syntax::ca65,
     {"; _{L}: the codes of a text, _{L}_len: their number, and _{L}_decode, which turns them\n"
      "; back into the text in place: {L}, {L}_len and {L}_decode to cc65's C.\n"
      "        .export _{L}, _{L}_len, _{L}_decode\n"
      "        .importzp ptr1, tmp1\n"
      "        .import popptr1\n"
      "        .data\n"},
     {"        .rodata\n"
      "_{L}_len:\n"
      "        .word   {N}\n"
      "        .code\n"
      "; void __fastcall__ {L}_decode(signed char *codes, size_t length): the length in A (low)\n"
      "; and X (high), the codes' address on the C stack, which it pops; adds to each byte its\n"
      "; offset, modulo 256. Y is the offset in each page of 256 codes, so a whole page ends when "
      "Y\n"
      "; wraps, and the last part page runs down to 0.\n"
      "_{L}_decode:\n"
      "        sta     tmp1            ; the codes after the whole pages\n"
      "        jsr     popptr1         ; ptr1: the codes' address\n"
      "        ldy     #0\n"
      "        txa                     ; X: the whole pages\n"
      "        beq     @part\n"
      "@page:  tya\n"
      "        clc\n"
      "        adc     (ptr1),y\n"
      "        sta     (ptr1),y\n"
      "        iny\n"
      "        bne     @page\n"
      "        inc     ptr1+1\n"
      "        dex\n"
      "        bne     @page\n"
      "@part:  ldy     tmp1\n"
      "        beq     @done\n"
      "@rest:  dey\n"
      "        tya\n"
      "        clc\n"
      "        adc     (ptr1),y\n"
      "        sta     (ptr1),y\n"
      "        tya\n"
      "        bne     @rest\n"
      "@done:  rts\n"},
     "_"},
};

// The Z80, for sdcc: the codes laid out as sdcc lays out an initialised array, their bytes
// under __xinit__NAME in _INITIALIZER, which crt0 copies to _NAME in _INITIALIZED.
inline constexpr Unit z80_units[] = {
    c_unit,
    {Syntax::sdas,
     {"; _{L}: the codes of a text, _{L}_len: their number, and _{L}_decode, which turns them\n"
      "; back into the text in place: {L}, {L}_len and {L}_decode to sdcc's C. The codes lie as\n"
      "; sdcc lays out an initialised array: their bytes in _INITIALIZER, which crt0 copies to\n"
      "; _{L} in _INITIALIZED, in RAM.\n"
      "        .globl  _{L}\n"
      "        .globl  _{L}_len\n"
      "        .globl  _{L}_decode\n"
      "        .area   _INITIALIZER\n"},
     {"        .area   _INITIALIZED\n"
      "_{L}:\n"
      "        .ds     {N}\n"
      "        .area   _CODE\n"
      "; void {L}_decode(signed char *codes, size_t length), sdcc's __sdcccall(1): the codes'\n"
      "; address in HL, the length in DE; keeps IX and IY. Adds to each byte its offset, modulo\n"
      "; 256: C is the offset, B counts a round of djnz, D the rounds.\n"
      "_{L}_decode:\n"
      "        ld      a, d\n"
      "        or      a, e\n"
      "        ret     z\n"
      "        ld      b, e            ; the first round: E codes, or 256 when E is 0\n"
      "        dec     de\n"
      "        inc     d               ; D: the rounds, the high byte of length - 1, plus 1\n"
      "        ld      c, #0\n"
      "1$:     ld      a, c\n"
      "        add     a, (hl)\n"
      "        ld      (hl), a\n"
      "        inc     hl\n"
      "        inc     c\n"
      "        djnz    1$\n"
      "        dec     d\n"
      "        jr      nz, 1$\n"
      "        ret\n"
      "_{L}_len:\n"
      "        .dw     {N}\n"},
     "__xinit__",
     "data's label begins"},
};

// The AVR, for avr-gcc: avr-libc copies .data from flash only when an object asks for it.
inline constexpr Unit avr_units[] = {
    {Syntax::gas,
     {"# The codes of a text in {L}, their number in {L}_len, and {L}_decode, which turns them\n"
      "# back into the text in place. avr-gcc's calling convention; classic-core instructions\n"
      "# only, so that it runs on every core from avr2 up, XMEGA too, but not on the reduced\n"
      "# core (avrtiny: ATtiny4/5/9/10/20/40), which lacks r0-r15: -s c serves that one.\n"
      "# avr-libc copies .data from flash to RAM only when an object asks for it, as this one\n"
      "# does.\n"
      "        .global __do_copy_data\n"
      "        .data\n"
      "        .globl  {L}\n"},
     {"        .section .rodata\n"
      "        .globl  {L}_len\n"
      "{L}_len:\n"
      "        .word   {N}\n"
      "        .text\n"
      "# void {L}_decode(signed char *codes, size_t length): the codes' address in r25:r24, the\n"
      "# length in r23:r22; keeps r2-r17, r28, r29, leaves r1 zero. Adds to each byte its offset,\n"
      "# modulo 256: r24 is the offset in each page of 256 codes, so a whole page ends when it "
      "wraps.\n"
      "        .globl  {L}_decode\n"
      "        .type   {L}_decode, @function\n"
      "{L}_decode:\n"
      "        mov     r30, r24\n"
      "        mov     r31, r25\n"
      "        ldi     r24, 0\n"
      "        tst     r23\n"
      "        breq    .L{L}_part\n"
      ".L{L}_page:\n"
      "        ld      r0, Z\n"
      "        add     r0, r24\n"
      "        st      Z+, r0\n"
      "        inc     r24\n"
      "        brne    .L{L}_page\n"
      "        dec     r23\n"
      "        brne    .L{L}_page\n"
      ".L{L}_part:\n"
      "        tst     r22\n"
      "        breq    .L{L}_done\n"
      ".L{L}_rest:\n"
      "        ld      r0, Z\n"
      "        add     r0, r24\n"
      "        st      Z+, r0\n"
      "        inc     r24\n"
      "        cp      r24, r22\n"
      "        brne    .L{L}_rest\n"
      ".L{L}_done:\n"
      "        ret\n"
      "        .size   {L}_decode, .-{L}_decode\n"},
     ""},
    c_unit,
};

}  // namespace offsetdb::units
