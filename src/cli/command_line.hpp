// The command line's front end: the mode its options choose, run to its exit status.
#pragma once

namespace offsetdb {

/// Runs the program as its command line asks; returns the exit status.
int run_command_line(int argc, char* argv[]) noexcept;

}  // namespace offsetdb
