/* Calls a decoding routine with a known value in every register avr-gcc tells a routine to
   keep (r2-r17, r28, r29), and returns 0 when they and the stack pointer come back unchanged
   and r1 zero, 1 when any did not:
     unsigned char checked_call(routine *decode, signed char *codes, size_t length) calls
     decode(codes, length);
     unsigned char checked_call_to(routine *decode_to, char *text, const signed char *codes,
     size_t length) calls decode_to(text, codes, length).
   Its own registers are kept in .bss: the harness has no .data, so that only the unit asks
   avr-libc to copy .data to RAM. */
        .macro  each, what
        .irp    reg, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 28, 29
        \what   \reg
        .endr
        .endm
        .macro  save, reg
        sts     saved + \reg, r\reg
        .endm
        .macro  restore, reg
        lds     r\reg, saved + \reg
        .endm
        .macro  load, reg
        ldi     r30, 0x40 + \reg
        mov     r\reg, r30
        .endm
        .macro  compare, reg
        ldi     r30, 0x40 + \reg
        cpse    r\reg, r30
        ldi     r18, 1
        .endm

        .section .bss
saved:  .skip   30
stack:  .skip   2

        /* An entry for a routine of ARGS arguments: they come after its address, which goes
           to Z, and each moves one place forward. */
        .macro  entry, name, args
        .globl  \name
        .type   \name, @function
\name:
        each    save
        each    load
        mov     r30, r24                /* Z: the routine */
        mov     r31, r25
        mov     r24, r22                /* the codes, or the text */
        mov     r25, r23
        mov     r22, r20                /* the length, or the codes */
        mov     r23, r21
        .if     \args == 3
        mov     r20, r18                /* the length */
        mov     r21, r19
        .endif
        in      r18, 0x3d               /* SPL */
        in      r19, 0x3e               /* SPH */
        sts     stack, r18
        sts     stack + 1, r19
        icall
        ldi     r18, 0
        in      r30, 0x3d
        lds     r31, stack
        cpse    r30, r31
        ldi     r18, 1
        in      r30, 0x3e
        lds     r31, stack + 1
        cpse    r30, r31
        ldi     r18, 1
        ldi     r30, 0
        cpse    r1, r30
        ldi     r18, 1
        each    compare
        lds     r30, stack              /* the harness's own frame, whatever came back */
        out     0x3d, r30
        lds     r30, stack + 1
        out     0x3e, r30
        clr     r1
        each    restore
        mov     r24, r18
        ret
        .size   \name, .-\name
        .endm

        .text
        entry   checked_call, 2
        entry   checked_call_to, 3
