// What a listing looks like beyond its codes: its label, its lines, its syntax and whether it is
// a decoder unit, for which processor.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "targets/targets.hpp"

namespace offsetdb {

/// What a listing looks like beyond its codes.
struct ListingStyle {
  std::string_view label = "VarName";  ///< At most max_label_length characters.
  std::uint32_t per_line = 100;        ///< Codes on a line, 1 to 65535.
  Syntax syntax = default_syntax;
  bool decoder = false;   ///< A unit with NAME_len and the routine NAME_decode around the data.
  Cpu cpu = default_cpu;  ///< Whose routine a decoder unit holds; supports(cpu, syntax).
};

}  // namespace offsetdb
