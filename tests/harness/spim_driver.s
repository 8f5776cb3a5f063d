# A program for SPIM that calls the decoding routine of a unit offsetdb wrote for SPIM,
# labelled Msg, with a pattern in every register the o32 convention tells it to keep
# ($s0-$s7, $gp, $fp, $f20-$f31); then again on a copy of the codes at an odd address
# between guard bytes. It proves the registers and $sp came back, that nothing outside the
# copy changed and that both decoded alike; prints the line "text:" and the text with
# print_char; and ends by exit2 with the status: 0, or 3 (a register changed), 4 (a byte
# outside the codes changed), 5 (the copy decoded otherwise), 6 (more codes than it has room
# for). SPIM reads one file: join this one and the unit, then
#   spim -file program.s    or    spim -delayed_branches -file program.s
# A nop follows each branch and jump, so that it runs either way.
        .data
        .align  2
want_sp: .word  0
status: .word   0
block:  .space  8223                    # 15 guard bytes, at most 8192 codes, 16 guard bytes
text:   .asciiz "text:\n"
changed_message: .asciiz "the routine changed a register it must keep\n"

        .text
        .globl  main
main:   lw      $t0, Msg_len
        sltiu   $t1, $t0, 8193
        bne     $t1, $zero, fits
        nop
        li      $a0, 6
        j       finish
        nop
fits:   la      $t1, block              # the guards, then the codes between them
        addiu   $t2, $t0, 31
        addu    $t2, $t1, $t2
        li      $t3, 0x5a
fill:   sb      $t3, 0($t1)
        addiu   $t1, $t1, 1
        bne     $t1, $t2, fill
        nop
        la      $t1, Msg
        la      $t2, block + 15
        addu    $t4, $t1, $t0
        beq     $t1, $t4, copied
        nop
copy:   lbu     $t3, 0($t1)
        sb      $t3, 0($t2)
        addiu   $t1, $t1, 1
        addiu   $t2, $t2, 1
        bne     $t1, $t4, copy
        nop
copied: la      $a0, Msg
        lw      $a1, Msg_len
        jal     checked
        nop
        la      $a0, block + 15
        lw      $a1, Msg_len
        jal     checked
        nop

        lw      $t0, Msg_len            # the guards are whole
        la      $t1, block
        addiu   $t2, $t1, 15
        jal     guarded
        nop
        la      $t1, block + 15
        addu    $t1, $t1, $t0
        addiu   $t2, $t1, 16
        jal     guarded
        nop
        la      $t1, Msg                # the copy is the text
        la      $t2, block + 15
        addu    $t4, $t1, $t0
        beq     $t1, $t4, print
        nop
same:   lbu     $t3, 0($t1)
        lbu     $t5, 0($t2)
        li      $a0, 5
        bne     $t3, $t5, finish
        nop
        addiu   $t1, $t1, 1
        addiu   $t2, $t2, 1
        bne     $t1, $t4, same
        nop

print:  la      $a0, text
        li      $v0, 4
        syscall
        la      $t1, Msg
        lw      $t0, Msg_len
        addu    $t4, $t1, $t0
        beq     $t1, $t4, printed
        nop
each:   lbu     $a0, 0($t1)
        li      $v0, 11
        syscall
        addiu   $t1, $t1, 1
        bne     $t1, $t4, each
        nop
printed:
        lw      $a0, status
finish: li      $v0, 17
        syscall

# guarded(from $t1 to $t2) ends the program with status 4 unless every byte there is a guard.
guarded:
        li      $t3, 0x5a
guard:  lbu     $t4, 0($t1)
        li      $a0, 4
        bne     $t4, $t3, finish
        nop
        addiu   $t1, $t1, 1
        bne     $t1, $t2, guard
        nop
        jr      $ra
        nop

