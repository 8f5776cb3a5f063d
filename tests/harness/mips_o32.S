/* checked_call(routine, a, b, c) calls routine(a, b, c) with a known value in every register
   the MIPS o32 convention tells a routine to keep ($s0-$s7, $gp, $fp and the doubles
   $f20-$f30), and returns 0 when they and the stack pointer come back unchanged, 1 when any
   changed. A routine of two arguments, such as NAME_decode(codes, length), ignores the third.
   Debian's o32 is FPXX, which allows only even registers as doubles: they are saved, loaded
   and compared with sdc1 and ldc1, by way of 8-aligned tables. Either byte order. */
        .abicalls
        .macro  each_general, what
        .set    pattern, 0x01010101
        .irp    reg, $16, $17, $18, $19, $20, $21, $22, $23, $28, $30
        \what   \reg
        .set    pattern, pattern + 0x01010101
        .endr
        .endm
        .macro  each_double, what
        .set    slot, 0
        .irp    reg, $f20, $f22, $f24, $f26, $f28, $f30
        \what   \reg
        .set    slot, slot + 8
        .endr
        .endm
        .macro  save, reg
        sw      \reg, (24 + slot)($sp)
        .set    slot, slot + 4
        .endm
        .macro  restore, reg
        lw      \reg, (24 + slot)($sp)
        .set    slot, slot + 4
        .endm
        .macro  load, reg
        li      \reg, pattern
        .endm
        .macro  compare, reg
        li      $t0, pattern
        xor     $t0, $t0, \reg
        sltu    $t0, $zero, $t0
        or      $v0, $v0, $t0
        .endm
        .macro  save_double, reg
        sdc1    \reg, (64 + slot)($sp)
        .endm
        .macro  restore_double, reg
        ldc1    \reg, (64 + slot)($sp)
        .endm
        .macro  load_double, reg
        ldc1    \reg, slot($t1)
        .endm
        .macro  keep_double, reg        /* what the routine left, for compare_double */
        sdc1    \reg, (112 + slot)($sp)
        .endm
        .macro  compare_double, reg
        lw      $t2, slot($t1)
        lw      $t3, (112 + slot)($sp)
        xor     $t2, $t2, $t3
        sltu    $t2, $zero, $t2
        or      $v0, $v0, $t2
        lw      $t2, (slot + 4)($t1)
        lw      $t3, (112 + slot + 4)($sp)
        xor     $t2, $t2, $t3
        sltu    $t2, $zero, $t2
        or      $v0, $v0, $t2
        .endm

        .section .rodata
        .balign 8
doubles:                                /* a pattern for each double the routine keeps */
        .word   0x11111111, 0x12121212, 0x13131313, 0x14141414, 0x15151515, 0x16161616
        .word   0x17171717, 0x18181818, 0x19191919, 0x1a1a1a1a, 0x1b1b1b1b, 0x1c1c1c1c

/* The frame, 8-aligned as $sp is: the routine's argument area (0-15), $ra (16), the stack
   pointer the routine must return with (20), the general registers (24-63), the doubles
   (64-111), the doubles as the routine left them (112-159). */
        .text
        .globl  checked_call
        .type   checked_call, %function
        .ent    checked_call
checked_call:
        addiu   $sp, $sp, -160
        sw      $ra, 16($sp)
        sw      $sp, 20($sp)
        .set    slot, 0
        each_general save
        each_double save_double
        move    $t9, $a0                /* abicalls: a routine finds its $gp from $t9 */
        move    $a0, $a1
        move    $a1, $a2
        move    $a2, $a3
        la      $t1, doubles
        each_double load_double
        each_general load
        jalr    $t9
        lw      $t0, 20($sp)
        xor     $t0, $t0, $sp
        sltu    $v0, $zero, $t0
        each_general compare
        each_double keep_double
        lw      $gp, 56($sp)            /* the caller's, to find the patterns again */
        la      $t1, doubles
        each_double compare_double
        .set    slot, 0
        each_general restore
        each_double restore_double
        lw      $ra, 16($sp)
        addiu   $sp, $sp, 160
        jr      $ra
        .end    checked_call
        .size   checked_call, .-checked_call
        .section .note.GNU-stack,"",%progbits
