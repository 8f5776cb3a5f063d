/* checked_call(routine, a, b, c) calls routine(a, b, c) with a known value in every register
   AAPCS64 tells a routine to keep (x19-x29, d8-d15), and returns 0 when they and the stack
   pointer come back unchanged, 1 when any changed. A routine of two arguments, such as
   NAME_decode(codes, length), ignores the third. */
        .macro  each_general, what
        .irp    n, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29
        \what   x\n, 0x0101010101010101 * \n
        .endr
        .endm
        .macro  each_vector, what
        .irp    n, 8, 9, 10, 11, 12, 13, 14, 15
        \what   d\n, 0x1111111111111111 * \n
        .endr
        .endm
        .macro  load, reg, value
        ldr     \reg, =(\value)
        .endm
        .macro  compare, reg, value
        ldr     x9, =(\value)
        cmp     \reg, x9
        cset    x9, ne
        orr     x0, x0, x9
        .endm
        .macro  load_vector, reg, value
        ldr     x9, =(\value)
        fmov    \reg, x9
        .endm
        .macro  compare_vector, reg, value
        ldr     x9, =(\value)
        fmov    x10, \reg
        cmp     x10, x9
        cset    x9, ne
        orr     x0, x0, x9
        .endm

        .text
        .globl  checked_call
        .type   checked_call, %function
checked_call:
        sub     sp, sp, #176
        stp     x19, x20, [sp, #0]
        stp     x21, x22, [sp, #16]
        stp     x23, x24, [sp, #32]
        stp     x25, x26, [sp, #48]
        stp     x27, x28, [sp, #64]
        stp     x29, x30, [sp, #80]
        stp     d8, d9, [sp, #96]
        stp     d10, d11, [sp, #112]
        stp     d12, d13, [sp, #128]
        stp     d14, d15, [sp, #144]
        mov     x9, sp
        str     x9, [sp, #160]          /* the stack pointer the routine must return with */
        mov     x9, x0
        mov     x0, x1
        mov     x1, x2
        mov     x2, x3
        str     x9, [sp, #168]
        each_vector load_vector
        each_general load
        ldr     x9, [sp, #168]
        blr     x9
        ldr     x9, [sp, #160]
        mov     x10, sp
        cmp     x9, x10
        cset    x0, ne
        each_general compare
        each_vector compare_vector
        ldp     x19, x20, [sp, #0]
        ldp     x21, x22, [sp, #16]
        ldp     x23, x24, [sp, #32]
        ldp     x25, x26, [sp, #48]
        ldp     x27, x28, [sp, #64]
        ldp     x29, x30, [sp, #80]
        ldp     d8, d9, [sp, #96]
        ldp     d10, d11, [sp, #112]
        ldp     d12, d13, [sp, #128]
        ldp     d14, d15, [sp, #144]
        add     sp, sp, #176
        ret
        .ltorg
        .size   checked_call, .-checked_call
        .section .note.GNU-stack,"",%progbits
