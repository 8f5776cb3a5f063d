// The listing file: the offset codes as an assembler DB data definition labelled VarName, with a
// carriage return after every 100th code.
#pragma once

#include <array>
#include <cstddef>
#include <span>

#include "common/types.hpp"

namespace offsetdb {

/// The listing's file name, in the current working directory.
inline constexpr char listing_file_name[] = "Wenlowe.txt";

/// The largest listing: label and tabs, max_text_length codes of up to 4 characters, the commas
/// between them and a carriage return after every 100th.
inline constexpr std::size_t max_listing_size =
    11 + 4 * max_text_length + (max_text_length - 1) + max_text_length / 100;

/// Storage for one listing.
using ListingBytes = std::array<char, max_listing_size>;

/// How a listing write went.
struct ListingResult {
  int error = 0;  ///< The errno of the step that failed, or 0 when the file was written.

  /// True when the file was created, written in full and closed.
  explicit operator bool() const noexcept { return error == 0; }
};

/// Lays out the listing of the first length codes in codes; returns the bytes it used in out.
std::size_t format_db_listing(const TextBuffer& codes, std::size_t length,
                              ListingBytes& out) noexcept;

/// Writes the listing of the first length codes to the listing file, replacing its content.
[[nodiscard]] ListingResult write_db_listing(const TextBuffer& codes, std::size_t length) noexcept;

}  // namespace offsetdb
