// Listings on their way to a file.
#include "listing/listing_file.hpp"

#include <algorithm>
#include <array>

#include "common/fd_io.hpp"
#include "files/replaced_file.hpp"

namespace offsetdb {
namespace {

// Writes what was laid out in room, up to end.
int write_laid_out(int fd, const char* room, const char* end) noexcept {
  return write_all(fd, room, static_cast<std::size_t>(end - room));
}

}  // namespace

int write_listing_start(int fd, const ListingWriter& writer) noexcept {
  std::array<char, ListingWriter::max_start_size> bytes;
  return write_laid_out(fd, bytes.data(), writer.start(bytes.data()));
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
  return write_laid_out(fd, bytes.data(), writer.finish(bytes.data()));
}

ListingResult write_listing_file(const TextBuffer& codes, std::size_t length, const char* target,
                                 const ListingStyle& style) noexcept {
  length = std::min(length, max_text_length);  // a text is never longer
  // One object, the file below the bytes: the file's names then lie beside the frames of the
  // calls that open and commit it, its fields and the bytes' written start beside the caller's
  // frame, and the rooms between that a save leaves unwritten in pages never touched.
  struct Save {
    ReplacedFile file;
    // The listing's start, its codes a few hundred at a time (a dialogue's text is short) and
    // its finish, each laid out here in turn.
    std::array<char, std::max({ListingWriter::max_start_size, sizeof(ListingRoom<256>),
                               ListingWriter::max_finish_size})>
        bytes;
  } save;
  ListingWriter writer(style);
  int error = save.file.open(target);
  if (error == 0) {
    error = write_laid_out(save.file.fd(), save.bytes.data(), writer.start(save.bytes.data()));
  }
  if (error == 0) {
    error = write_listing_codes(save.file.fd(), writer, codes.data(), length,
                                std::span(save.bytes).first(sizeof(ListingRoom<256>)));
  }
  if (error == 0) {
    error = write_laid_out(save.file.fd(), save.bytes.data(), writer.finish(save.bytes.data()));
  }
  return {error != 0 ? error : save.file.commit()};
}

}  // namespace offsetdb
