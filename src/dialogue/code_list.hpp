// The on-screen code list: the dialogue's codes as signed decimals, separated by ", ".
#pragma once

#include <cstddef>

#include "common/console.hpp"
#include "common/types.hpp"

namespace offsetdb {

/// Writes the first length codes of codes, separated by ", ".
void write_code_list(ConsoleOutput& output, const TextBuffer& codes, std::size_t length) noexcept;

}  // namespace offsetdb
