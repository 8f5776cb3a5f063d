! checked_call_to(text, codes, length), for dos_bcc_const.c: calls Msg_decode_to(text, codes,
! length) as bcc calls a function, the arguments on the stack, with a pattern in every general
! register, and returns 0 when SI, DI, BP, SP, DS, ES and SS come back as they were (bcc's
! convention keeps them; AX, BX, CX and DX are the callee's), 1 when one changed. bcc's DOS
! programs keep their data apart from their code, so what it compares is kept in the code
! segment.
        .text
        export  _checked_call_to
_checked_call_to:
        push    bp
        mov     bp,sp
        push    si
        push    di
        push    8[bp]                   ! length
        push    6[bp]                   ! codes
        push    4[bp]                   ! text
        seg     cs
        mov     [want_sp],sp
        seg     cs
        mov     [want_ds],ds
        seg     cs
        mov     [want_es],es
        seg     cs
        mov     [want_ss],ss
        mov     ax,#$1e1e
        mov     bx,#$2d2d
        mov     cx,#$3c3c
        mov     dx,#$4b4b
        mov     si,#$5a5a
        mov     di,#$6969
        mov     bp,#$7878
        cld
        call    _Msg_decode_to
        cmp     si,#$5a5a
        jne     changed
        cmp     di,#$6969
        jne     changed
        cmp     bp,#$7878
        jne     changed
        seg     cs
        cmp     sp,[want_sp]
        jne     changed
        mov     ax,ds
        seg     cs
        cmp     ax,[want_ds]
        jne     changed
        mov     ax,es
        seg     cs
        cmp     ax,[want_es]
        jne     changed
        mov     ax,ss
        seg     cs
        cmp     ax,[want_ss]
        jne     changed
        xor     ax,ax
        jmp     done
changed:
        seg     cs
        mov     ds,[want_ds]
        seg     cs
        mov     es,[want_es]
        seg     cs
        mov     ss,[want_ss]
        seg     cs
        mov     sp,[want_sp]
        mov     ax,#1
done:
        add     sp,#6
        pop     di
        pop     si
        pop     bp
        ret
want_sp:
        .word   0
want_ds:
        .word   0
want_es:
        .word   0
want_ss:
        .word   0
