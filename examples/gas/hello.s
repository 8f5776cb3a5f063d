# Prints the text in msg.s, a unit made by
#   offsetdb -s gas --decoder -n msg -o msg.s msg.txt
# Build: as -o msg.o msg.s && as -o hello.o hello.s && ld -o hello hello.o msg.o
# Run:   ./hello
        .text
        .globl  _start
_start: leaq    msg(%rip), %rdi
        movq    msg_len(%rip), %rsi
        call    msg_decode
        movl    $1, %eax                # write(1, msg, msg_len)
        movl    $1, %edi
        leaq    msg(%rip), %rsi
        movq    msg_len(%rip), %rdx
        syscall
        movl    $60, %eax               # exit(0)
        xorl    %edi, %edi
        syscall
        .section .note.GNU-stack,"",@progbits
