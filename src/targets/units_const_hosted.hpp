// The units of the hosted processors (x86-64, i386, aarch64, arm, riscv64, mips) whose codes
// lie in read-only memory, with NAME_decode_to in place of NAME_decode.
#pragma once

#include "targets/target_types.hpp"
#include "targets/units.hpp"
#include "targets/units_const.hpp"

namespace offsetdb::units {

// x86-64. llvm-ml 14 takes no .CONST (it wants a section first, then leaves the data in that
// one), makes every "NAME SEGMENT" writable and reads no segment attributes: .code, which is
// read and execute in ml64 and llvm-ml alike, is the one section without write permission that
// every MASM gives, so the codes lie there. The routine uses only registers both conventions
// let it change: rax and rcx (System V), rax and r9 (Microsoft x64).
inline constexpr Unit x86_64_const_units[] = {
    {Syntax::masm,
     {"; {L}: the codes of a text, read-only, {L}_len: their number, and {L}_decode_to, which\n"
      "; turns them back into the text in a buffer of the caller's. Microsoft x64 calling\n"
      "; convention. The codes lie in .code, the one section without write permission that\n"
      "; every MASM makes.\n"
      "PUBLIC {L}, {L}_len, {L}_decode_to\n"
      ".code\n"},
     {"\n"
      "ALIGN 8\n"
      "{L}_len QWORD {N}\n"
      "; {L}_decode_to(text in rcx, codes in rdx, length in r8) writes each code plus its offset,\n"
      "; modulo 256; text may be the codes themselves, a writable copy of them.\n"
      "{L}_decode_to PROC\n"
      "        xor     eax, eax\n"
      "        test    r8, r8\n"
      "        jz      {L}_done\n"
      "{L}_next:\n"
      "        mov     r9b, [rdx + rax]\n"
      "        add     r9b, al\n"
      "        mov     [rcx + rax], r9b\n"
      "        inc     rax\n"
      "        cmp     rax, r8\n"
      "        jb      {L}_next\n"
      "{L}_done:\n"
      "        ret\n"
      "{L}_decode_to ENDP\n"
      "END\n"},
     ""},
    {Syntax::nasm,
     {"; {L}: the codes of a text, read-only, {L}_len: their number, and {L}_decode_to, which\n"
      "; turns them back into the text in a buffer of the caller's. System V x86-64 calling\n"
      "; convention.\n"
      "        global  {L}, {L}_len, {L}_decode_to\n"
      "        section .rodata\n"},
     {"        align   8\n"
      "{L}_len: dq {N}\n"
      "        section .text\n"
      "; {L}_decode_to(text in rdi, codes in rsi, length in rdx) writes each code plus\n"
      "; its offset, modulo 256; text may be the codes themselves, a writable copy of them.\n"
      "{L}_decode_to:\n"
      "        xor     eax, eax\n"
      "        test    rdx, rdx\n"
      "        jz      .done\n"
      ".next:  mov     cl, [rsi + rax]\n"
      "        add     cl, al\n"
      "        mov     [rdi + rax], cl\n"
      "        inc     rax\n"
      "        cmp     rax, rdx\n"
      "        jb      .next\n"
      ".done:  ret\n"
      "        section .note.GNU-stack noalloc noexec nowrite progbits\n"},
     ""},
    {Syntax::gas,
     {gas_const_head,
      "# decodes them into a buffer of the caller's. System V x86-64 calling convention.\n",
      gas_const_data},
     {gas_length_64,
      "# {L}_decode_to(text in rdi, codes in rsi, length in rdx) writes each code plus\n"
      "# its offset, modulo 256; text may be the codes themselves, a writable copy of them.\n",
      gas_routine_to_start,
      "        xorl    %eax, %eax\n"
      "        testq   %rdx, %rdx\n"
      "        jz      .L{L}_done\n"
      ".L{L}_next:\n"
      "        movb    (%rsi,%rax), %cl\n"
      "        addb    %al, %cl\n"
      "        movb    %cl, (%rdi,%rax)\n"
      "        incq    %rax\n"
      "        cmpq    %rdx, %rax\n"
      "        jb      .L{L}_next\n"
      ".L{L}_done:\n"
      "        ret\n",
      gas_routine_to_end},
     ""},
    c_const_unit,
};

// i386, cdecl: three scratch registers (eax, ecx, edx) hold the offset and the two addresses,
// so the byte goes through bl, and ebx is saved. The length stays on the stack. The MASM unit
// spells the names as 32-bit Windows C does and puts the codes in .code, as x86-64's does.
inline constexpr const char* i386_const_routine =
    "        push    ebx\n"
    "        mov     ecx, [esp + 8]\n"
    "        mov     edx, [esp + 12]\n"
    "        xor     eax, eax\n"
    "        cmp     [esp + 16], eax\n";
inline constexpr const char* i386_const_loop =
    "        mov     bl, [edx + eax]\n"
    "        add     bl, al\n"
    "        mov     [ecx + eax], bl\n"
    "        inc     eax\n"
    "        cmp     eax, [esp + 16]\n";

inline constexpr Unit i386_const_units[] = {
    {Syntax::masm,
     {"; _{L}: the codes of a text, read-only, _{L}_len: their number, and _{L}_decode_to,\n"
      "; which turns them back into the text in a buffer of the caller's: {L}, {L}_len and\n"
      "; {L}_decode_to to C on 32-bit Windows. cdecl calling convention. The codes lie in\n"
      "; .code, the one section without write permission that every MASM makes.\n"
      ".386\n"
      ".model flat\n"
      "PUBLIC _{L}, _{L}_len, _{L}_decode_to\n"
      ".code\n"},
     {"\n"
      "ALIGN 4\n"
      "_{L}_len DWORD {N}\n"
      "; _{L}_decode_to(text, codes, length), on the stack, writes each code plus its offset,\n"
      "; modulo 256; text may be the codes themselves, a writable copy of them.\n"
      "_{L}_decode_to PROC\n",
      i386_const_routine,
      "        je      _{L}_done\n"
      "_{L}_next:\n",
      i386_const_loop,
      "        jb      _{L}_next\n"
      "_{L}_done:\n"
      "        pop     ebx\n"
      "        ret\n"
      "_{L}_decode_to ENDP\n"
      "END\n"},
     "_"},
    {Syntax::nasm,
     {"; {L}: the codes of a text, read-only, {L}_len: their number, and {L}_decode_to, which\n"
      "; turns them back into the text in a buffer of the caller's. cdecl calling convention.\n"
      "        global  {L}, {L}_len, {L}_decode_to\n"
      "        section .rodata\n"},
     {"        align   4\n"
      "{L}_len: dd {N}\n"
      "        section .text\n"
      "; {L}_decode_to(text, codes, length), on the stack, writes each code plus its offset,\n"
      "; modulo 256; text may be the codes themselves, a writable copy of them.\n"
      "{L}_decode_to:\n",
      i386_const_routine,
      "        je      .done\n"
      ".next:\n",
      i386_const_loop,
      "        jb      .next\n"
      ".done:  pop     ebx\n"
      "        ret\n"
      "        section .note.GNU-stack noalloc noexec nowrite progbits\n"},
     ""},
    {Syntax::gas,
     {gas_const_head, "# decodes them into a buffer of the caller's. cdecl calling convention.\n",
      gas_const_data},
     {gas_length_32,
      "# {L}_decode_to(text, codes, length), on the stack, writes each code plus its offset,\n"
      "# modulo 256; text may be the codes themselves, a writable copy of them.\n",
      gas_routine_to_start,
      "        pushl   %ebx\n"
      "        movl    8(%esp), %ecx\n"
      "        movl    12(%esp), %edx\n"
      "        xorl    %eax, %eax\n"
      "        cmpl    %eax, 16(%esp)\n"
      "        je      .L{L}_done\n"
      ".L{L}_next:\n"
      "        movb    (%edx,%eax), %bl\n"
      "        addb    %al, %bl\n"
      "        movb    %bl, (%ecx,%eax)\n"
      "        incl    %eax\n"
      "        cmpl    16(%esp), %eax\n"
      "        jb      .L{L}_next\n"
      ".L{L}_done:\n"
      "        popl    %ebx\n"
      "        ret\n",
      gas_routine_to_end},
     ""},
    c_const_unit,
};

// The RISC processors' GNU as units: the layout of the in-place ones, with the codes in .rodata.
inline constexpr Unit aarch64_gas_const = {
    Syntax::gas,
    {gas_const_head, "# decodes them into a buffer of the caller's. AAPCS64 calling convention.\n",
     gas_const_data},
    {gas_length_64,
     "# {L}_decode_to(text in x0, codes in x1, length in x2) writes each code plus its offset,\n"
     "# modulo 256, to the text; the text may be a writable copy of the codes itself.\n",
     gas_routine_to_start,
     "        mov     x3, #0\n"
     "        cbz     x2, .L{L}_done\n"
     ".L{L}_next:\n"
     "        ldrb    w4, [x1, x3]\n"
     "        add     w4, w4, w3\n"
     "        strb    w4, [x0, x3]\n"
     "        add     x3, x3, #1\n"
     "        cmp     x3, x2\n"
     "        b.lo    .L{L}_next\n"
     ".L{L}_done:\n"
     "        ret\n",
     gas_routine_to_end},
    ""};

// r12 (ip) is the scratch register AAPCS leaves to any routine, so that nothing is saved.
inline constexpr Unit arm_gas_const = {
    Syntax::gas,
    {gas_const_head,
     "# decodes them into a buffer of the caller's. AAPCS calling convention: A32 code, which\n"
     "# Thumb code calls too.\n",
     gas_const_data},
    {gas_length_32,
     "        .syntax unified\n"
     "        .arm\n"
     "# {L}_decode_to(text in r0, codes in r1, length in r2) writes each code plus its offset,\n"
     "# modulo 256, to the text; the text may be a writable copy of the codes itself.\n",
     gas_routine_to_start,
     "        mov     r3, #0\n"
     "        cmp     r2, #0\n"
     "        beq     .L{L}_done\n"
     ".L{L}_next:\n"
     "        ldrb    r12, [r1, r3]\n"
     "        add     r12, r12, r3\n"
     "        strb    r12, [r0, r3]\n"
     "        add     r3, r3, #1\n"
     "        cmp     r3, r2\n"
     "        blo     .L{L}_next\n"
     ".L{L}_done:\n"
     "        bx      lr\n",
     gas_routine_to_end},
    ""};

// RISC-V has no indexed store: a0 becomes the distance from the codes to the text, so that one
// pointer walks both.
inline constexpr Unit riscv64_gas_const = {
    Syntax::gas,
    {gas_const_head,
     "# decodes them into a buffer of the caller's. RISC-V calling convention (lp64d).\n",
     gas_const_data},
    {gas_length_64,
     "# {L}_decode_to(text in a0, codes in a1, length in a2) writes each code plus its offset,\n"
     "# modulo 256, to the text; the text may be a writable copy of the codes itself.\n",
     gas_routine_to_start,
     "        beqz    a2, .L{L}_done\n"
     "        li      a3, 0                   # the offset\n"
     "        sub     a0, a0, a1              # from a code to its byte of the text\n"
     "        add     a2, a1, a2              # the end of the codes\n"
     ".L{L}_next:\n"
     "        lbu     a4, 0(a1)\n"
     "        add     a5, a1, a0\n"
     "        add     a4, a4, a3\n"
     "        sb      a4, 0(a5)\n"
     "        addi    a1, a1, 1\n"
     "        addi    a3, a3, 1\n"
     "        bne     a1, a2, .L{L}_next\n"
     ".L{L}_done:\n"
     "        ret\n",
     gas_routine_to_end},
    ""};

// MIPS o32, either byte order, as mips_units' GNU as unit: .abicalls, delay slots filled by
// hand, a load's result used no sooner than the second instruction after it (MIPS I's delay).
inline constexpr Unit mips_gas_const = {
    Syntax::gas,
    {gas_const_head,
     "# decodes them into a buffer of the caller's. MIPS o32 convention, either byte order.\n"
     "        .abicalls\n",
     gas_const_data},
    {gas_length_32,
     "# {L}_decode_to(text in $a0, codes in $a1, length in $a2) writes each code plus its\n"
     "# offset, modulo 256, to the text; the text may be a writable copy of the codes itself.\n"
     "        .globl  {L}_decode_to\n"
     "        .type   {L}_decode_to, %function\n"
     "        .set    push\n"
     "        .set    noreorder\n"
     "{L}_decode_to:\n",
     "        beq     $a2, $zero, .L{L}_done\n"
     "        move    $v0, $zero              # the offset\n"
     "        addu    $a2, $a1, $a2           # the end of the codes\n"
     ".L{L}_next:\n"
     "        lbu     $t0, 0($a1)\n"
     "        addiu   $a1, $a1, 1\n"
     "        addu    $t0, $t0, $v0\n"
     "        addiu   $v0, $v0, 1\n"
     "        addiu   $a0, $a0, 1\n"
     "        bne     $a1, $a2, .L{L}_next\n"
     "        sb      $t0, -1($a0)\n"
     ".L{L}_done:\n"
     "        jr      $ra\n"
     "        nop\n"
     "        .set    pop\n",
     gas_routine_to_end},
    ""};

inline constexpr Unit aarch64_const_units[] = {aarch64_gas_const, c_const_unit};
inline constexpr Unit arm_const_units[] = {arm_gas_const, c_const_unit};
inline constexpr Unit riscv64_const_units[] = {riscv64_gas_const, c_const_unit};
// SPIM has none: its .rdata is written like .data, and it refuses data in .text.
inline constexpr Unit mips_const_units[] = {mips_gas_const, c_const_unit};

}  // namespace offsetdb::units
