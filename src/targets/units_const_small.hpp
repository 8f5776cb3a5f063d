// The units of the 16-bit and 8-bit processors and the 68000 whose codes lie in read-only memory.
#pragma once

#include "targets/units.hpp"
#include "targets/units_const.hpp"

namespace offsetdb::units {

// The AVR's C unit: the codes in program memory, read with pgm_read_byte, which every core and
// every C and C++ takes (const __flash only GNU C). The definition takes PROGMEM from the
// declaration before it. The length stays in RAM, where C code reads it as any const.
inline constexpr Unit avr_c_const_unit = {
    Syntax::c,
    {c_const_head, "#include <avr/pgmspace.h>\n", c_const_open,
     "extern const signed char {L}[] PROGMEM;\n"},
    {c_const_length,
     "    text[i] = (char)(unsigned char)((unsigned char)pgm_read_byte(codes + i) +\n"
     "                                    (unsigned char)i);\n",
     c_const_close},
    ""};

// 16-bit real mode: the codes in the code, which a ROM can hold, since real mode has nothing
// to protect them with; the routine called near, DS:SI at the codes, ES:DI at the text and CX
// their number. It clears DF for lodsb and stosb and gives FLAGS back as they came, so that it
// works whatever DF is and leaves it so.
inline constexpr Unit i8086_const_units[] = {
    {Syntax::nasm,
     {"; {L}: the codes of a text, in the code, {L}_len: their number, and {L}_decode_to, which\n"
      "; writes the text they hold into a buffer of the caller's. 16-bit real mode (DOS), 8086\n"
      "; instructions only.\n"
      "        bits    16\n"
      "        cpu     8086\n"
      "        global  {L}, {L}_len, {L}_decode_to\n"
      "        section .text\n"},
     {"        align   2\n"
      "{L}_len: dw {N}\n"
      "; {L}_decode_to, called near with DS:SI at the codes, ES:DI at the text and their number "
      "in\n"
      "; CX, writes each code plus its offset, modulo 256. It keeps every register and FLAGS,\n"
      "; whatever DF is.\n"
      "{L}_decode_to:\n"
      "        pushf\n"
      "        push    ax\n"
      "        push    bx\n"
      "        push    cx\n"
      "        push    si\n"
      "        push    di\n"
      "        cld\n"
      "        xor     bx, bx                  ; the offset\n"
      "        jcxz    .done\n"
      ".next:  lodsb\n"
      "        add     al, bl\n"
      "        stosb\n"
      "        inc     bx\n"
      "        loop    .next\n"
      ".done:  pop     di\n"
      "        pop     si\n"
      "        pop     cx\n"
      "        pop     bx\n"
      "        pop     ax\n"
      "        popf\n"
      "        ret\n"},
     ""},
    {Syntax::gas,
     {"# The codes of a text in {L}, in the code, their number in {L}_len, and {L}_decode_to,\n"
      "# which writes the text they hold into a buffer of the caller's. 16-bit real mode (DOS),\n"
      "# 8086 instructions only.\n"
      "        .code16\n"
      "        .arch   i8086\n"
      "        .text\n"
      "        .globl  {L}\n"},
     {"        .balign 2\n"
      "        .globl  {L}_len\n"
      "{L}_len:\n"
      "        .word   {N}\n"
      "# The routine, called near with DS:SI at the codes, ES:DI at the text and their number in\n"
      "# CX, writes each code plus its offset, modulo 256. It keeps every register and FLAGS,\n"
      "# whatever DF is.\n"
      "        .globl  {L}_decode_to\n"
      "        .type   {L}_decode_to, @function\n"
      "{L}_decode_to:\n"
      "        pushfw\n"
      "        pushw   %ax\n"
      "        pushw   %bx\n"
      "        pushw   %cx\n"
      "        pushw   %si\n"
      "        pushw   %di\n"
      "        cld\n"
      "        xorw    %bx, %bx                # the offset\n"
      "        jcxz    .L{L}_done\n"
      ".L{L}_next:\n"
      "        lodsb\n"
      "        addb    %bl, %al\n"
      "        stosb\n"
      "        incw    %bx\n"
      "        loop    .L{L}_next\n"
      ".L{L}_done:\n"
      "        popw    %di\n"
      "        popw    %si\n"
      "        popw    %cx\n"
      "        popw    %bx\n"
      "        popw    %ax\n"
      "        popfw\n"
      "        ret\n"
      "        .size   {L}_decode_to, .-{L}_decode_to\n"
      "        .section .note.GNU-stack,\"\",@progbits\n"},
     ""},
    c_const_unit,  // for bcc: `bcc -ansi -Md -0 -c` for DOS
};

// The 6502, for cc65: the codes in RODATA, which a cartridge's or a ROM image's configuration
// puts in ROM. The routine pops the two pointers cc65 pushed, as cc65's own code does, and
// uses only the runtime's scratch in the zero page, so it keeps the register bank.
inline constexpr Unit mos6502_const_units[] = {
    c_const_unit,
    {Syntax::ca65,
     {"; _{L}: the codes of a text, in RODATA, _{L}_len: their number, and _{L}_decode_to, which\n"
      "; writes the text they hold into a buffer of the caller's: {L}, {L}_len and {L}_decode_to "
      "to\n"
      "; cc65's C.\n"
      "        .export _{L}, _{L}_len, _{L}_decode_to\n"
      "        .importzp ptr1, ptr2, tmp1, tmp2\n"
      "        .import popax, popptr1\n"
      "        .rodata\n"},
     {"        .code\n"
      "; void __fastcall__ {L}_decode_to(char *text, const signed char *codes, size_t length): "
      "the\n"
      "; length in A (low) and X (high), the codes' address on top of the C stack and the text's\n"
      "; under it, which it pops; writes each code plus its offset, modulo 256. Y is the offset "
      "in\n"
      "; each page of 256 codes, so a whole page ends when Y wraps, and the last part page runs\n"
      "; down to 0.\n"
      "_{L}_decode_to:\n"
      "        sta     tmp1            ; the codes after the whole pages\n"
      "        stx     tmp2            ; the whole pages\n"
      "        jsr     popptr1         ; ptr1: the codes' address\n"
      "        jsr     popax\n"
      "        sta     ptr2            ; ptr2: the text's\n"
      "        stx     ptr2+1\n"
      "        ldy     #0\n"
      "        ldx     tmp2\n"
      "        beq     @part\n"
      "@page:  tya\n"
      "        clc\n"
      "        adc     (ptr1),y\n"
      "        sta     (ptr2),y\n"
      "        iny\n"
      "        bne     @page\n"
      "        inc     ptr1+1\n"
      "        inc     ptr2+1\n"
      "        dex\n"
      "        bne     @page\n"
      "@part:  ldy     tmp1\n"
      "        beq     @done\n"
      "@rest:  dey\n"
      "        tya\n"
      "        clc\n"
      "        adc     (ptr1),y\n"
      "        sta     (ptr2),y\n"
      "        tya\n"
      "        bne     @rest\n"
      "@done:  rts\n"
      "        .rodata\n"
      "_{L}_len:\n"
      "        .word   {N}\n"},
     "_"},
};

// The Z80, for sdcc: the codes in _CODE, where sdcc puts a const array, which is ROM in its
// default layout: their bytes are in the image, and crt0 copies nothing. The third argument
// comes on the stack, and the routine removes it, as sdcc's own functions do: it moves the
// return address into the length's place and, short of a register, keeps the rounds of 256
// codes where the return address was, so that its last ret leaves the stack as sdcc expects.
inline constexpr Unit z80_const_units[] = {
    c_const_unit,
    {Syntax::sdas,
     {"; _{L}: the codes of a text, in _CODE, _{L}_len: their number, and _{L}_decode_to, which\n"
      "; writes the text they hold into a buffer of the caller's: {L}, {L}_len and {L}_decode_to "
      "to\n"
      "; sdcc's C. _CODE is ROM in sdcc's default layout: nothing is copied at start.\n"
      "        .globl  _{L}\n"
      "        .globl  _{L}_len\n"
      "        .area   _CODE\n"},
     {"        .globl  _{L}_decode_to\n"
      "; void {L}_decode_to(char *text, const signed char *codes, size_t length), sdcc's\n"
      "; __sdcccall(1): the text's address in HL, the codes' in DE, the length on the stack, "
      "which\n"
      "; it removes; keeps IX and IY. Writes each code plus its offset, modulo 256: C is the\n"
      "; offset, B counts a round of djnz, and the rounds wait on the stack.\n"
      "_{L}_decode_to:\n"
      "        ex      (sp), hl        ; HL: the return address, the text in its place\n"
      "        pop     bc              ; BC: the text\n"
      "        ex      (sp), hl        ; HL: the length, the return address in its place\n"
      "        ld      a, h\n"
      "        or      a, l\n"
      "        ret     z\n"
      "        ld      a, l            ; the first round: L codes, or 256 when L is 0\n"
      "        dec     hl\n"
      "        inc     h               ; H: the rounds, the high byte of length - 1, plus 1\n"
      "        push    hl\n"
      "        ld      h, b\n"
      "        ld      l, c\n"
      "        ld      b, a\n"
      "        ld      c, #0\n"
      "1$:     ld      a, (de)\n"
      "        add     a, c\n"
      "        ld      (hl), a\n"
      "        inc     de\n"
      "        inc     hl\n"
      "        inc     c\n"
      "        djnz    1$\n"
      "        ex      (sp), hl        ; H: the rounds\n"
      "        dec     h\n"
      "        ex      (sp), hl\n"
      "        jr      nz, 1$\n"
      "        pop     af              ; the rounds gone, the return address on top\n"
      "        ret\n"
      "_{L}_len:\n"
      "        .dw     {N}\n"},
     "_"},
};

// The AVR, for avr-gcc: the codes in program memory, read with lpm, whose address is 16 bits:
// avr-gcc puts .progmem.data in the first 64 KiB of flash, as it does PROGMEM. The length stays
// a RAM constant, as avr-gcc makes a C const, so the unit asks avr-libc to copy .data for it.
inline constexpr Unit avr_const_units[] = {
    {Syntax::gas,
     {"# The codes of a text in {L}, in program memory, their number in {L}_len, in RAM, and\n"
      "# the routine {L}_decode_to, which writes the text they hold into a buffer of the "
      "caller's.\n"
      "# avr-gcc's calling convention; classic-core instructions only (lpm into r0), so that it "
      "runs on\n"
      "# every core from avr2 up, XMEGA too, but not on the reduced core (avrtiny: "
      "ATtiny4/5/9/10/\n"
      "# 20/40), which lacks r0-r15 and lpm: -s c serves that one. avr-libc copies .data from\n"
      "# flash to RAM only when an object asks for it, as this one does for {L}_len.\n"
      "        .global __do_copy_data\n"
      "        .section .progmem.data,\"a\",@progbits\n"
      "        .globl  {L}\n"},
     {"        .section .rodata\n"
      "        .globl  {L}_len\n"
      "{L}_len:\n"
      "        .word   {N}\n"
      "        .text\n"
      "# void {L}_decode_to(char *text, const signed char *codes, size_t length): the text's "
      "address\n"
      "# in r25:r24, the codes' flash address in r23:r22, the length in r21:r20; keeps r2-r17, "
      "r28,\n"
      "# r29, leaves r1 zero. Writes each code plus its offset, modulo 256: r24 is the offset in "
      "each\n"
      "# page of 256 codes, so a whole page ends when it wraps.\n"
      "        .globl  {L}_decode_to\n"
      "        .type   {L}_decode_to, @function\n"
      "{L}_decode_to:\n"
      "        mov     r30, r22\n"
      "        mov     r31, r23\n"
      "        mov     r26, r24\n"
      "        mov     r27, r25\n"
      "        ldi     r24, 0\n"
      "        tst     r21\n"
      "        breq    .L{L}_part\n"
      ".L{L}_page:\n"
      "        lpm\n"
      "        adiw    r30, 1\n"
      "        add     r0, r24\n"
      "        st      X+, r0\n"
      "        inc     r24\n"
      "        brne    .L{L}_page\n"
      "        dec     r21\n"
      "        brne    .L{L}_page\n"
      ".L{L}_part:\n"
      "        tst     r20\n"
      "        breq    .L{L}_done\n"
      ".L{L}_rest:\n"
      "        lpm\n"
      "        adiw    r30, 1\n"
      "        add     r0, r24\n"
      "        st      X+, r0\n"
      "        inc     r24\n"
      "        cp      r24, r20\n"
      "        brne    .L{L}_rest\n"
      ".L{L}_done:\n"
      "        ret\n"
      "        .size   {L}_decode_to, .-{L}_decode_to\n"},
     ""},
    avr_c_const_unit,
};

// The 68000: the codes in .rodata; the routine touches them and the text a byte at a time,
// since either may lie at an odd address, where the 68000 faults on a word. It keeps d2, which
// the convention keeps, for the byte in hand: a byte to memory and an add to it there would
// take a register less, at 38 cycles a code instead of 34.
inline constexpr Unit m68k_const_units[] = {
    {Syntax::gas,
     {"| The codes of a text in {L}, read-only, their number in {L}_len, and {L}_decode_to,\n"
      "| which turns them back into the text in a buffer of the caller's. System V m68k\n"
      "| calling convention, 68000 instructions only.\n",
      gas_const_data},
     {gas_length_32,
      "| {L}_decode_to(text, codes, length), on the stack, writes to text each code plus its\n"
      "| offset, modulo 256.\n"
      "        .balign 2\n",
      gas_routine_to_start,
      "        move.l  12(%sp), %d1\n"
      "        beq.s   .L{L}_done\n"
      "        move.l  %d2, -(%sp)\n"
      "        movea.l 8(%sp), %a1             | the text\n"
      "        movea.l 12(%sp), %a0            | the codes\n"
      "        moveq   #0, %d0                 | the offset\n"
      "        subq.l  #1, %d1\n"
      ".L{L}_next:\n"
      "        move.b  (%a0)+, %d2\n"
      "        add.b   %d0, %d2\n"
      "        move.b  %d2, (%a1)+\n"
      "        addq.b  #1, %d0\n"
      "        dbra    %d1, .L{L}_next\n"
      "        swap    %d1\n"
      "        dbra    %d1, .L{L}_round\n"
      "        move.l  (%sp)+, %d2\n"
      ".L{L}_done:\n"
      "        rts\n"
      ".L{L}_round:\n"
      "        swap    %d1\n"
      "        bra.s   .L{L}_next\n",
      gas_routine_to_end},
     ""},
    c_const_unit,
};

}  // namespace offsetdb::units
