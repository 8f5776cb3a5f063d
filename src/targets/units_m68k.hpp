// The 68000's decoder units, beside the other processors' in units.hpp, whose pieces they share.
#pragma once

#include "targets/units.hpp"

namespace offsetdb::units {

// The 68000 (m68k System V, as m68k-linux-gnu-gcc uses it): arguments on the stack, the first
// at 4(%sp), the caller pops; d0-d1/a0-a1 scratch. 68000 instructions only and no .arch, .cpu
// or .chip, which would override -m68000, so that the routine runs on any of the family. The
// comments are "|", m68k's comment anywhere on a line: "#" is one only first on a line, and
// there the C preprocessor of a .S reads it as a directive when a word such as "if" or
// "define" follows, as a label may. The 68000 faults on a word or long access at an odd
// address, and the codes may lie at one: the routine touches them a byte at a time. dbra counts
// down the low word of its register; the high word, swapped in, counts the rounds of 65,536
// beyond the first.
inline constexpr Unit m68k_units[] = {
    {Syntax::gas,
     {"| The codes of a text in {L}, their number in {L}_len, and {L}_decode, which turns them\n"
      "| back into the text in place. System V m68k calling convention, 68000 instructions only.\n",
      gas_data},
     {gas_length_32,
      "| {L}_decode(codes, length), on the stack, adds to each byte its offset, modulo 256.\n"
      "        .balign 2\n",
      gas_routine_start,
      "        move.l  4(%sp), %a0\n"
      "        move.l  8(%sp), %d1\n"
      "        beq.s   .L{L}_done\n"
      "        moveq   #0, %d0                 | the offset\n"
      "        subq.l  #1, %d1\n"
      ".L{L}_next:\n"
      "        add.b   %d0, (%a0)+\n"
      "        addq.b  #1, %d0\n"
      "        dbra    %d1, .L{L}_next\n"
      "        swap    %d1\n"
      "        dbra    %d1, .L{L}_round\n"
      ".L{L}_done:\n"
      "        rts\n"
      ".L{L}_round:\n"
      "        swap    %d1\n"
      "        bra.s   .L{L}_next\n",
      gas_routine_end},
     ""},
    c_unit,
};

}  // namespace offsetdb::units
