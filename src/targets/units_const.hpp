// The pieces the units with read-only codes share: the C unit, which serves every processor but
// the AVR, and the GNU as units' head, data and routine frame.
#pragma once

#include "targets/units.hpp"

namespace offsetdb::units {

// A unit with read-only codes has NAME_decode_to(text, codes, length) in place of NAME_decode:
// codes no one may write cannot be decoded where they lie, and a writable copy decodes onto
// itself with NAME_decode_to(copy, copy, length). Each routine reads a code before it writes
// that byte of the text, which is what makes text == codes work.

// The C unit: C89 in its loop too, since cc65 is. A const at namespace scope has internal
// linkage in C++: the codes are declared extern first, as the length is. The data's head is the
// C layout's with "const " first.
inline constexpr const char* c_const_head =
    "/* {L}: the codes of a text, in read-only memory, {L}_len: their number, and {L}_decode_to,\n"
    "   which writes the text they hold into a buffer of the caller's. */\n"
    "#include <stddef.h>\n";
inline constexpr const char* c_const_open =
    "\n"
    "#ifdef __cplusplus\n"
    "extern \"C\" {\n"
    "#endif\n"
    "\n";
inline constexpr const char* c_const_length =
    "extern const size_t {L}_len;\n"
    "const size_t {L}_len = {N};\n"
    "\n"
    "/* Writes each code plus its offset, modulo 256, to text, which may be the codes themselves\n"
    "   in writable memory. */\n"
    "void {L}_decode_to(char *text, const signed char *codes, size_t length);\n"
    "void {L}_decode_to(char *text, const signed char *codes, size_t length) {\n"
    "  size_t i;\n"
    "  for (i = 0; i < length; ++i) {\n";
inline constexpr const char* c_const_close =
    "  }\n"
    "}\n"
    "\n"
    "#ifdef __cplusplus\n"
    "}\n"
    "#endif\n";
inline constexpr Unit c_const_unit = {
    Syntax::c,
    {c_const_head, c_const_open, "extern const signed char {L}[];\n"},
    {c_const_length,
     "    text[i] = (char)(unsigned char)((unsigned char)codes[i] + (unsigned char)i);\n",
     c_const_close},
    ""};

// The GNU as units' first line, which names the label only after other words, as the in-place
// units' does: a .S file goes through the C preprocessor, which takes "# if..." for a directive.
// The codes lie in .rodata; the length's piece (gas_length_64, gas_length_32) names .rodata
// again, which is harmless and lets one piece serve both kinds of unit.
inline constexpr const char* gas_const_head =
    "# The codes of a text in {L}, read-only, their number in {L}_len, and {L}_decode_to, which\n";
inline constexpr const char* gas_const_data =
    "        .section .rodata\n"
    "        .globl  {L}\n";
inline constexpr const char* gas_routine_to_start =
    "        .globl  {L}_decode_to\n"
    "        .type   {L}_decode_to, %function\n"
    "{L}_decode_to:\n";
inline constexpr const char* gas_routine_to_end =
    "        .size   {L}_decode_to, .-{L}_decode_to\n"
    "        .section .note.GNU-stack,\"\",%progbits\n";

}  // namespace offsetdb::units
