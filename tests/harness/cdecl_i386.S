/* checked_call(routine, first, second, third) calls the cdecl routine(first, second, third)
   with a known value in every register cdecl tells a routine to keep (ebx, esi, edi, ebp), and
   returns 0 when they and the stack pointer come back unchanged, 1 when any changed. A routine
   of two arguments (NAME_decode) is called so too: it never looks at the third. */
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
        subl    $28, %esp
        movl    %esp, 12(%esp)          /* the stack pointer the routine must return with */
        movl    48(%esp), %eax          /* routine */
        .irp    at, 0, 4, 8             /* its arguments */
        movl    52+\at(%esp), %ecx
        movl    %ecx, \at(%esp)
        .endr
        each    load
        call    *%eax
        xorl    %eax, %eax
        cmpl    12(%esp), %esp
        setne   %al
        each    compare
        addl    $28, %esp
        .irp    reg, ebp, edi, esi, ebx
        popl    %\reg
        .endr
        ret
        .size   checked_call, .-checked_call
        .section .note.GNU-stack,"",@progbits
