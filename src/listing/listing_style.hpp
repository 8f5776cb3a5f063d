// What a listing looks like beyond its codes: its label, its lines, its syntax and whether it is
// a decoder unit, for which processor.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "targets/target_types.hpp"

namespace offsetdb {

/// The longest label: the names made from it, such as NAME_decode, stay within MASM's 247.
inline constexpr std::size_t max_label_length = 240;

/// What a listing looks like beyond its codes.
struct ListingStyle {
  std::string_view label = "VarName";  ///< At most max_label_length characters.
  std::uint32_t per_line = 100;        ///< Codes on a line, 1 to 65535.
  Syntax syntax = Syntax::masm;
  bool decoder = false;   ///< A unit with NAME_len and the routine NAME_decode around the data.
  Cpu cpu = Cpu::x86_64;  ///< Whose routine a decoder unit holds; supports(cpu, syntax).
};

}  // namespace offsetdb