# checked(codes in $a0, length in $a1) calls Msg_decode with a pattern in every register it
# must keep, and sets the status to 3 if any of them or $sp comes back changed.
checked:
        sw      $ra, want_ra
        sw      $sp, want_sp
        li      $s0, 0x01010101
        li      $s1, 0x02020202
        li      $s2, 0x03030303
        li      $s3, 0x04040404
        li      $s4, 0x05050505
        li      $s5, 0x06060606
        li      $s6, 0x07070707
        li      $s7, 0x08080808
        li      $gp, 0x09090909
        li      $fp, 0x0a0a0a0a
        li      $t0, 0x11111111
        mtc1    $t0, $f20
        li      $t0, 0x12121212
        mtc1    $t0, $f21
        li      $t0, 0x13131313
        mtc1    $t0, $f22
        li      $t0, 0x14141414
        mtc1    $t0, $f23
        li      $t0, 0x15151515
        mtc1    $t0, $f24
        li      $t0, 0x16161616
        mtc1    $t0, $f25
        li      $t0, 0x17171717
        mtc1    $t0, $f26
        li      $t0, 0x18181818
        mtc1    $t0, $f27
        li      $t0, 0x19191919
        mtc1    $t0, $f28
        li      $t0, 0x1a1a1a1a
        mtc1    $t0, $f29
        li      $t0, 0x1b1b1b1b
        mtc1    $t0, $f30
        li      $t0, 0x1c1c1c1c
        mtc1    $t0, $f31
        jal     Msg_decode
        nop
        lw      $t0, want_sp
        bne     $t0, $sp, changed
        nop
        li      $t0, 0x01010101
        bne     $t0, $s0, changed
        nop
        li      $t0, 0x02020202
        bne     $t0, $s1, changed
        nop
        li      $t0, 0x03030303
        bne     $t0, $s2, changed
        nop
        li      $t0, 0x04040404
        bne     $t0, $s3, changed
        nop
        li      $t0, 0x05050505
        bne     $t0, $s4, changed
        nop
        li      $t0, 0x06060606
        bne     $t0, $s5, changed
        nop
        li      $t0, 0x07070707
        bne     $t0, $s6, changed
        nop
        li      $t0, 0x08080808
        bne     $t0, $s7, changed
        nop
        li      $t0, 0x09090909
        bne     $t0, $gp, changed
        nop
        li      $t0, 0x0a0a0a0a
        bne     $t0, $fp, changed
        nop
        li      $t1, 0x11111111         # $f20-$f31: the patterns above, each 0x01010101 on
        li      $t2, 0x01010101
        mfc1    $t0, $f20
        bne     $t0, $t1, changed
        nop
        addu    $t1, $t1, $t2
        mfc1    $t0, $f21
        bne     $t0, $t1, changed
        nop
        addu    $t1, $t1, $t2
        mfc1    $t0, $f22
        bne     $t0, $t1, changed
        nop
        addu    $t1, $t1, $t2
        mfc1    $t0, $f23
        bne     $t0, $t1, changed
        nop
        addu    $t1, $t1, $t2
        mfc1    $t0, $f24
        bne     $t0, $t1, changed
        nop
        addu    $t1, $t1, $t2
        mfc1    $t0, $f25
        bne     $t0, $t1, changed
        nop
        addu    $t1, $t1, $t2
        mfc1    $t0, $f26
        bne     $t0, $t1, changed
        nop
        addu    $t1, $t1, $t2
        mfc1    $t0, $f27
        bne     $t0, $t1, changed
        nop
        addu    $t1, $t1, $t2
        mfc1    $t0, $f28
        bne     $t0, $t1, changed
        nop
        addu    $t1, $t1, $t2
        mfc1    $t0, $f29
        bne     $t0, $t1, changed
        nop
        addu    $t1, $t1, $t2
        mfc1    $t0, $f30
        bne     $t0, $t1, changed
        nop
        addu    $t1, $t1, $t2
        mfc1    $t0, $f31
        bne     $t0, $t1, changed
        nop
        lw      $ra, want_ra
        jr      $ra
        nop
changed:
        li      $t0, 3
        sw      $t0, status
        la      $a0, changed_message
        li      $v0, 4
        syscall
        lw      $sp, want_sp
        lw      $ra, want_ra
        jr      $ra
        nop

        .data
        .align  2
want_ra: .word  0
