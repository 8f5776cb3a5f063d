# Prints the text in msg.s, a unit made by
#   offsetdb --cpu=mips -s gas --decoder -n msg -o msg.s msg.txt
# Build: mips-linux-gnu-as -o msg.o msg.s && mips-linux-gnu-as -o hello.o hello.s &&
#        mips-linux-gnu-ld -o hello hello.o msg.o
# Run:   qemu-mips ./hello
# (mipsel-linux-gnu- for little-endian MIPS: the unit is the same.)
        .abicalls
        .option pic0                    # a program, not a library: absolute addresses
        .text
        .globl  __start
__start:
        la      $a0, msg
        lw      $a1, msg_len
        jal     msg_decode
        li      $a0, 1                  # write(1, msg, msg_len)
        la      $a1, msg
        lw      $a2, msg_len
        li      $v0, 4004
        syscall
        li      $a0, 0                  # exit(0)
        li      $v0, 4001
        syscall
        .section .note.GNU-stack,"",%progbits
