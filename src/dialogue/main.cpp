// offsetdb: turns a text ending in "@" into offset codes and saves them as an assembler DB
// listing.
#include "dialogue/dialogue.hpp"

int main() {
  return offsetdb::run_dialogue();
}
