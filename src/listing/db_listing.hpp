// The listing file of a text the dialogue holds: its codes laid out whole in a fixed store and
// written over the file in one replacement.
#pragma once

#include <array>
#include <cstddef>

#include "common/types.hpp"
#include "listing/listing_writer.hpp"

namespace offsetdb {

/// The listing's file name when no other is given, in the current working directory.
inline constexpr char listing_file_name[] = "Wenlowe.txt";

/// Room for the largest listing of a text the dialogue holds, spare copy bytes included.
inline constexpr std::size_t max_listing_size = ListingWriter::max_start_size +
                                                ListingWriter::max_put_size(max_text_length) +
                                                ListingWriter::max_finish_size;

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
                              const ListingStyle& style, ListingBytes& out) noexcept;

/// Writes the listing of the first length codes to the file target, replacing its content.
[[nodiscard]] ListingResult write_db_listing(const TextBuffer& codes, std::size_t length,
                                             const char* target,
                                             const ListingStyle& style) noexcept;

}  // namespace offsetdb
