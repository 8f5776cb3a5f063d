; A DOS .COM program that calls the routine of a --const unit offsetdb wrote for the 8086,
; labelled Msg, with a pattern in every register it must keep, DS:SI at the codes and ES:DI at
; a buffer between guard bytes at an odd address, ES 16 paragraphs above DS, so that a routine
; that writes through DS misses it, and the direction flag set; then on a copy of the codes
; decoded onto itself, the flag clear; proves the registers and SP came back, that nothing
; outside the buffer changed, that the codes did not and that both decoded alike; writes the
; text to standard output with INT 21h AH=40h and ends by AH=4Ch with the status: 0, or 1 (the
; write failed), 2 (the codes changed), 3 (a register changed), 4 (a byte outside the text
; changed), 5 (the copy decoded otherwise), 6 (more codes than it has room for: room_for),
; 7 (the buffer's place is not odd).
;   nasm -f bin -DINCLUDED -I<harness>/ -o driver.com dos_com_const.asm (unit.asm at the end)
;   nasm -f elf32 -I<harness>/ -o driver.o dos_com_const.asm            (the unit an object)
%ifdef INCLUDED
        org     0x100
%else
        extern  Msg, Msg_len, Msg_decode_to
        global  _start
%endif
        bits    16
        cpu     8086
%include "dos_com_checks.inc"

guard           equ     15
guard_byte      equ     0x5a
room_for        equ     8192
apart           equ     0x10            ; paragraphs between DS and the text's ES

        section .text
_start: cmp     word [Msg_len], room_for
        ja      too_long
        mov     ax, block + guard
        test    al, 1
        jz      even
        cld
        mov     di, block               ; the guards, then the text between them
        mov     cx, [Msg_len]
        add     cx, 2 * guard + 1
        mov     al, guard_byte
        rep     stosb
        mov     si, Msg                 ; a copy of the codes
        mov     di, copy
        mov     cx, [Msg_len]
        rep     movsb

        mov     ax, cs
        add     ax, apart
        mov     [text_es], ax
        mov     si, Msg
        mov     di, block + guard - apart * 16
        mov     cx, [Msg_len]
        std
        call    checked

        cld
        mov     di, block               ; the guards are whole
        mov     cx, guard
        mov     al, guard_byte
        repe    scasb
        jne     outside
        mov     di, block + guard
        add     di, [Msg_len]
        mov     cx, guard + 1
        repe    scasb
        jne     outside
        mov     si, Msg                 ; the codes are as they were
        mov     di, copy
        mov     cx, [Msg_len]
        repe    cmpsb
        jne     changed_codes

        mov     [text_es], cs           ; the copy decoded onto itself
        mov     si, copy
        mov     di, copy
        mov     cx, [Msg_len]
        cld
        call    checked
        cld
        mov     si, copy                ; gives the same text
        mov     di, block + guard
        mov     cx, [Msg_len]
        repe    cmpsb
        jne     otherwise

        mov     ah, 0x40                ; write(1, block + guard, Msg_len)
        mov     bx, 1
        mov     cx, [Msg_len]
        mov     dx, block + guard
        int     0x21
        jc      failed
        cmp     ax, [Msg_len]
        jne     failed
        mov     al, [status]
        jmp     finish
changed_codes:
        mov     al, 2
        jmp     finish
        statuses

; Calls Msg_decode_to with SI, DI and CX as they are, ES from text_es and a pattern in every
; other register; sets the status to 3 if any register or SP comes back changed.
checked:
        mov     [cs:want_si], si
        mov     [cs:want_di], di
        mov     [cs:want_cx], cx
        mov     [cs:want_sp], sp
        mov     es, [cs:text_es]
        call_with_pattern Msg_decode_to
        cmp     si, [cs:want_si]
        jne     lost
        cmp     di, [cs:want_di]
        jne     lost
        cmp     cx, [cs:want_cx]
        jne     lost
        mov     ax, es
        cmp     ax, [cs:text_es]
        jne     lost
        kept_or_lost

        section .data
status: db      0
        align   2
text_es: dw     0
want_si: dw     0
want_di: dw     0
want_cx: dw     0
want_sp: dw     0

        section .bss                    ; which starts aligned: block + guard is odd
block:  resb    guard + room_for + guard + 1
copy:   resb    room_for

%ifdef INCLUDED
%include "unit.asm"
%endif
