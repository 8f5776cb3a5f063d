// Listings on their way to a file: laid out a few thousand bytes at a time and written to a
// descriptor, so that a listing of any length passes through the same small buffers. The
// dialogue's save and the command line's encoding both write this way.
#pragma once

#include <array>
#include <cstddef>
#include <span>

#include "common/types.hpp"
#include "listing/listing_writer.hpp"

namespace offsetdb {

/// Writes what comes before the codes to fd; returns 0 or the errno of the write that failed.
[[nodiscard]] int write_listing_start(int fd, const ListingWriter& writer) noexcept;

/// Room for laying out the given number of codes at a time.
template <std::size_t codes>
using ListingRoom = std::array<char, ListingWriter::max_put_size(codes)>;

/// Writes the next count codes to fd, laid out in room a part at a time; returns 0 or the errno
/// of the write that failed.
[[nodiscard]] int write_listing_codes(int fd, ListingWriter& writer, const unsigned char* codes,
                                      std::size_t count, std::span<char> room) noexcept;

/// Writes what follows the last code to fd; returns 0 or the errno of the write that failed.
[[nodiscard]] int write_listing_finish(int fd, const ListingWriter& writer) noexcept;

/// How a listing file write went.
struct ListingResult {
  int error = 0;  ///< The errno of the step that failed, or 0 when the file was written.

  /// True when the file was created, written in full and closed.
  explicit operator bool() const noexcept { return error == 0; }
};

/// Replaces the file target with the listing of the first length codes in codes.
[[nodiscard]] ListingResult write_listing_file(const TextBuffer& codes, std::size_t length,
                                               const char* target,
                                               const ListingStyle& style) noexcept;

}  // namespace offsetdb
