// A mark for the constants a dialogue and its save never read.
#pragma once

// On ELF systems the program's layout (src/cli/layout.ld) keeps their section in a segment of
// its own, which such a run then never maps; elsewhere they stay among the other constants.
#if defined(__ELF__)
#define OFFSETDB_RARE [[gnu::section(".rodata.offsetdb_rare")]]
#else
#define OFFSETDB_RARE
#endif
