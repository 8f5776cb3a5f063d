# Prints the text in msg.s, a unit made by
#   offsetdb --cpu=i8086 -s gas --decoder -n msg -o msg.s msg.txt
# Build: as --32 -o msg.o msg.s && as --32 -o hello.o hello.s &&
#        ld -m elf_i386 -N -Ttext 0x100 --oformat binary -o hello.com hello.o msg.o
# Run:   dosbox hello.com
        .code16
        .arch   i8086
        .text
        .globl  _start
_start: movw    $msg, %si
        movw    msg_len, %cx
        call    msg_decode
        movb    $0x40, %ah              # write(1, msg, msg_len)
        movw    $1, %bx
        movw    msg_len, %cx
        movw    $msg, %dx
        int     $0x21
        movw    $0x4c00, %ax            # exit(0)
        int     $0x21
        .section .note.GNU-stack,"",@progbits
