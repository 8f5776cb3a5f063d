// What others do to an output file while the built program writes it: a name swapped for a link
// between two looks, a second run copying into the same file, a reader that locks it; and what a
// directory that keeps every name or a full disk could otherwise leave behind. After each: the
// files byte for byte, and nothing left that the program made.
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "replacement_support.hpp"
#include "session.hpp"
#include "test_support.hpp"

namespace offsetdb::testing {
namespace {

using namespace std::string_literals;

// Puts a link to /dev/stdout and a regular file under one name in turn, as fast as it can,
// until the object goes.
class SwappedName {
 public:
  explicit SwappedName(const TempDir& dir)
      : name_(dir.file("n")),
        link_(dir.file("n.l")),
        file_(dir.file("n.r")),
        swapper_([this] { swap(); }) {}
  SwappedName(const SwappedName&) = delete;
  SwappedName& operator=(const SwappedName&) = delete;
  ~SwappedName() {
    done_ = true;
    swapper_.join();
  }

 private:
  void swap() const {
    while (!done_) {
      unlink(link_.c_str());
      if (symlink("/dev/stdout", link_.c_str()) == 0) {
        rename(link_.c_str(), name_.c_str());
      }
      write_file(file_, "old\n");
      rename(file_.c_str(), name_.c_str());
    }
  }

