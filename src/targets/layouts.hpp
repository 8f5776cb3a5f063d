// The layouts that several syntaxes' rows share: GNU as's lines of .byte and their kin.
#pragma once

#include "targets/target_types.hpp"

namespace offsetdb {

/// The label on a line of its own, the codes on lines of .byte indented by a tab: GNU as's
/// layout, which SPIM and ca65 take too.
inline constexpr Layout byte_lines = {.head = "{L}:\n\t.byte ",
                                      .empty = "{L}:\n",
                                      .separator = ",",
                                      .line_break = "\n\t.byte ",
                                      .tail = "\n",
                                      .full_tail = "\n"};
/// The same with codes from 0 to 255, for ca65, which refuses a negative .byte.
inline constexpr Layout unsigned_byte_lines = [] {
  Layout layout = byte_lines;
  layout.unsigned_codes = true;
  return layout;
}();
/// The same in lines of .db, for sdas.
inline constexpr Layout db_lines = [] {
  Layout layout = byte_lines;
  layout.head = "{L}:\n\t.db ";
  layout.line_break = "\n\t.db ";
  return layout;
}();

}  // namespace offsetdb
