; Prints the text in msg.asm, a unit made by
;   offsetdb --cpu=i386 -s nasm --decoder -n msg -o msg.asm msg.txt
; Build: nasm -f elf32 msg.asm && nasm -f elf32 hello.asm && ld -m elf_i386 -o hello hello.o msg.o
; Run:   ./hello
        extern  msg, msg_len, msg_decode
        global  _start
        section .text
_start: push    dword [msg_len]
        push    msg
        call    msg_decode              ; cdecl: the caller takes its arguments back
        add     esp, 8
        mov     eax, 4                  ; write(1, msg, msg_len)
        mov     ebx, 1
        mov     ecx, msg
        mov     edx, [msg_len]
        int     0x80
        mov     eax, 1                  ; exit(0)
        xor     ebx, ebx
        int     0x80
        section .note.GNU-stack noalloc noexec nowrite progbits
