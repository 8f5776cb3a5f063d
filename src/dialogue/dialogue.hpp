// The dialogue: banner and prompt, text, count, codes, save offer, closing pauses.
#pragma once

#include "common/console.hpp"
#include "dialogue/save_offer.hpp"

namespace offsetdb {

/// Runs the dialogue on the given console, saving as settings say; returns the exit status,
/// always 0.
int run_dialogue(ConsoleInput& input, ConsoleOutput& output,
                 const SaveSettings& settings = {}) noexcept;

/// Runs the dialogue on the process's standard input and output; returns the exit status, 0.
int run_dialogue(const SaveSettings& settings = {}) noexcept;

}  // namespace offsetdb
