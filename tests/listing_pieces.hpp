// Listings made piece by piece, as the program's batch modes make them, for the writer's and
// the reader's tests.
#pragma once

#include <algorithm>
#include <string>
#include <string_view>

#include "listing/listing_writer.hpp"

namespace offsetdb {

inline std::string repeat(std::string_view piece, std::size_t times) {
  std::string out;
  for (std::size_t i = 0; i < times; ++i) {
    out += piece;
  }
  return out;
}

// The listing written in pieces of the given size.
inline std::string stream_listing(const std::string& codes, const ListingStyle& style,
                                  std::size_t piece) {
  ListingWriter writer(style);
  std::string listing(ListingWriter::max_start_size, '\0');
  listing.resize(static_cast<std::size_t>(writer.start(listing.data()) - listing.data()));
  for (std::size_t at = 0; at < codes.size(); at += piece) {
    const std::size_t count = std::min(piece, codes.size() - at);
    std::string out(ListingWriter::max_put_size(count), '\0');
    char* end =
        writer.put(reinterpret_cast<const unsigned char*>(codes.data() + at), count, out.data());
    listing.append(out.data(), end);
  }
  char closing[ListingWriter::max_finish_size];
  char* closing_end = writer.finish(closing);
  listing.append(closing, closing_end);
  return listing;
}

}  // namespace offsetdb
