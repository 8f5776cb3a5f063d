// The listing writer: offset codes as a data definition that an assembler or a C compiler reads,
// in the syntax of the caller's choice, with a line break after every Nth code; on request with
// a routine that turns the codes back into the text, as a unit that assembles and links on its
// own. It takes the codes in pieces of any size, so a text of any length streams through it.
//
// The default, MASM's, is the label, a tab, "DB", a tab, then the codes separated by commas,
// with a lone carriage return after the comma that follows every Nth code.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "encoding/offset_code.hpp"
#include "listing/listing_style.hpp"
#include "targets/targets.hpp"

namespace offsetdb {

/// The most bytes one code takes in any layout: the longer of its separator and its line break,
/// then "-128".
constexpr std::size_t longest_code_size() noexcept {
  std::size_t longest = 0;
  for (const SyntaxRow& row : syntax_rows) {
    longest =
        std::max({longest, row.layout.separator.size() + 4, row.layout.line_break.size() + 4});
  }
  return longest;
}

/// Lays out one listing, piece by piece, into buffers of the caller's.
class ListingWriter {
 public:
  /// The most bytes that start writes.
  static constexpr std::size_t max_start_size = 4096;

  /// The most bytes one code takes: GNU as's "\n\t.byte -128" at one code a line.
  static constexpr std::size_t max_code_size = longest_code_size();

  /// The most bytes that put writes for count codes, spare bytes of its copies included.
  static constexpr std::size_t max_put_size(std::size_t count) noexcept {
    return max_head_size + max_code_size * count + 8;
  }

  /// The most bytes that finish writes.
  static constexpr std::size_t max_finish_size = 8192;

  /// A writer for one listing in style, whose label must outlive it.
  explicit ListingWriter(const ListingStyle& style) noexcept;

  /// Writes what comes before the codes at out; returns the end of what it wrote.
  char* start(char* out) const noexcept;

  /// Writes the next count codes at out; returns the end of what they took.
  char* put(const unsigned char* codes, std::size_t count, char* out) noexcept;

  /// Writes what follows the last code at out; returns the end of what it wrote.
  char* finish(char* out) const noexcept;

 private:
  static constexpr std::size_t max_head_size = 512;

  // Writes what makes the data read-only, if it is to be, then the data's first text, head.
  char* data_start(std::string_view head, char* out) const noexcept;

  ListingStyle style_;
  Layout layout_;                  // made from packed texts: a table of layouts would be relocated
  const PackedForms* first_;       // the forms of a code that begins a line
  const PackedForms* next_;        // the forms of a code that follows another on its line
  std::string_view decoration_;    // what the data's label begins with, before style_.label
  std::string_view const_prefix_;  // before the data's first text: C's "const ", or nothing
  std::uint64_t count_ = 0;        // codes written
  std::uint32_t on_line_ = 0;      // codes on the current line
};

}  // namespace offsetdb
