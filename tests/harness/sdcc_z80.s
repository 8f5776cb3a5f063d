; unsigned char checked_call(signed char *codes, size_t length) calls checked_routine(codes,
; length), __sdcccall(1) as sdcc 4.2 calls it (HL, DE), with a known value in IX and IY, and
; returns in A 0 when they and the stack pointer come back unchanged, 1 when any changed.
        .globl  _checked_call
        .globl  _checked_routine
        .area   _DATA
_checked_routine:
        .ds     2
stack:  .ds     2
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
        ret
jump:   push    bc
        ret
