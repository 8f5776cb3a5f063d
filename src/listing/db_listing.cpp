// The listing file of a text the dialogue holds.
#include "listing/db_listing.hpp"

#include <algorithm>

#include "files/replaced_file.hpp"

namespace offsetdb {

std::size_t format_db_listing(const TextBuffer& codes, std::size_t length,
                              const ListingStyle& style, ListingBytes& out) noexcept {
  length = std::min(length, max_text_length);  // the store is sized for no more
  ListingWriter writer(style);
  char* end = writer.start(out.data());
  end = writer.put(codes.data(), length, end);
  end = writer.finish(end);
  return static_cast<std::size_t>(end - out.data());
}

ListingResult write_db_listing(const TextBuffer& codes, std::size_t length, const char* target,
                               const ListingStyle& style) noexcept {
  ListingBytes listing;
  const std::size_t size = format_db_listing(codes, length, style, listing);
  return {replace_file(target, listing.data(), size)};
}

}  // namespace offsetdb
