// The built program in hostile surroundings: closed or full standard streams, a reader that goes
// away, and endless input. It never crashes, writes nothing to standard error and exits 0.
#include <string>

#include <gtest/gtest.h>

#include "session.hpp"
#include "test_support.hpp"

namespace offsetdb::testing {
namespace {

// What the program takes to start and end at once, sanitizers and all: the bound of a run that
// keeps nothing of its input is this plus a few MiB.
long start_peak_kib() {
  const TempDir dir;
  return run_program(dir, {.args = {"--version"}}).peak_kib;
}

void expect_clean_exit(const Outcome& run) {
  EXPECT_FALSE(run.timed_out);
  EXPECT_TRUE(run.exited) << "ended by a signal";
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_EQ(run.errors, "");
}

TEST(hostile_test, closed_standard_input_is_an_empty_text) {
  const TempDir dir;
  const Outcome run = run_program(dir, {.close_input = true});
  expect_clean_exit(run);
  EXPECT_EQ(run.output, screen(0, ""));
}

// The save still works when nobody can see the console, and the console's text stays out of it.
TEST(hostile_test, unwritable_standard_output_does_not_stop_the_save) {
  struct Case {
    const char* what;
    Launch launch;
  };
  const Case cases[] = {
      {"closed", {.input = "Hello@y\n\n", .close_output = true}},
      {"full device", {.input = "Hello@y\n\n", .output_file = "/dev/full"}},
      {"reader gone", {.input = "Hello@y\n\n", .output_reader_gone = true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const TempDir dir;
    const Outcome run = run_program(dir, c.launch);
    expect_clean_exit(run);
    EXPECT_EQ(read_file(dir.file("Wenlowe.txt")), hello_listing);
  }
}

TEST(hostile_test, endless_input_without_at_is_cut_at_the_full_store) {
  const TempDir dir;
  const Outcome zeros = run_program(dir, {.input_file = "/dev/zero"});
  expect_clean_exit(zeros);
  // The text ends at its first zero byte: 1999 characters taken, no code to show.
  EXPECT_EQ(zeros.output, screen(1999, ""));

  const Outcome flood = run_program(dir, {.flood = 400'000'000});
  expect_clean_exit(flood);
  EXPECT_EQ(flood.output, screen(1999, codes_of(std::string(1999, 'a'), ", ")));
  // It stopped reading at once: only what the pipe buffers besides its own read took.
  EXPECT_LT(flood.input_sent, 4U << 20);
  EXPECT_LT(flood.peak_kib, start_peak_kib() + 4096L);
  EXPECT_EQ(read_file(dir.file("Wenlowe.txt")), std::nullopt);
}

TEST(hostile_test, random_bytes_end_the_run_cleanly) {
  const long bound = start_peak_kib() + 4096L;
  for (int round = 0; round < 5; ++round) {
    const TempDir dir;
    const Outcome run = run_program(dir, {.input_file = "/dev/urandom"});
    expect_clean_exit(run);
    EXPECT_EQ(run.output.substr(0, banner.size() + 10), std::string(banner) + "You typed ");
    EXPECT_LT(run.peak_kib, bound);
  }
}

}  // namespace
}  // namespace offsetdb::testing
