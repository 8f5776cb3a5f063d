; Prints the text in msg.asm, a unit made by
;   offsetdb --cpu=i8086 -s nasm --decoder -n msg -o msg.asm msg.txt
; It includes msg.asm at its end.
; Build: nasm -f bin -o hello.com hello.asm
; Run:   dosbox hello.com
        org     0x100
        bits    16
        cpu     8086
        section .text
        mov     si, msg
        mov     cx, [msg_len]
        call    msg_decode
        mov     ah, 0x40                ; write(1, msg, msg_len)
        mov     bx, 1
        mov     cx, [msg_len]
        mov     dx, msg
        int     0x21
        mov     ax, 0x4c00              ; exit(0)
        int     0x21
%include "msg.asm"
