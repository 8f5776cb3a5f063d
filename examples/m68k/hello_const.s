# Prints the text in msg.s, a unit made by
#   offsetdb --cpu=m68k -s gas --decoder --const -n msg -o msg.s msg.txt
# whose codes lie in .rodata.
# Build: m68k-linux-gnu-gcc -m68000 -static -o hello hello_const.s msg.s
# Run:   qemu-m68k ./hello
        .text
        .globl  main
        .type   main, %function
main:
        move.l  msg_len, -(%sp)         | msg_decode_to(text, msg, msg_len)
        pea     msg
        pea     text
        jsr     msg_decode_to
        lea     12(%sp), %sp            | the caller pops
        move.l  msg_len, -(%sp)         | write(1, text, msg_len)
        pea     text
        pea     1
        jsr     write
        lea     12(%sp), %sp
        moveq   #0, %d0
        rts
        .size   main, .-main
        .lcomm  text, 64
        .section .note.GNU-stack,"",%progbits
