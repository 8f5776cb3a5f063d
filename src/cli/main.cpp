// offsetdb: turns a text into offset codes and writes them as an assembler DB listing, in a
// dialogue or from the command line; and reads such a listing back.
#include "cli/command_line.hpp"

int main(int argc, char* argv[]) {
  return offsetdb::run_command_line(argc, argv);
}
