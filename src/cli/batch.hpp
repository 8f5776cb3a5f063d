// The batch modes: the listing of a whole file, and the bytes a listing stands for. Both stream
// through fixed buffers, so an input of any length runs in the same memory.
#pragma once

#include "cli/options.hpp"

namespace offsetdb {

/// Writes the listing of every byte of options.input; returns the exit status, 0 or 1.
int run_encode(const Options& options) noexcept;

/// Writes the bytes the listing in options.input stands for; returns the exit status, 0 or 1.
int run_decode(const Options& options) noexcept;

}  // namespace offsetdb
