// Prints the text in msg.s, a unit made by
//   offsetdb --cpu=aarch64 -s gas --decoder -n msg -o msg.s msg.txt
// Build: aarch64-linux-gnu-as -o msg.o msg.s && aarch64-linux-gnu-as -o hello.o hello.s &&
//        aarch64-linux-gnu-ld -o hello hello.o msg.o
// Run:   qemu-aarch64 ./hello
        .text
        .globl  _start
_start: ldr     x0, =msg
        ldr     x1, =msg_len
        ldr     x1, [x1]
        bl      msg_decode
        mov     x0, #1                  // write(1, msg, msg_len)
        ldr     x1, =msg
        ldr     x2, =msg_len
        ldr     x2, [x2]
        mov     x8, #64
        svc     #0
        mov     x0, #0                  // exit(0)
        mov     x8, #93
        svc     #0
        .section .note.GNU-stack,"",%progbits
