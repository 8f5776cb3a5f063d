/* The program's layout on ELF systems: what a dialogue and its save never run or read (the
   batch modes, the reader, the diagnostics and the targets' messages) is kept in segments of
   its own, a page of nothing between them and the rest. The kernel maps up to 64 KiB around
   each page a program reads, but never past the end of its segment: a run then counts only the
   segments it reads, not the rare code and constants laid between what it uses.
   A comdat section (an inline function's code, a template's table) stays where it is, since
   any room may use the copy the linker keeps; so do the cold parts of a file not named here,
   which an error on a dialogue's path runs, and a rare file's small numeric constants, which
   the batch modes' loops read: a few bytes read there would map a whole segment's pages. The
   files are named by the objects CMake makes. */
SECTIONS
{
  . = ALIGN(CONSTANT(MAXPAGESIZE)) + CONSTANT(MAXPAGESIZE);
  .text.offsetdb_rare :
  {
    *batch.cpp.o(.text .text.unlikely .text.startup)
    *diagnostics.cpp.o(.text .text.unlikely .text.startup)
    *listing_reader.cpp.o(.text .text.unlikely .text.startup)
    *assembler_grammar.cpp.o(.text .text.unlikely .text.startup)
    *assembler_program.cpp.o(.text .text.unlikely .text.startup)
    *assembler_values.cpp.o(.text .text.unlikely .text.startup)
    *c_grammar.cpp.o(.text .text.unlikely .text.startup)
    *grammar_detector.cpp.o(.text .text.unlikely .text.startup)
    *value_blocks.cpp.o(.text .text.unlikely .text.startup)
    *value_blocks_avx2.cpp.o(.text .text.unlikely .text.startup)
    *targets.cpp.o(.text .text.unlikely .text.startup)
  }
  . = ALIGN(CONSTANT(MAXPAGESIZE)) + CONSTANT(MAXPAGESIZE);
}
INSERT BEFORE .init;

SECTIONS
{
  . = ALIGN(CONSTANT(MAXPAGESIZE)) + CONSTANT(MAXPAGESIZE);
  .rodata.offsetdb_rare :
  {
    *batch.cpp.o(.rodata .rodata.str* .rodata._ZN8offsetdb*)
    *diagnostics.cpp.o(.rodata .rodata.str* .rodata._ZN8offsetdb*)
    *listing_reader.cpp.o(.rodata .rodata.str* .rodata._ZN8offsetdb*)
    *assembler_grammar.cpp.o(.rodata .rodata.str* .rodata._ZN8offsetdb*)
    *assembler_program.cpp.o(.rodata .rodata.str* .rodata._ZN8offsetdb*)
    *assembler_values.cpp.o(.rodata .rodata.str* .rodata._ZN8offsetdb*)
    *c_grammar.cpp.o(.rodata .rodata.str* .rodata._ZN8offsetdb*)
    *grammar_detector.cpp.o(.rodata .rodata.str* .rodata._ZN8offsetdb*)
    *value_blocks.cpp.o(.rodata .rodata.str* .rodata._ZN8offsetdb*)
    *value_blocks_avx2.cpp.o(.rodata .rodata.str* .rodata._ZN8offsetdb*)
    *targets.cpp.o(.rodata .rodata.str* .rodata._ZN8offsetdb*)
    *(.rodata._ZN8offsetdb15target_messages* .rodata.offsetdb_rare)
  }
  . = ALIGN(CONSTANT(MAXPAGESIZE)) + CONSTANT(MAXPAGESIZE);
}
INSERT AFTER .fini;
