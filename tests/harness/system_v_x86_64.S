/* checked_call(routine, first, second, third) calls routine(first, second, third) with a known
   value in every register System V x86-64 tells a routine to keep (rbx, rbp, r12-r15), and
   returns 0 when they and the stack pointer come back unchanged, 1 when any changed. A routine
   of two arguments (NAME_decode) is called so too: it never looks at the third. */
#include "x86_64_patterns.inc"
        .macro  each, what
        .set    pattern, 0x0101010101010101
        .irp    reg, rbx, rbp, r12, r13, r14, r15
        \what   \reg
        .set    pattern, pattern + 0x0101010101010101
        .endr
        .endm

        .text
        .globl  checked_call
        .type   checked_call, @function
checked_call:
        save_callers_registers
        subq    $24, %rsp               /* the stack 16-aligned at the call */
        movq    %rsp, 8(%rsp)           /* the stack pointer the routine must return with */
        movq    %rdi, %rax
        movq    %rsi, %rdi
        movq    %rdx, %rsi
        movq    %rcx, %rdx
        each    load
        call    *%rax
        xorl    %eax, %eax
        cmpq    8(%rsp), %rsp
        setne   %al
        each    compare
        addq    $24, %rsp
        restore_callers_registers
        ret
        .size   checked_call, .-checked_call
        .section .note.GNU-stack,"",@progbits
