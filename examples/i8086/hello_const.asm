; Prints the text in msg.asm, a unit made by
;   offsetdb --cpu=i8086 -s nasm --decoder --const -n msg -o msg.asm msg.txt
; whose codes lie in the code. It includes msg.asm at its end.
; Build: nasm -f bin -o hello.com hello_const.asm
; Run:   dosbox hello.com
        org     0x100
        bits    16
        cpu     8086
        section .text
        mov     si, msg                 ; DS:SI the codes, ES:DI the text: ES is DS
        mov     di, text
        mov     cx, [msg_len]
        call    msg_decode_to
        mov     ah, 0x40                ; write(1, text, msg_len)
        mov     bx, 1
        mov     cx, [msg_len]
        mov     dx, text
        int     0x21
        mov     ax, 0x4c00              ; exit(0)
        int     0x21
        section .bss
text:   resb    64
%include "msg.asm"
