# Prints the text in msg.s, a unit made by
#   offsetdb -s spim --decoder -n msg -o msg.s msg.txt
# SPIM reads one file, so the unit and the program are joined into one.
# Build: cat msg.s hello.s > program.s
# Run:   spim -file program.s
        .text
        .globl  main
main:   la      $a0, msg
        lw      $a1, msg_len
        jal     msg_decode
        nop
        la      $t0, msg                # print_char each byte: the text may hold a zero
        lw      $t1, msg_len
        addu    $t1, $t0, $t1
        beq     $t0, $t1, done
        nop
print:  lbu     $a0, 0($t0)
        li      $v0, 11
        syscall
        addiu   $t0, $t0, 1
        bne     $t0, $t1, print
        nop
done:   li      $v0, 10                 # exit
        syscall
