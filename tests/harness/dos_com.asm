; A DOS .COM program that calls the decoding routine of a unit offsetdb wrote for the 8086,
; labelled Msg, with a pattern in every register it must keep and the direction flag set,
; then again on a copy of the codes at an odd address between guard bytes, with the flag
; clear; proves the registers and SP came back, that nothing outside the copy changed and
; that both decoded alike; writes the text to standard output with INT 21h AH=40h and ends
; by AH=4Ch with the status: 0, or 1 (the write failed), 3 (a register changed), 4 (a byte
; outside the codes changed), 5 (the copy decoded otherwise), 6 (more codes than it has room
; for: room_for), 7 (the copy's place is not odd).
;   nasm -f bin -DINCLUDED -I./ -o driver.com dos_com.asm(unit.asm %included at the end)
;   nasm -f elf32 -I<harness>/ -o driver.o dos_com.asm            (the unit an object)
%ifdef INCLUDED
        org     0x100
%else
        extern  Msg, Msg_len, Msg_decode
        global  _start
%endif
        bits    16
        cpu     8086
%include "dos_com_checks.inc"

guard           equ     15
guard_byte      equ     0x5a
room_for        equ     8192

        section .text
_start: cmp     word [Msg_len], room_for
        ja      too_long
        mov     ax, block + guard
        test    al, 1
        jz      even
        cld
        mov     di, block               ; the guards, then the codes between them
        mov     cx, [Msg_len]
        add     cx, 2 * guard + 1
        mov     al, guard_byte
        rep     stosb
        mov     si, Msg
        mov     di, block + guard
        mov     cx, [Msg_len]
        rep     movsb

        mov     si, Msg
        mov     cx, [Msg_len]
        std
        call    checked
        mov     si, block + guard
        mov     cx, [Msg_len]
        cld
        call    checked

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
        mov     si, Msg                 ; and the copy is the text
        mov     di, block + guard
        mov     cx, [Msg_len]
        repe    cmpsb
        jne     otherwise

        mov     ah, 0x40                ; write(1, Msg, Msg_len)
        mov     bx, 1
        mov     cx, [Msg_len]
        mov     dx, Msg
        int     0x21
        jc      failed
        cmp     ax, [Msg_len]
        jne     failed
        mov     al, [status]
        jmp     finish
        statuses

; Calls Msg_decode with SI and CX as they are and a pattern in every other register, ES
; apart from DS; sets the status to 3 if any register or SP comes back changed.
checked:
        mov     [cs:want_si], si
        mov     [cs:want_cx], cx
        mov     [cs:want_sp], sp
        mov     ax, 0x6b6b
        mov     es, ax
        mov     di, 0x4b4b
        call_with_pattern Msg_decode
        cmp     di, 0x4b4b
        jne     lost
        cmp     si, [cs:want_si]
        jne     lost
        cmp     cx, [cs:want_cx]
        jne     lost
        mov     ax, es
        cmp     ax, 0x6b6b
        jne     lost
        kept_or_lost

        section .data
status: db      0
        align   2
want_si: dw     0
want_cx: dw     0
want_sp: dw     0

        section .bss                    ; which starts aligned: block + guard is odd
block:  resb    guard + room_for + guard + 1

%ifdef INCLUDED
%include "unit.asm"
%endif
