# Prints the text in msg.s, a unit made by
#   offsetdb --cpu=riscv64 -s gas --decoder -n msg -o msg.s msg.txt
# Build: riscv64-linux-gnu-as -o msg.o msg.s && riscv64-linux-gnu-as -o hello.o hello.s &&
#        riscv64-linux-gnu-ld -o hello hello.o msg.o
# Run:   qemu-riscv64 ./hello
        .text
        .globl  _start
_start: .option push
        .option norelax
        la      gp, __global_pointer$   # which the linker relaxes addresses against
        .option pop
        la      a0, msg
        ld      a1, msg_len
        call    msg_decode
        li      a0, 1                   # write(1, msg, msg_len)
        la      a1, msg
        ld      a2, msg_len
        li      a7, 64
        ecall
        li      a0, 0                   # exit(0)
        li      a7, 93
        ecall
        .section .note.GNU-stack,"",%progbits
