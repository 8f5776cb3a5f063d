; Prints the text in msg.asm, a unit made by
;   offsetdb -s nasm --decoder -n msg -o msg.asm msg.txt
; Build: nasm -f elf64 msg.asm && nasm -f elf64 hello.asm && ld -o hello hello.o msg.o
; Run:   ./hello
        extern  msg, msg_len, msg_decode
        global  _start
        section .text
_start: lea     rdi, [rel msg]
        mov     rsi, [rel msg_len]
        call    msg_decode
        mov     eax, 1                  ; write(1, msg, msg_len)
        mov     edi, 1
        lea     rsi, [rel msg]
        mov     rdx, [rel msg_len]
        syscall
        mov     eax, 60                 ; exit(0)
        xor     edi, edi
        syscall
        section .note.GNU-stack noalloc noexec nowrite progbits
