// What a listing looks like beyond its codes: its label, its lines, its syntax, whether it is a
// decoder unit, for which processor, and whether its codes lie in read-only memory.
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
  /// Codes in read-only memory: a C listing's const array, or a decoder unit whose routine
  /// NAME_decode_to decodes them into the caller's buffer; supports_constant(cpu, syntax).
  bool constant = false;
};

/// What the listing holds around its codes.
constexpr UnitKind unit_kind(const ListingStyle& style) noexcept {
  return !style.decoder   ? UnitKind::plain
         : style.constant ? UnitKind::to_buffer
                          : UnitKind::in_place;
}

}  // namespace offsetdb
