@ Prints the text in msg.s, a unit made by
@   offsetdb --cpu=arm -s gas --decoder -n msg -o msg.s msg.txt
@ Build: arm-linux-gnueabihf-as -o msg.o msg.s && arm-linux-gnueabihf-as -o hello.o hello.s &&
@        arm-linux-gnueabihf-ld -o hello hello.o msg.o
@ Run:   qemu-arm ./hello
        .syntax unified
        .text
        .globl  _start
_start: ldr     r0, =msg
        ldr     r1, =msg_len
        ldr     r1, [r1]
        bl      msg_decode
        mov     r0, #1                  @ write(1, msg, msg_len)
        ldr     r1, =msg
        ldr     r2, =msg_len
        ldr     r2, [r2]
        mov     r7, #4
        svc     #0
        mov     r0, #0                  @ exit(0)
        mov     r7, #1
        svc     #0
        .section .note.GNU-stack,"",%progbits