  std::string name_;
  std::string link_;
  std::string file_;
  std::atomic<bool> done_ = false;
  std::thread swapper_;
};

// Whichever the program finds, it acts on what it looked at: the link is standard output,
// appended to; the file is replaced. Never is the file behind the link opened as a new target.
TEST(replacement_guards_test, name_swapped_for_a_link_never_cuts_what_the_link_leads_to) {
  const TempDir dir;
  write_file(dir.file("text"), "Hello");
  int appended = 0;
  int cut = 0;
  {
    const SwappedName swapped(dir);
    for (int run = 0; run < 1500 && cut == 0; ++run) {
      write_file(dir.file("log"), "head\n");
      const Outcome done = run_program(
          dir,
          {.args = {"-o", "n", "text"}, .output_file = dir.file("log"), .append_output = true});
      const std::string log = read_file(dir.file("log")).value_or("");
      cut += log.starts_with("head\n") ? 0 : 1;
      appended += log == "head\n" + hello_listing ? 1 : 0;
      if (!done.errors.empty()) {
        EXPECT_EQ(done.errors, "offsetdb: n: Resource temporarily unavailable\n");
      }
    }
  }
  EXPECT_EQ(cut, 0);
  EXPECT_GT(appended, 0);  // the link was there for some runs, or the test proved nothing
}

// A text whose listing, of about 11 MB, fits once but not twice in 16 MiB or on a fresh ext4
// image of 24 MiB, and not at all in 4 MiB.
std::string big_text() {
  return random_bytes(3'000'000, 3);
}

const std::string previous_listing = listing_of("precious");

// Two runs copying into one file of two names: the second waits for the first, so the file
// ends as the second's listing whole; a reader that takes a shared lock meanwhile sees one
// whole listing.
TEST(replacement_guards_test, copies_into_one_file_are_one_after_the_other) {
  const TempDir dir;
  const std::string big = big_text();
  write_file(dir.file("big"), big);
  write_file(dir.file("tiny"), "Hello");
  write_file(dir.file("t"), previous_listing);
  ASSERT_EQ(link(dir.file("t").c_str(), dir.file("tb").c_str()), 0);
  const Look before = look_at(dir.file("t"));
  const TempDir aside;
  const int errors = open(aside.file("errors").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
  const pid_t first = start(dir, program_path(), {.args = {"-o", "t", "big"}}, errors);
  ASSERT_TRUE(changes(dir.file("t"), before, first));  // its copy has begun
  const pid_t second = start(dir, program_path(), {.args = {"-o", "t", "tiny"}}, errors);
  const int reader = open(dir.file("tb").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  ASSERT_EQ(flock(reader, LOCK_SH), 0);
  std::string seen(big.size() * 5, '\0');
  const ssize_t got = pread(reader, seen.data(), seen.size(), 0);
  ASSERT_GE(got, 0);
  seen.resize(static_cast<std::size_t>(got));
  flock(reader, LOCK_UN);
  close(reader);
  EXPECT_EQ(wait_for(first), 0);
  EXPECT_EQ(wait_for(second), 0);
  close(errors);
  EXPECT_EQ(read_file(aside.file("errors")), ""s);
  const std::string big_listing = listing_of(big);
  EXPECT_TRUE(seen == previous_listing || seen == big_listing || seen == hello_listing)
      << seen.size() << " bytes";
  EXPECT_TRUE(read_file(dir.file("tb")) == hello_listing);
  EXPECT_EQ(names_in(dir), (std::vector<std::string>{"big", "t", "tb", "tiny"}));
}

// A directory a user may only write in and search, append-only: its attributes say so without
// reading it, so no temporary name is made there that the user could not take away.
TEST(replacement_guards_test, directory_that_keeps_every_name_unread_leaves_nothing_behind) {
  if (!available(geteuid() == 0 && find_on_path("chattr").has_value(), "root and chattr")) {
    return;
  }
  const TempDir dir;
  ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
  const ReachableProgram program;
  const SharedDir tmp;
  write_file(dir.file("text"), "Hello");
  ASSERT_EQ(chmod(dir.file("text").c_str(), 0644), 0);
  const AppendOnlyDir kept(dir, dir.file("kept"), 0733);
  ASSERT_TRUE(kept.set());
  write_file(dir.file("kept/f"), "old");
  ASSERT_EQ(chown(dir.file("kept/f").c_str(), nobody, nobody), 0);
  for (const std::string& target : {"kept/f"s, "kept/new"s}) {
    SCOPED_TRACE(target);
    const Finished run =
        run_started(dir, program.path(),
                    {.args = {"-o", target, "text"}, .user = nobody, .tmpdir = tmp.dir().path()});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.errors, "");
    EXPECT_TRUE(read_file(dir.file(target)) == hello_listing);
    EXPECT_EQ(names_in(tmp.dir()), std::vector<std::string>{});
  }
  EXPECT_EQ(names_at(dir.file("kept")), (std::vector<std::string>{"f", "new"}));
}

// A new name in such a directory is made only for complete bytes, which wait where the name
// will be: a disk that fills leaves no name. Where $TMPDIR cannot take the bytes for an existing
// file, the message names $TMPDIR, not the file.
TEST(replacement_guards_test, directory_that_keeps_every_name_on_a_full_disk_gets_no_name) {
  if (!available(geteuid() == 0 && find_on_path("chattr").has_value(), "root and chattr")) {
    return;
  }
  const TempDir dir;
  write_file(dir.file("big"), big_text());
  const SmallFileSystem small(dir.file("fs"), "size=4m");
  ASSERT_TRUE(small.mounted());
  const TempDir tmp;
  const AppendOnlyDir kept(dir, dir.file("fs/kept"));
  ASSERT_TRUE(kept.set());
  const Finished full = run_started(dir, program_path(),
                                    {.args = {"-o", "fs/kept/new", "big"}, .tmpdir = tmp.path()});
  EXPECT_EQ(full.status, 1 << 8);
  EXPECT_EQ(full.errors, "offsetdb: fs/kept/new: No space left on device\n");
  EXPECT_EQ(names_at(dir.file("fs/kept")), std::vector<std::string>{});
  EXPECT_EQ(names_in(tmp), std::vector<std::string>{});

  write_file(dir.file("fs/kept/t"), "old");
  const Finished no_tmpdir = run_started(
      dir, program_path(), {.args = {"-o", "fs/kept/t", "big"}, .tmpdir = dir.file("none")});
  EXPECT_EQ(no_tmpdir.status, 1 << 8);
  EXPECT_EQ(no_tmpdir.errors, "offsetdb: cannot create temporary file in '" + dir.file("none") +
                                  "': No such file or directory\n");
  EXPECT_EQ(read_file(dir.file("fs/kept/t")), "old");
}

// An ext4 image of its own, mounted through a loop device, unmounted when the test is done.
class SmallExt4 {
 public:
  SmallExt4(const TempDir& dir, const std::string& at) : dir_(dir), at_(at) {
    const std::string image = dir.file("ext4.img");
    mounted_ = run_tool(dir, {"truncate", "-s", "24M", image}).exit_status == 0 &&
               run_tool(dir, {"mkfs.ext4", "-q", "-F", image}).exit_status == 0 &&
               mkdir(at.c_str(), 0755) == 0 &&
               run_tool(dir, {"mount", "-o", "loop", image, at}).exit_status == 0;
  }
  SmallExt4(const SmallExt4&) = delete;
  SmallExt4& operator=(const SmallExt4&) = delete;
  ~SmallExt4() {
    if (mounted_) {
      run_tool(dir_, {"umount", at_});
    }
  }
  [[nodiscard]] bool mounted() const { return mounted_; }

 private:
  const TempDir& dir_;
  std::string at_;
  bool mounted_ = false;
};

std::uint64_t free_bytes(const std::string& path) {
  struct statvfs info {};
  EXPECT_EQ(statvfs(path.c_str(), &info), 0);
  return static_cast<std::uint64_t>(info.f_bavail) * info.f_frsize;
}

// A reservation that cannot be had in full gives back what it took, on ext4, which keeps the
// blocks of a reservation that failed half-way, as on tmpfs.
TEST(replacement_guards_test, copy_that_would_not_fit_gives_its_room_back) {
  if (!available(geteuid() == 0 && find_on_path("mkfs.ext4").has_value(),
                 "root and mkfs.ext4, to mount a small ext4 image")) {
    return;
  }
  const TempDir dir;
  write_file(dir.file("big"), big_text());
  const SmallExt4 ext4(dir, dir.file("ext4"));
  ASSERT_TRUE(ext4.mounted());
  const SmallFileSystem tmpfs(dir.file("tmpfs"), "size=16m");
  ASSERT_TRUE(tmpfs.mounted());
  for (const std::string& fs : {"ext4"s, "tmpfs"s}) {
    SCOPED_TRACE(fs);
    write_file(dir.file(fs + "/t"), "old");
    ASSERT_EQ(link(dir.file(fs + "/t").c_str(), dir.file(fs + "/u").c_str()), 0);
    const Look before = look_at(dir.file(fs + "/t"));
    const std::uint64_t free_before = free_bytes(dir.file(fs));
    const Outcome run = run_program(dir, {.args = {"-o", fs + "/t", "big"}});
    expect_status(run, 1);
    EXPECT_EQ(run.errors, "offsetdb: " + fs + "/t: No space left on device\n");
    EXPECT_EQ(read_file(dir.file(fs + "/u")), "old");
    // ext4 may keep a block of its own bookkeeping (the file's grown extent tree), no more.
    constexpr blkcnt_t bookkeeping = 8;  // 4 KiB in stat's units of 512 bytes
    EXPECT_LE(look_at(dir.file(fs + "/t")).blocks, before.blocks + bookkeeping);
    EXPECT_LE(free_before - free_bytes(dir.file(fs)), bookkeeping * 512U);
  }
}

}  // namespace
}  // namespace offsetdb::testing
