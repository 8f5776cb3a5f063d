; unsigned char checked_call_to(char *text, const signed char *codes, size_t length) calls
; checked_routine(text, codes, length), __sdcccall(1) as sdcc 4.2 calls it (HL, DE, the length
; pushed), with a known value in IX and IY, and returns in A 0 when they come back unchanged and
; the stack pointer above the length, which the routine must remove, 1 when any did not. It
; removes its own length as sdcc's functions do.
        .globl  _checked_call_to
        .globl  _checked_routine
        .area   _DATA
_checked_routine:
        .ds     2
stack:  .ds     2
text:   .ds     2
        .area   _CODE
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
        jr      nz, 1$
        push    ix
        pop     hl
        ld      de, #0x5aa5
        sbc     hl, de
        jr      nz, 1$
        push    iy
        pop     hl
        ld      de, #0xc33c
        sbc     hl, de
        jr      z, 2$
1$:     ld      a, #1
2$:     pop     iy
        pop     ix
        pop     hl
        pop     bc
        jp      (hl)
jump:   push    bc
        ret
