// The dialogue's listing file on POSIX systems: what it replaces, its mode under the umask, and
// the reasons a save fails.
#include "listing/listing_file.hpp"

#include <unistd.h>

#include <cerrno>
#include <string>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "dialogue/save_offer.hpp"
#include "session.hpp"
#include "test_files.hpp"

namespace offsetdb {
namespace {

using testing::InTempDir;
using testing::read_file;
using testing::write_file;

// Saves the five codes of "Hello" through write_listing_file in a temporary directory and checks
// what the file system then shows: contents, mode bits, or the errno of a failed save. The fixture
// holds the directory and the codes; the tests prepare what lies at listing_file_name, save, then
// look.
class listing_file_test : public ::testing::Test {
 protected:
  InTempDir here_;
  const TextBuffer hello_ = {72, 100, 106, 105, 107};
};

TEST_F(listing_file_test, file_holds_the_listing_and_replaces_a_longer_one) {
  write_file(listing_file_name, std::string(5000, 'z'));
  const ListingResult result = write_listing_file(hello_, 5, listing_file_name, {});
  EXPECT_TRUE(result);
  EXPECT_EQ(result.error, 0);
  EXPECT_EQ(read_file(listing_file_name), testing::hello_listing);
}

TEST_F(listing_file_test, new_file_gets_0666_under_the_umask) {
  for (const mode_t mask : {mode_t{0}, mode_t{022}, mode_t{077}}) {
    // The umask counts only when a file is created, so the last round's file has to go first; a
    // mask of 022 then gives 0666 & ~022 = 0644.
    unlink(listing_file_name);
    const mode_t previous = umask(mask);
    const ListingResult result = write_listing_file(hello_, 5, listing_file_name, {});
    // Put back before the assertion, whose failure would return with the process's mask still
    // changed.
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
  // ENXIO comes from a non-blocking open for writing; a blocking one would wait here for a reader.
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
    const ListingResult result = write_listing_file(hello_, 5, listing_file_name, {});
    EXPECT_FALSE(result);
    EXPECT_EQ(result.error, c.error);
  }
}

}  // namespace
}  // namespace offsetdb
