/* checked_call(routine, a, b, c) calls routine(a, b, c) with a known value in every register
   AAPCS tells a routine to keep (r4-r11, d8-d15), and returns 0 when they and the stack
   pointer come back unchanged, 1 when any changed. A routine of two arguments, such as
   NAME_decode(codes, length), ignores the third. A32 code, callable from Thumb. */
        .syntax unified
        .arm
        .fpu    vfpv3-d16
        .macro  each_general, what
        .irp    n, 4, 5, 6, 7, 8, 9, 10, 11
        \what   r\n, 0x01010101 * \n
        .endr
        .endm
        .macro  each_vector, what
        .irp    n, 8, 9, 10, 11, 12, 13, 14, 15
        \what   d\n, 0x11111111 * \n
        .endr
        .endm
        .macro  load, reg, value
        ldr     \reg, =(\value)
        .endm
        .macro  compare, reg, value
        ldr     r1, =(\value)
        cmp     \reg, r1
        orrne   r0, r0, #1
        .endm
        .macro  load_vector, reg, value
        ldr     r1, =(\value)
        ldr     r2, =~(\value)
        vmov    \reg, r1, r2
        .endm
        .macro  compare_vector, reg, value
        vmov    r1, r2, \reg
        ldr     r3, =(\value)
        cmp     r1, r3
        orrne   r0, r0, #1
        ldr     r3, =~(\value)
        cmp     r2, r3
        orrne   r0, r0, #1
        .endm

        .text
        .globl  checked_call
        .type   checked_call, %function
checked_call:
        push    {r4-r11, lr}
        vpush   {d8-d15}
        sub     sp, sp, #20             /* 9 words, 8 doublewords and 5 words: 8-aligned */
        str     sp, [sp, #16]           /* the stack pointer the routine must return with */
        stm     sp, {r0-r3}
        each_vector load_vector
        each_general load
        ldr     r0, [sp, #4]
        ldr     r1, [sp, #8]
        ldr     r2, [sp, #12]
        ldr     r12, [sp]
        blx     r12
        ldr     r1, [sp, #16]
        cmp     r1, sp
        movne   r0, #1
        moveq   r0, #0
        each_general compare
        each_vector compare_vector
        add     sp, sp, #20
        vpop    {d8-d15}
        pop     {r4-r11, pc}
        .ltorg
        .size   checked_call, .-checked_call
        .section .note.GNU-stack,"",%progbits
