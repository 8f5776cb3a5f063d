/* checked_call(routine, first, second, third), called from System V code, calls the Microsoft
   x64 routine(first, second, third) with a known value in every register that convention tells
   a routine to keep (rbx, rbp, rdi, rsi, r12-r15, xmm6-xmm15), and returns 0 when they and the
   stack pointer come back unchanged, 1 when any changed. A routine of two arguments
   (NAME_decode) is called so too: it never looks at the third. Built for Windows too (MinGW-w64),
   whose objects have no symbol types or sizes and no stack note. */
#include "x86_64_patterns.inc"
        .macro  each_general, what
        .set    pattern, 0x0101010101010101
        .irp    reg, rbx, rbp, rdi, rsi, r12, r13, r14, r15
        \what   \reg
        .set    pattern, pattern + 0x0101010101010101
        .endr
        .endm
        .macro  each_vector, what
        .set    pattern, 0x1111111111111111
        .irp    reg, xmm6, xmm7, xmm8, xmm9, xmm10, xmm11, xmm12, xmm13, xmm14, xmm15
        \what   \reg
        .set    pattern, pattern + 0x0101010101010101
        .endr
        .endm
        .macro  load_vector, reg
        movabsq $pattern, %rcx
        movq    %rcx, %\reg
        punpcklqdq %\reg, %\reg         /* both halves */
        .endm
        .macro  compare_vector, reg
        movabsq $pattern, %rcx
        movq    %rcx, %xmm0
        punpcklqdq %xmm0, %xmm0
        pcmpeqb %\reg, %xmm0
        pmovmskb %xmm0, %ecx
        cmpl    $0xffff, %ecx
        setne   %cl
        orb     %cl, %al
        .endm

        .text
        .globl  checked_call
#ifdef __ELF__
        .type   checked_call, @function
#endif
checked_call:
        save_callers_registers
        subq    $56, %rsp               /* 32 bytes of home space, the stack 16-aligned */
        movq    %rsp, 40(%rsp)          /* the stack pointer the routine must return with */
        movq    %rdi, %rax
        movq    %rsi, 48(%rsp)
        movq    %rdx, 32(%rsp)
        movq    %rcx, %r8               /* before the patterns, which rcx carries */
        each_vector load_vector
        each_general load
        movq    48(%rsp), %rcx
        movq    32(%rsp), %rdx
        call    *%rax
        xorl    %eax, %eax
        cmpq    40(%rsp), %rsp
        setne   %al
        each_general compare
        each_vector compare_vector
        addq    $56, %rsp
        restore_callers_registers
        ret
#ifdef __ELF__
        .size   checked_call, .-checked_call
        .section .note.GNU-stack,"",@progbits
#endif
