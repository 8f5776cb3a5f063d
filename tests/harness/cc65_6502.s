; Calls a decoding routine __fastcall__ as cc65 calls it, with a known value in each byte of
; cc65's register bank, and returns 0 when the bank, the 6502's stack pointer and the C stack
; come back as the convention says (the routine pops the addresses pushed for it and no more),
; 1 when any did not:
;   unsigned char __fastcall__ checked_call(routine *decode, signed char *codes, size_t length)
;   calls decode(codes, length);
;   unsigned char __fastcall__ checked_call_to(routine *decode_to, char *text,
;                                              const signed char *codes, size_t length)
;   calls decode_to(text, codes, length) (the text's address pushed, then the codes', the
;   length in A/X).
; The C stack is checked by a word pushed below the addresses, which must be on top again after
; the call; the C stack pointer is never named, since cc65 renamed it.
        .export _checked_call, _checked_call_to
        .importzp regbank
        .import popax, pushax
        .rodata
pattern: .byte  $5a, $c3, $3c, $a5, $96, $69
        .bss
length: .res    2
codes:  .res    2
text:   .res    2
decode: .res    2
saved:  .res    6                       ; the caller's register bank
stack:  .res    1
        .code
sentinel = $b7e9

; An entry, TO set when the routine takes the text's address before the codes'.
.macro  entry   name, to
name:
        sta     length
        stx     length+1
        jsr     popax
        sta     codes
        stx     codes+1
.if to
        jsr     popax
        sta     text
        stx     text+1
.endif
        jsr     popax
        sta     decode
        stx     decode+1
        ldx     #5
@load:  lda     regbank,x
        sta     saved,x
        lda     pattern,x
        sta     regbank,x
        dex
        bpl     @load
        lda     #<sentinel
        ldx     #>sentinel
        jsr     pushax
.if to
        lda     text
        ldx     text+1
        jsr     pushax
.endif
        lda     codes
        ldx     codes+1
        jsr     pushax
        tsx
        stx     stack
        lda     length
        ldx     length+1
        jsr     call
        tsx
        cpx     stack
        bne     @wrong
        jsr     popax
        cmp     #<sentinel
        bne     @wrong
        cpx     #>sentinel
        bne     @wrong
        ldx     #5
@check: lda     regbank,x
        cmp     pattern,x
        bne     @wrong
        dex
        bpl     @check
        lda     #0
        beq     @restore
@wrong: lda     #1
@restore:
        ldx     #5
@back:  ldy     saved,x
        sty     regbank,x
        dex
        bpl     @back
        ldx     #0
        rts
.endmacro

        entry   _checked_call, 0
        entry   _checked_call_to, 1
call:   jmp     (decode)
