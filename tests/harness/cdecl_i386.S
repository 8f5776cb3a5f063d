/* checked_call(routine, codes, length) calls the cdecl routine(codes, length) with a known
   value in every register cdecl tells a routine to keep (ebx, esi, edi, ebp), and returns 0
   when they and the stack pointer come back unchanged, 1 when any changed. */
        .macro  each, what
        .set    pattern, 0x01010101
        .irp    reg, ebx, esi, edi, ebp
        \what   \reg
        .set    pattern, pattern + 0x01010101
        .endr
        .endm
        .macro  load, reg
        movl    $pattern, %\reg
        .endm
        .macro  compare, reg
        cmpl    $pattern, %\reg
        setne   %cl
        orb     %cl, %al
        .endm

        .text
        .globl  checked_call
        .type   checked_call, @function
checked_call:
        .irp    reg, ebx, esi, edi, ebp
        pushl   %\reg
        .endr
        /* 4 saved registers and the return address: 20 bytes above esp, and a 16-aligned call */
        subl    $12, %esp
        movl    %esp, 8(%esp)           /* the stack pointer the routine must return with */
        movl    32(%esp), %eax          /* routine */
        movl    36(%esp), %ecx
        movl    %ecx, (%esp)            /* codes */
        movl    40(%esp), %ecx
        movl    %ecx, 4(%esp)           /* length */
        each    load
        call    *%eax
        xorl    %eax, %eax
        cmpl    8(%esp), %esp
        setne   %al
        each    compare
        addl    $12, %esp
        .irp    reg, ebp, edi, esi, ebx
        popl    %\reg
        .endr
        ret
        .size   checked_call, .-checked_call
        .section .note.GNU-stack,"",@progbits
