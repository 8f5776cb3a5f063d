// Laying out and writing the listing file.
#include "listing/db_listing.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <string_view>

#include "common/fd_io.hpp"
#include "encoding/offset_code.hpp"

namespace offsetdb {
namespace {

constexpr std::string_view listing_head = "VarName\tDB\t";
constexpr std::size_t codes_per_line = 100;

// Most texts are a code of a few characters: a byte loop beats a call to memcpy.
char* append(char* to, std::string_view text) noexcept {
  for (const char c : text) {
    *to++ = c;
  }
  return to;
}

}  // namespace

std::size_t format_db_listing(const TextBuffer& codes, std::size_t length,
                              ListingBytes& out) noexcept {
  length = std::min(length, max_text_length);  // the store is sized for no more
  char* end = append(out.data(), listing_head);
  for (std::size_t count = 1; count <= length; ++count) {
    end = append(end, format_code(std::bit_cast<OffsetCode>(codes[count - 1])).view());
    if (count < length) {
      *end++ = ',';
    }
    // A lone carriage return, not a line feed: the listing holds no line feed at all.
    if (count % codes_per_line == 0) {
      *end++ = '\r';
    }
  }
  return static_cast<std::size_t>(end - out.data());
}

ListingResult write_db_listing(const TextBuffer& codes, std::size_t length) noexcept {
  ListingBytes listing;
  const std::size_t size = format_db_listing(codes, length, listing);

  // O_NONBLOCK: a FIFO planted under the listing's name must fail the save, not hang the program.
  const int fd = open(listing_file_name,
                      O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0666);
  if (fd < 0) {
    return {errno};
  }
  const int write_error = write_all(fd, listing.data(), size);
  // A close can report a write that failed late, as on a full network file system.
  const int close_error = close(fd) == 0 ? 0 : errno;
  return {write_error != 0 ? write_error : close_error};
}

}  // namespace offsetdb
