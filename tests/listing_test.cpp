// The listing file and the save offer.
#include <fcntl.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <vector>

#include <gtest/gtest.h>

#include "listing/db_listing.hpp"
#include "session.hpp"
#include "test_support.hpp"

namespace offsetdb {
namespace {

using testing::InTempDir;
using testing::read_file;
using testing::write_file;

TextBuffer buffer_of(const std::vector<int>& codes) {
  TextBuffer buffer{};
  for (std::size_t i = 0; i < codes.size(); ++i) {
    buffer[i] = std::bit_cast<unsigned char>(static_cast<OffsetCode>(codes[i]));
  }
  return buffer;
}

std::string repeat(std::string_view piece, std::size_t times) {
  std::string out;
  for (std::size_t i = 0; i < times; ++i) {
    out += piece;
  }
  return out;
}

std::string listing_of(const TextBuffer& codes, std::size_t length) {
  ListingBytes bytes;
  return {bytes.data(), format_db_listing(codes, length, {}, bytes)};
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
    EXPECT_EQ(listing.size(), 11 + 2 * c.count + (c.count - 1) + c.count / 100);
    EXPECT_EQ(listing.find('\n'), std::string::npos);
  }
}

TEST(listing_test, longest_listings_fit_their_store) {
  const std::vector<int> codes(max_text_length, -128);
  const std::string line = repeat("-128,", 100) + "\r";
  const std::string listing = listing_of(buffer_of(codes), max_text_length);
  EXPECT_EQ(listing, "VarName\tDB\t" + repeat(line, 19) + repeat("-128,", 98) + "-128");

  // The longest label, and a line break after every code.
  const std::string label(max_label_length, 'L');
  ListingBytes bytes;
  const std::size_t size = format_db_listing(buffer_of(codes), max_text_length, {label, 1}, bytes);
  EXPECT_EQ(std::string(bytes.data(), size),
            label + "\tDB\t" + repeat("-128,\r", max_text_length - 1) + "-128\r");
  EXPECT_LE(size + 8, max_listing_size);  // with room for the spare bytes of the last copy
}

class listing_file_test : public ::testing::Test {
 protected:
  InTempDir here_;
  const TextBuffer hello_ = buffer_of({72, 100, 106, 105, 107});
};

TEST_F(listing_file_test, file_holds_the_listing_and_replaces_a_longer_one) {
  write_file(listing_file_name, std::string(5000, 'z'));
  const ListingResult result = write_db_listing(hello_, 5, listing_file_name, {});
  EXPECT_TRUE(result);
  EXPECT_EQ(result.error, 0);
  EXPECT_EQ(read_file(listing_file_name), testing::hello_listing);
}

TEST_F(listing_file_test, new_file_gets_0666_under_the_umask) {
  for (const mode_t mask : {mode_t{0}, mode_t{022}, mode_t{077}}) {
    unlink(listing_file_name);
    const mode_t previous = umask(mask);
    const ListingResult result = write_db_listing(hello_, 5, listing_file_name, {});
    umask(previous);
    ASSERT_TRUE(result);
    struct stat info {};
    ASSERT_EQ(stat(listing_file_name, &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0666 & ~mask) << "umask " << mask;
  }
}

TEST_F(listing_file_test, save_that_cannot_complete_fails_with_its_reason) {
  struct Case {
    const char* what;
    void (*plant)();
    int error;
  };
  const Case cases[] = {
      {"a directory", [] { ASSERT_EQ(mkdir(listing_file_name, 0755), 0); }, EISDIR},
      {"a link to a full device", [] { ASSERT_EQ(symlink("/dev/full", listing_file_name), 0); },
       ENOSPC},
      {"a FIFO nobody reads", [] { ASSERT_EQ(mkfifo(listing_file_name, 0666), 0); }, ENXIO},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const InTempDir fresh;
    c.plant();
    const ListingResult result = write_db_listing(hello_, 5, listing_file_name, {});
    EXPECT_FALSE(result);
    EXPECT_EQ(result.error, c.error);
  }
}

}  // namespace
}  // namespace offsetdb
