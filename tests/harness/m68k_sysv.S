/* checked_call(routine, a, b, c) calls routine(a, b, c) with a known value in every register
   the m68k System V convention tells a routine to keep (d2-d7, a2-a6), and returns 0 when they
   come back unchanged and the stack pointer as it was at the call, the arguments still to pop
   (the caller pops them), 1 when any changed. A routine of fewer arguments ignores the words
   after its own. The 68000 has no floating-point registers to keep. 68000 instructions only;
   the stack pointer is kept at an absolute address, so the program is linked static, not as a
   position-independent executable. */
        .macro  each_kept, what
        .set    pattern, 0x8091a2b3     /* halves and bytes that differ, reg to reg too */
        .irp    reg, %d2, %d3, %d4, %d5, %d6, %d7, %a2, %a3, %a4, %a5, %a6
        \what   \reg
        .set    pattern, pattern + 0x01030507
        .endr
        .endm
        .macro  load, reg
        move.l  #pattern, \reg
        .endm
        .macro  compare, reg
        cmp.l   #pattern, \reg
        sne     %d1
        or.b    %d1, %d0
        .endm

        .bss
        .balign 2
expected_sp:                            /* the stack pointer the routine must return with */
        .skip   4

/* After the caller's registers (0-43): the return address (44), routine (48), a, b, c. */
        .text
        .balign 2
        .globl  checked_call
        .type   checked_call, %function
checked_call:
        movem.l %d2-%d7/%a2-%a6, -(%sp)
        move.l  60(%sp), -(%sp)
        move.l  60(%sp), -(%sp)
        move.l  60(%sp), -(%sp)
        movea.l 60(%sp), %a0
        move.l  %sp, expected_sp
        each_kept load
        jsr     (%a0)
        moveq   #0, %d0
        cmpa.l  expected_sp, %sp
        sne     %d0
        each_kept compare
        andi.l  #1, %d0
        movea.l expected_sp, %sp        /* a routine that moved it still returns here */
        lea     12(%sp), %sp
        movem.l (%sp)+, %d2-%d7/%a2-%a6
        rts
        .size   checked_call, .-checked_call
        .section .note.GNU-stack,"",%progbits
