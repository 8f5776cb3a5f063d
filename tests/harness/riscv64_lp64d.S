/* checked_call(routine, a, b, c) calls routine(a, b, c) with a known value in every register
   the RISC-V lp64d convention tells a routine to keep (s0-s11, fs0-fs11), and returns 0 when
   they and the stack pointer come back unchanged, 1 when any changed. A routine of two
   arguments, such as NAME_decode(codes, length), ignores the third. */
        .macro  each_general, what
        .set    pattern, 0x0101010101010101
        .irp    n, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11
        \what   s\n
        .set    pattern, pattern + 0x0101010101010101
        .endr
        .endm
        .macro  each_vector, what
        .set    pattern, 0x1111111111111111
        .irp    n, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11
        \what   fs\n
        .set    pattern, pattern + 0x0101010101010101
        .endr
        .endm
        .macro  load, reg
        li      \reg, pattern
        .endm
        .macro  compare, reg
        li      t0, pattern
        xor     t0, t0, \reg
        snez    t0, t0
        or      a0, a0, t0
        .endm
        .macro  load_vector, reg
        li      t0, pattern
        fmv.d.x \reg, t0
        .endm
        .macro  compare_vector, reg
        li      t0, pattern
        fmv.x.d t1, \reg
        xor     t0, t0, t1
        snez    t0, t0
        or      a0, a0, t0
        .endm
        .macro  save, reg
        sd      \reg, (8 * slot)(sp)
        .set    slot, slot + 1
        .endm
        .macro  restore, reg
        ld      \reg, (8 * slot)(sp)
        .set    slot, slot + 1
        .endm
        .macro  save_vector, reg
        fsd     \reg, (8 * slot)(sp)
        .set    slot, slot + 1
        .endm
        .macro  restore_vector, reg
        fld     \reg, (8 * slot)(sp)
        .set    slot, slot + 1
        .endm

        .text
        .globl  checked_call
        .type   checked_call, %function
checked_call:
        addi    sp, sp, -224
        sd      ra, 200(sp)
        sd      sp, 208(sp)             /* the stack pointer the routine must return with */
        sd      a0, 216(sp)
        .set    slot, 0
        each_general save
        each_vector save_vector
        mv      a0, a1
        mv      a1, a2
        mv      a2, a3
        each_general load
        each_vector load_vector
        ld      t2, 216(sp)
        jalr    t2
        ld      t0, 208(sp)
        xor     t0, t0, sp
        snez    a0, t0
        each_general compare
        each_vector compare_vector
        .set    slot, 0
        each_general restore
        each_vector restore_vector
        ld      ra, 200(sp)
        addi    sp, sp, 224
        ret
        .size   checked_call, .-checked_call
        .section .note.GNU-stack,"",%progbits
