# A DOS .COM program that calls the decoding routine of a unit offsetdb wrote for the 8086,
# labelled Msg, as dos_com.asm does (the same checks, the same statuses), in GNU as:
#   as --32 -o driver.o dos_com.s
#   ld -m elf_i386 -N -Ttext 0x100 --oformat binary -o DRIVER.COM driver.o unit.o
        .code16
        .arch   i8086
        .set    guard, 15
        .set    guard_byte, 0x5a
        .set    room_for, 8192

        .text
        .globl  _start
_start: cmpw    $room_for, Msg_len
        ja      too_long
        movw    $block + guard, %ax
        testb   $1, %al
        jz      even
        cld
        movw    $block, %di             # the guards, then the codes between them
        movw    Msg_len, %cx
        addw    $2 * guard + 1, %cx
        movb    $guard_byte, %al
        rep     stosb
        movw    $Msg, %si
        movw    $block + guard, %di
        movw    Msg_len, %cx
        rep     movsb

        movw    $Msg, %si
        movw    Msg_len, %cx
        std
        call    checked
        movw    $block + guard, %si
        movw    Msg_len, %cx
        cld
        call    checked

        movw    $block, %di             # the guards are whole
        movw    $guard, %cx
        movb    $guard_byte, %al
        repe    scasb
        jne     outside
        movw    $block + guard, %di
        addw    Msg_len, %di
        movw    $guard + 1, %cx
        repe    scasb
        jne     outside
        movw    $Msg, %si               # and the copy is the text
        movw    $block + guard, %di
        movw    Msg_len, %cx
        repe    cmpsb
        jne     otherwise

        movb    $0x40, %ah              # write(1, Msg, Msg_len)
        movw    $1, %bx
        movw    Msg_len, %cx
        movw    $Msg, %dx
        int     $0x21
        jc      failed
        cmpw    Msg_len, %ax
        jne     failed
        movb    status, %al
        jmp     finish
failed: movb    $1, %al
        jmp     finish
outside:
        movb    $4, %al
        jmp     finish
otherwise:
        movb    $5, %al
        jmp     finish
too_long:
        movb    $6, %al
        jmp     finish
even:   movb    $7, %al
finish: movb    $0x4c, %ah
        int     $0x21

# Calls Msg_decode with SI and CX as they are and a pattern in every other register, ES
# apart from DS; sets the status to 3 if any register or SP comes back changed.
checked:
        movw    %si, %cs:want_si
        movw    %cx, %cs:want_cx
        movw    %sp, %cs:want_sp
        movw    $0x6b6b, %ax
        movw    %ax, %es
        movw    $0x1e1e, %ax
        movw    $0x2d2d, %bx
        movw    $0x3c3c, %dx
        movw    $0x4b4b, %di
        movw    $0x5a5a, %bp
        call    Msg_decode
        cmpw    %cs:want_sp, %sp
        jne     changed
        cmpw    $0x1e1e, %ax
        jne     changed
        cmpw    $0x2d2d, %bx
        jne     changed
        cmpw    $0x3c3c, %dx
        jne     changed
        cmpw    $0x4b4b, %di
        jne     changed
        cmpw    $0x5a5a, %bp
        jne     changed
        cmpw    %cs:want_si, %si
        jne     changed
        cmpw    %cs:want_cx, %cx
        jne     changed
        movw    %es, %ax
        cmpw    $0x6b6b, %ax
        jne     changed
        movw    %ds, %ax
        movw    %cs, %bx
        cmpw    %bx, %ax
        jne     changed
        movw    %ss, %ax
        cmpw    %bx, %ax
        jne     changed
        movw    %bx, %es
        ret
changed:
        movw    %cs, %ax
        movw    %ax, %ss
        movw    %cs:want_sp, %sp
        movw    %ax, %ds
        movw    %ax, %es
        movb    $3, status
        cld
        ret

        .data
status: .byte   0
        .balign 2
want_si: .word  0
want_cx: .word  0
want_sp: .word  0

        .bss                            # which starts aligned: block + guard is odd
block:  .skip   guard + room_for + guard + 1
        .section .note.GNU-stack,"",@progbits
