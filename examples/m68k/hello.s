# Prints the text in msg.s, a unit made by
#   offsetdb --cpu=m68k -s gas --decoder -n msg -o msg.s msg.txt
# Build: m68k-linux-gnu-gcc -m68000 -static -o hello hello.s msg.s
# Run:   qemu-m68k ./hello
        .text
        .globl  main
        .type   main, %function
main:
        move.l  msg_len, -(%sp)         | msg_decode(msg, msg_len)
        pea     msg
        jsr     msg_decode
        addq.l  #8, %sp                 | the caller pops
        move.l  msg_len, -(%sp)         | write(1, msg, msg_len)
        pea     msg
        pea     1
        jsr     write
        lea     12(%sp), %sp
        moveq   #0, %d0
        rts
        .size   main, .-main
        .section .note.GNU-stack,"",%progbits
