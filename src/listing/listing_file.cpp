// Listings on their way to a file.
#include "listing/listing_file.hpp"

#include <algorithm>
#include <array>

#include "common/fd_io.hpp"
#include "files/replaced_file.hpp"

namespace offsetdb {
int write_listing_start(int fd, const ListingWriter& writer) noexcept {
  std::array<char, ListingWriter::max_start_size> bytes;
  const char* end = writer.start(bytes.data());
  return write_all(fd, bytes.data(), static_cast<std::size_t>(end - bytes.data()));
}

int write_listing_codes(int fd, ListingWriter& writer, const unsigned char* codes,
                        std::size_t count, std::span<char> room) noexcept {
  const std::size_t codes_per_write =
      (room.size() - ListingWriter::max_put_size(0)) / ListingWriter::max_code_size;
  for (std::size_t done = 0; done < count; done += codes_per_write) {
    const char* end =
        writer.put(codes + done, std::min(count - done, codes_per_write), room.data());
    if (const int error = write_all(fd, room.data(), static_cast<std::size_t>(end - room.data()));
        error != 0) {
      return error;
    }
  }
  return 0;
}

int write_listing_finish(int fd, const ListingWriter& writer) noexcept {
  std::array<char, ListingWriter::max_finish_size> bytes;
  const char* end = writer.finish(bytes.data());
  return write_all(fd, bytes.data(), static_cast<std::size_t>(end - bytes.data()));
}

ListingResult write_listing_file(const TextBuffer& codes, std::size_t length, const char* target,
                                 const ListingStyle& style) noexcept {
  length = std::min(length, max_text_length);  // a text is never longer
  ReplacedFile file;
  ListingWriter writer(style);
  int error = file.open(target);
  if (error == 0) {
    error = write_listing_start(file.fd(), writer);
  }
  if (error == 0) {
    ListingRoom<256> room;  // a few pages of stack: a dialogue's text is short
    error = write_listing_codes(file.fd(), writer, codes.data(), length, room);
  }
  if (error == 0) {
    error = write_listing_finish(file.fd(), writer);
  }
  return {error != 0 ? error : file.commit()};
}

}  // namespace offsetdb
