; Calls checked_routine, __sdcccall(1) as sdcc 4.2 calls it, with a known value in IX and IY,
; and returns in A 0 when they and the stack pointer come back as they should, 1 when any did
; not:
;   unsigned char checked_call(signed char *codes, size_t length) calls
;   checked_routine(codes, length) (HL, DE); the stack pointer must come back unchanged;
;   unsigned char checked_call_to(char *text, const signed char *codes, size_t length) calls
;   checked_routine(text, codes, length) (HL, DE, the length pushed); the stack pointer must
;   come back above the length, which the routine must remove. It removes its own length as
;   sdcc's functions do.
        .globl  _checked_call
        .globl  _checked_call_to
        .globl  _checked_routine
        .area   _DATA
_checked_routine:
        .ds     2
stack:  .ds     2
text:   .ds     2
        .area   _CODE
_checked_call:
        push    ix
        push    iy
        ld      ix, #0x5aa5
        ld      iy, #0xc33c
        ld      bc, (_checked_routine)
        ld      (stack), sp
        call    jump
        ld      hl, #0
        add     hl, sp
        ld      de, (stack)
        ld      sp, (stack)             ; the harness's own frame, whatever came back
        xor     a, a
        sbc     hl, de
        call    kept
        pop     iy
        pop     ix
        ret
_checked_call_to:
        push    ix
        push    iy
        ld      (text), hl
        ld      hl, #6
        add     hl, sp
        ld      c, (hl)
        inc     hl
        ld      b, (hl)                 ; BC: the length
        push    bc
        ld      (stack), sp
        ld      ix, #0x5aa5
        ld      iy, #0xc33c
        ld      hl, (text)
        ld      bc, (_checked_routine)
        call    jump
        ld      hl, #0
        add     hl, sp
        ld      de, (stack)
        inc     de
        inc     de                      ; above the length
        xor     a, a
        sbc     hl, de
        ex      de, hl
        ld      sp, hl                  ; the harness's own frame, whatever came back
        call    kept
        pop     iy
        pop     ix
        pop     hl
        pop     bc
        jp      (hl)
; Given A zero and Z set when the stack pointer came back right, leaves A 1 unless IX and IY
; came back too.
kept:   jr      nz, 1$
        push    ix
        pop     hl
        ld      de, #0x5aa5
        sbc     hl, de
        jr      nz, 1$
        push    iy
        pop     hl
        ld      de, #0xc33c
        sbc     hl, de
        ret     z
1$:     ld      a, #1
        ret
jump:   push    bc
        ret
