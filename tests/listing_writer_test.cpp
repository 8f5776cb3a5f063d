// The listing writer: the layout of every syntax, the line breaks, the longest listings and
// codes in pieces of any size.
#include "listing/listing_writer.hpp"

#include <bit>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "listing_pieces.hpp"
#include "session.hpp"
#include "test_files.hpp"

namespace offsetdb {
namespace {

using testing::random_bytes;

// Checks the text that stream_listing writes for a run of signed 8-bit codes: label, DB directive,
// commas and carriage returns. The layout tests fill a TextBuffer with buffer_of and pass it
// through listing_of, which hands the text over in a single piece. The piece test calls
// stream_listing directly so that it can choose the piece size. Expected listings are spelled out
// or built with repeat, apart from one random text, whose listing from a single piece is the
// reference for the other sizes.
TextBuffer buffer_of(const std::vector<int>& codes) {
  TextBuffer buffer{};
  for (std::size_t i = 0; i < codes.size(); ++i) {
    buffer[i] = std::bit_cast<unsigned char>(static_cast<OffsetCode>(codes[i]));
  }
  return buffer;
}

// A piece size of length + 1 exceeds the text, so the text goes over in one piece, and an empty
// text still has a piece size above zero.
std::string listing_of(const TextBuffer& codes, std::size_t length,
                       const ListingStyle& style = {}) {
  return stream_listing(
      std::string(codes.begin(), codes.begin() + static_cast<std::ptrdiff_t>(length)), style,
      length + 1);
}

TEST(listing_test, listing_is_label_directive_and_comma_separated_codes) {
  struct Case {
    std::vector<int> codes;
    std::string_view listing;
  };
  const Case cases[] = {
      {{72, 100, 106, 105, 107}, "VarName\tDB\t72,100,106,105,107"},
      {{97, 97, 97}, "VarName\tDB\t97,97,97"},
      {{}, "VarName\tDB\t"},
      {{0, -128, 127, -1, 0}, "VarName\tDB\t0,-128,127,-1,0"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(listing_of(buffer_of(c.codes), c.codes.size()), c.listing);
  }
}

// A carriage return follows every 100th code, after its comma when more codes follow.
TEST(listing_test, carriage_return_after_every_hundredth_code) {
  const std::string line = repeat("-7,", 99) + "-7,\r";  // 100 codes with more to come
  struct Case {
    std::size_t count;
    std::string codes;
  };
  const Case cases[] = {
      {1, "-7"},
      {99, repeat("-7,", 98) + "-7"},
      {100, repeat("-7,", 99) + "-7\r"},
      {101, line + "-7"},
      {199, line + repeat("-7,", 98) + "-7"},
      {200, line + repeat("-7,", 99) + "-7\r"},
      {201, line + line + "-7"},
      {250, line + line + repeat("-7,", 49) + "-7"},
  };
  for (const Case& c : cases) {
    const std::vector<int> codes(c.count, -7);
    const std::string listing = listing_of(buffer_of(codes), c.count);
    EXPECT_EQ(listing, "VarName\tDB\t" + c.codes) << c.count << " codes";
    // The 11 is "VarName", a tab, "DB" and a tab; then come two characters a code, the commas
    // between codes and one return per full hundred. For 250 codes: 11 + 500 + 249 + 2 = 762.
    EXPECT_EQ(listing.size(), 11 + 2 * c.count + (c.count - 1) + c.count / 100);
    EXPECT_EQ(listing.find('\n'), std::string::npos);
  }
}

TEST(listing_test, longest_listings_are_laid_out_whole) {
  const std::vector<int> codes(max_text_length, -128);
  const std::string line = repeat("-128,", 100) + "\r";
  const std::string listing = listing_of(buffer_of(codes), max_text_length);
  // 19 full lines, 98 codes with commas and a last one without make 1999 codes, so this holds only
  // while max_text_length is 1999.
  EXPECT_EQ(listing, "VarName\tDB\t" + repeat(line, 19) + repeat("-128,", 98) + "-128");

  // The longest label, and a line break after every code.
  const std::string label(max_label_length, 'L');
  EXPECT_EQ(listing_of(buffer_of(codes), max_text_length, {label, 1}),
            label + "\tDB\t" + repeat("-128,\r", max_text_length - 1) + "-128\r");
}

TEST(listing_test, writer_takes_codes_in_pieces_of_any_size) {
  struct Case {
    std::string codes;
    ListingStyle style;
    std::string listing;
  };
  const Case cases[] = {
      {"", {}, "VarName\tDB\t"},
      {"\x01\xff", {"m", 1}, "m\tDB\t1,\r-1\r"},
      {"\x01\x02\x03", {"_x9", 2}, "_x9\tDB\t1,2,\r3"},
      {"\x01\x02\x03\x04", {"L", 2}, "L\tDB\t1,2,\r3,4\r"},
  };
  for (const Case& c : cases) {
    for (const std::size_t piece : {1U, 2U, 1000U}) {
      EXPECT_EQ(stream_listing(c.codes, c.style, piece), c.listing) << "pieces of " << piece;
    }
  }
  // However the codes are cut, the listing is the one the whole text gives.
  const std::string codes = random_bytes(1999, 7);
  const std::string expected = stream_listing(codes, {}, codes.size());
  // 99, 100 and 101 make the cuts drift around the line break at every 100th code; 1 cuts after
  // each code.
  for (const std::size_t piece : {1U, 99U, 100U, 101U, 1999U}) {
    EXPECT_EQ(stream_listing(codes, {}, piece), expected) << "pieces of " << piece;
  }
}

}  // namespace
}  // namespace offsetdb
