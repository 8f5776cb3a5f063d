// The listing writer: offset codes as an assembler DB data definition, the label, a tab, "DB",
// a tab, then the codes separated by commas, with a carriage return after every Nth code.
// It takes the codes in pieces of any size, so a text of any length streams through it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace offsetdb {

/// The longest label: the names made from it, such as NAME_decode, stay within MASM's 247.
inline constexpr std::size_t max_label_length = 240;

/// What a listing looks like beyond its codes.
struct ListingStyle {
  std::string_view label = "VarName";  ///< At most max_label_length characters.
  std::uint32_t per_line = 100;        ///< Codes on a line, 1 to 65535.
};

/// Lays out one listing, piece by piece, into buffers of the caller's.
class ListingWriter {
 public:
  /// The most bytes that start writes.
  static constexpr std::size_t max_start_size = max_label_length + 4;

  /// The most bytes that put writes for count codes, spare bytes of its copies included.
  static constexpr std::size_t max_put_size(std::size_t count) noexcept { return 6 * count + 8; }

  /// The most bytes that finish writes.
  static constexpr std::size_t max_finish_size = 1;

  /// A writer for one listing in style, whose label must outlive it.
  explicit ListingWriter(const ListingStyle& style) noexcept : style_(style) {}

  /// Writes the label and directive at out; returns the end of what it wrote.
  char* start(char* out) const noexcept;

  /// Writes the next count codes at out; returns the end of what they took.
  char* put(const unsigned char* codes, std::size_t count, char* out) noexcept;

  /// Writes what follows the last code at out; returns the end of what it wrote.
  char* finish(char* out) const noexcept;

 private:
  ListingStyle style_;
  std::uint32_t on_line_ = 0;  // codes on the current line
  bool started_ = false;       // a code has been written
};

}  // namespace offsetdb
