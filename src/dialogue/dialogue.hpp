// The whole run of the program: banner and prompt, text, count, codes, save offer, closing
// pauses.
#pragma once

#include "common/console.hpp"

namespace offsetdb {

/// Runs the dialogue on the given console; returns the exit status, always 0.
int run_dialogue(ConsoleInput& input, ConsoleOutput& output) noexcept;

/// Runs the dialogue on the process's standard input and output; returns the exit status, 0.
int run_dialogue() noexcept;

}  // namespace offsetdb
