// The built program's output files in the batch modes and the dialogue, as a build or a script
// meets them: an output that fails ends the run, a failed write leaves the previous file, modes,
// links, other owners and the input itself.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "session.hpp"
#include "test_support.hpp"

namespace offsetdb::testing {
namespace {

using namespace std::string_literals;

TEST(batch_test, output_that_fails_ends_the_run_at_once) {
  struct Case {
    std::string what;
    Launch launch;
    std::string message;
  };
  const Case cases[] = {
      {"full device",
       {.args = {"/dev/urandom"}, .output_file = "/dev/full"},
       "offsetdb: standard output: No space left on device\n"},
      {"closed",
       {.args = {"/dev/urandom"}, .close_output = true},
       "offsetdb: standard output: Bad file descriptor\n"},
      {"reader gone, the closed pipe ignored as its parent asked",
       {.args = {"/dev/urandom"}, .output_reader_gone = true, .ignore_broken_pipe = true},
       "offsetdb: standard output: Broken pipe\n"},
      {"full device, decoding",
       {.input = listing_of(std::string(100'000, 'x')), .args = {"-d"}, .output_file = "/dev/full"},
       "offsetdb: standard output: No space left on device\n"},
      {"endless input, decoding",
       {.flood = 400'000'000, .args = {"-d"}},
       "offsetdb: standard input:1:1: expected a label of at most 255 characters\n"},
      {"closed, nowhere to say so",
       {.args = {"/dev/urandom"}, .close_output = true, .close_errors = true},
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const TempDir dir;
    const Outcome run = run_program(dir, c.launch);
    expect_status(run, 1);  // endless input has ended: nothing was held back for later
    EXPECT_EQ(run.errors, c.message);
  }
}

// A reader that stops early, as head -c 10 does, ends the run as soon as it is gone, silently
// and by the signal, as it ends cat or xxd.
TEST(batch_test, endless_input_streams_until_the_reader_stops) {
  const TempDir dir;
  const Outcome gone = run_program(dir, {.args = {"/dev/urandom"}, .output_reader_gone = true});
  EXPECT_FALSE(gone.exited);
  EXPECT_EQ(gone.signal, SIGPIPE);
  EXPECT_EQ(gone.errors, "");

  const std::string command = "cd '" + dir.path() + "' && '" + program_path() +
                              "' /dev/urandom 2>errors | head -c 10 | wc -c";
  // The shell passes on what it was given, and a shell cannot undo an ignored signal.
  const auto previous = signal(SIGPIPE, SIG_DFL);
  FILE* shell = popen(command.c_str(), "r");
  signal(SIGPIPE, previous);
  ASSERT_NE(shell, nullptr);
  char count[16] = {};
  ASSERT_NE(fgets(count, sizeof count, shell), nullptr);
  EXPECT_EQ(pclose(shell), 0);
  EXPECT_EQ(std::string(count), "10\n");
  EXPECT_EQ(read_file(dir.file("errors")), std::string());
}

// A save that fails part way, here at a file size limit, leaves the previous file as it was.
TEST(batch_test, failed_write_leaves_the_previous_file) {
  const std::string previous = "VarName\tDB\t1,2,3";
  const std::string text = std::string(1999, 'z');
  struct Case {
    std::string what;
    Launch launch;
    std::string target;
    std::string output;
  };
  const Case cases[] = {
      {"encode",
       {.input = text, .args = {"-o", "out.inc", "-"}, .file_size_limit = 100},
       "out.inc",
       ""},
      {"decode",
       {.input = listing_of(text), .args = {"-d", "-o", "out.inc"}, .file_size_limit = 100},
       "out.inc",
       ""},
      {"the dialogue's save",
       {.input = text + "@y\n\n", .file_size_limit = 100},
       "Wenlowe.txt",
       screen(1999, codes_of(text, ", "), "\nData not saved to 'Wenlowe.txt': File too large.")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const TempDir dir;
    write_file(dir.file(c.target), previous);
    const Outcome run = run_program(dir, c.launch);
    EXPECT_EQ(run.output, c.output);
    EXPECT_EQ(read_file(dir.file(c.target)), previous);
    EXPECT_EQ(names_in(dir), std::vector<std::string>{c.target});
    if (c.target == "Wenlowe.txt") {
      expect_status(run, 0);
      EXPECT_EQ(run.errors, "");
    } else {
      expect_status(run, 1);
      EXPECT_EQ(run.errors, "offsetdb: out.inc: File too large\n");
    }
  }
}

TEST(batch_test, replaced_file_keeps_its_mode_and_a_new_one_follows_the_umask) {
  const TempDir dir;
  write_file(dir.file("text"), "Hello");
  write_file(dir.file("kept.inc"), "old");
  ASSERT_EQ(chmod(dir.file("kept.inc").c_str(), 0604), 0);
  const ino_t before = inode_of(dir.file("kept.inc"));
  expect_status(run_program(dir, {.args = {"-o", "kept.inc", "text"}, .umask = 077}), 0);
  EXPECT_EQ(read_file(dir.file("kept.inc")), hello_listing);
  EXPECT_EQ(mode_of(dir.file("kept.inc")), 0604U);
  EXPECT_NE(inode_of(dir.file("kept.inc")), before);  // a new file took the name

  expect_status(run_program(dir, {.args = {"-o", "new.inc", "text"}, .umask = 027}), 0);
  EXPECT_EQ(mode_of(dir.file("new.inc")), 0640U);
  EXPECT_EQ(names_in(dir), (std::vector<std::string>{"kept.inc", "new.inc", "text"}));
}

// Where a rename would change what the name stands for, the file is written in place.
TEST(batch_test, links_are_written_through) {
  const TempDir dir;
  write_file(dir.file("text"), "Hello");
  write_file(dir.file("real.inc"), "old");
  ASSERT_EQ(symlink("real.inc", dir.file("link.inc").c_str()), 0);
  expect_status(run_program(dir, {.args = {"-o", "link.inc", "text"}}), 0);
  EXPECT_EQ(read_file(dir.file("real.inc")), hello_listing);
  struct stat info {};
  ASSERT_EQ(lstat(dir.file("link.inc").c_str(), &info), 0);
  EXPECT_TRUE(S_ISLNK(info.st_mode));

  ASSERT_EQ(link(dir.file("real.inc").c_str(), dir.file("second.inc").c_str()), 0);
  const ino_t before = inode_of(dir.file("real.inc"));
  expect_status(run_program(dir, {.input = "Hi@y\n\n", .args = {"-o", "second.inc"}}), 0);
  EXPECT_EQ(read_file(dir.file("real.inc")), "VarName\tDB\t72,104");
  EXPECT_EQ(inode_of(dir.file("second.inc")), before);
}

TEST(batch_test, file_of_another_owner_is_written_in_place) {
  if (geteuid() != 0) {
    GTEST_SKIP() << "needs root to give a file to another owner";
  }
  const TempDir dir;
  write_file(dir.file("text"), "Hello");
  write_file(dir.file("theirs.inc"), "old");
  ASSERT_EQ(chown(dir.file("theirs.inc").c_str(), 12345, 12345), 0);
  const ino_t before = inode_of(dir.file("theirs.inc"));
  expect_status(run_program(dir, {.args = {"-o", "theirs.inc", "text"}}), 0);
  EXPECT_EQ(read_file(dir.file("theirs.inc")), hello_listing);
  struct stat info {};
  ASSERT_EQ(stat(dir.file("theirs.inc").c_str(), &info), 0);
  EXPECT_EQ(info.st_uid, 12345U);
  EXPECT_EQ(info.st_ino, before);
}

TEST(batch_test, output_may_replace_its_own_input) {
  const TempDir dir;
  write_file(dir.file("x"), "Hello");
  const Outcome run = run_program(dir, {.args = {"-o", "x", "x"}});
  expect_status(run, 0);
  EXPECT_EQ(read_file(dir.file("x")), hello_listing);
  expect_status(run_program(dir, {.args = {"-d", "-o", "x", "x"}}), 0);
  EXPECT_EQ(read_file(dir.file("x")), "Hello");

  // Through a link or another name of the same file, it is read whole before it changes.
  ASSERT_EQ(symlink("x", dir.file("link").c_str()), 0);
  expect_status(run_program(dir, {.args = {"-o", "link", "x"}}), 0);
  EXPECT_EQ(read_file(dir.file("x")), hello_listing);
  ASSERT_EQ(link(dir.file("x").c_str(), dir.file("second").c_str()), 0);
  expect_status(run_program(dir, {.args = {"-d", "-o", "second", "x"}}), 0);
  EXPECT_EQ(read_file(dir.file("x")), "Hello");
}

TEST(batch_test, dialogue_saves_where_and_as_the_options_say) {
  const TempDir dir;
  const Outcome run =
      run_program(dir, {.input = "abc@y\n\n", .args = {"-o", "msg.inc", "-n", "Msg", "-c", "2"}});
  expect_status(run, 0);
  EXPECT_EQ(run.errors, "");
  EXPECT_EQ(run.output, screen(4, "97, 97, 97", "\nData saved to 'msg.inc'."));
  EXPECT_EQ(read_file(dir.file("msg.inc")), "Msg\tDB\t97,97,\r97");
  EXPECT_EQ(names_in(dir), std::vector<std::string>{"msg.inc"});

  const Outcome nasm =
      run_program(dir, {.input = "abc@y\n\n", .args = {"-s", "nasm", "-o", "m.asm"}});
  expect_status(nasm, 0);
  EXPECT_EQ(nasm.output, screen(4, "97, 97, 97", "\nData saved to 'm.asm'."));
  EXPECT_EQ(read_file(dir.file("m.asm")), "VarName db 97,97,97\n");

  const Outcome failed = run_program(dir, {.input = "abc@y\n\n", .args = {"-o", "no/such.inc"}});
  expect_status(failed, 0);
  EXPECT_EQ(failed.errors, "");
  EXPECT_EQ(failed.output, screen(4, "97, 97, 97",
                                  "\nData not saved to 'no/such.inc': No such file or directory."));
}

}  // namespace
}  // namespace offsetdb::testing
