// The built program, run in a fresh directory with its input piped in: the exact console output,
// the exact listing file, nothing on standard error and exit status 0.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "session.hpp"
#include "test_support.hpp"

namespace offsetdb::testing {
namespace {

using namespace std::string_literals;

// The longest text that these cases see saved; one more letter before the '@' and the run leaves
// no listing.
const std::string full(1999, 'a');

// A listing of std::nullopt means that no Wenlowe.txt may exist, unlike the listing of an empty
// text, which holds the directive without codes.
struct Case {
  std::string what;
  std::string input;
  std::string output;
  std::optional<std::string> listing;
};

// Each call has its own directory, so a listing left by one case cannot pass for another's.
void expect_run(const Case& c) {
  SCOPED_TRACE(c.what);
  const TempDir dir;
  const Outcome run = run_program(dir, {.input = c.input});
  EXPECT_FALSE(run.timed_out);
  EXPECT_TRUE(run.exited);
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_EQ(run.errors, "");
  EXPECT_EQ(run.output, c.output);
  EXPECT_EQ(read_file(dir.file("Wenlowe.txt")), c.listing);
}

// The number given to screen counts the characters read, '@' included, and stops at 1999: 1998
// letters and 1999 letters, each with '@', both show 1999. A code is the byte less its position,
// wrapped to -128..127: 0xe9 at 0 gives 233 - 256 = -23, and 0xff at 2 gives 253 - 256 = -3.
TEST(cli_test, typed_text_is_counted_shown_and_saved_on_yes) {
  // Byte 128 at position 0 gives code -128, 'A' at position 65 gives 0.
  const std::string zero_and_lowest = "\x80" + std::string(64, '.') + "A" + std::string(63, '.');
  const Case cases[] = {
      {"typical run", "Hello@\ny\n\n", screen(6, hello_codes, confirmation), hello_listing},
      {"answer on the text's line", "Hello@y", screen(6, hello_codes, confirmation), hello_listing},
      {"answer Y after blanks and empty lines", "Hello@\n\n \t\n  Y\n\n",
       screen(6, hello_codes, confirmation), hello_listing},
      {"answer yes", "abc@yes\n", screen(4, "97, 97, 97", confirmation), "VarName\tDB\t97,97,97"},
      {"text over several lines", "Hi\nthere@\ny\n\n",
       screen(9, "72, 104, 8, 113, 100, 96, 108, 94", confirmation),
       "VarName\tDB\t72,104,8,113,100,96,108,94"},
      {"empty text saved", "@Y\n\n", screen(1, "", confirmation), "VarName\tDB\t"},
      {"zero byte ends the text", "ab\0cd@y\n\n"s, screen(6, "97, 97", confirmation),
       "VarName\tDB\t97,97"},
      {"bytes above 127", "\xe9\x80\xff@y", screen(4, "-23, 127, -3", confirmation),
       "VarName\tDB\t-23,127,-3"},
      {"code 0 and -128", zero_and_lowest + "@y",
       screen(130, codes_of(zero_and_lowest, ", "), confirmation), listing_of(zero_and_lowest)},
      {"1998 characters", std::string(1998, 'a') + "@y\n\n",
       screen(1999, codes_of(std::string(1998, 'a'), ", "), confirmation),
       listing_of(std::string(1998, 'a'))},
      {"1999 characters", full + "@y\n\n", screen(1999, codes_of(full, ", "), confirmation),
       listing_of(full)},
  };
  for (const Case& c : cases) {
    expect_run(c);
  }
}

// The codes are shown even when no answer comes. In the last case the 2000th character stands
// where the '@' would, so the y further on is no answer and nothing is saved.
TEST(cli_test, no_and_missing_answers_save_nothing) {
  const Case cases[] = {
      {"answer n", "Hello@\nn\n\n", screen(6, hello_codes), std::nullopt},
      {"answer x", "Hello@x", screen(6, hello_codes), std::nullopt},
      {"'@' alone", "@\nn\n\n", screen(1, ""), std::nullopt},
      {"nothing typed", "", screen(0, ""), std::nullopt},
      {"input ends in the text", "Hello", screen(5, hello_codes), std::nullopt},
      {"input ends right after the text", "Hello@", screen(6, hello_codes), std::nullopt},
      {"input ends in blanks before the answer", "Hello@\n \n", screen(6, hello_codes),
       std::nullopt},
      {"2000 characters", full + "a@y\n\n", screen(1999, codes_of(full, ", ")), std::nullopt},
  };
  for (const Case& c : cases) {
    expect_run(c);
  }
}

TEST(cli_test, input_that_ends_anywhere_ends_the_run_there) {
  const std::string session = "Hello@\ny\n\n";
  for (std::size_t cut = 0; cut <= session.size(); ++cut) {
    const std::string input = session.substr(0, cut);
    // The '@' is counted but has no code: a cut of 6 shows 6 characters and five codes.
    const std::size_t text_end = std::min<std::size_t>(cut, 5);
    // The y is at index 7, so a cut of 8 is the first to hold it and to save.
    const bool answered = cut > session.find('y');
    expect_run({"input cut after " + std::to_string(cut) + " bytes", input,
                screen(std::min<std::size_t>(cut, 6), codes_of(input.substr(0, text_end), ", "),
                       answered ? confirmation : ""),
                answered ? std::optional(hello_listing) : std::nullopt});
  }
}

TEST(cli_test, listing_lines_end_after_every_hundredth_code) {
  for (const std::size_t count : {99U, 100U, 101U, 199U, 200U, 201U, 250U}) {
    std::string text;
    for (std::size_t i = 0; i < count; ++i) {
      // Gives A, H, O, V, C and so on within A to Z, so no '@' ends the text early.
      text += static_cast<char>('A' + i * 7 % 26);
    }
    const std::string listing = listing_of(text);
    // Checks the expected listing before the program is held to it: 99 codes have no carriage
    // return, 100 have one, 250 have two.
    EXPECT_EQ(std::count(listing.begin(), listing.end(), '\r'), count / 100) << count;
    expect_run({std::to_string(count) + " codes", text + "@y\n\n",
                screen(count + 1, codes_of(text, ", "), confirmation), listing});
  }
}

TEST(cli_test, existing_listing_is_replaced_and_kept_on_no) {
  const TempDir dir;
  // Longer than Hello's listing, so a save that did not shorten the file would leave a tail of z.
  write_file(dir.file("Wenlowe.txt"), std::string(300, 'z'));
  run_program(dir, {.input = "Hello@n\n\n"});
  EXPECT_EQ(read_file(dir.file("Wenlowe.txt")), std::string(300, 'z'));
  run_program(dir, {.input = "Hello@y\n\n"});
  EXPECT_EQ(read_file(dir.file("Wenlowe.txt")), hello_listing);
}

TEST(cli_test, failed_save_says_why_in_place_of_the_confirmation) {
  struct Failure {
    const char* what;
    // A plain function pointer, so the lambdas may not capture; they return void because ASSERT_EQ
    // needs that.
    void (*plant)(const TempDir&);
    const char* reason;
  };
  const Failure failures[] = {
      {"directory",
       [](const TempDir& dir) { ASSERT_EQ(mkdir(dir.file("Wenlowe.txt").c_str(), 0755), 0); },
       "Is a directory"},
      {"full device",
       [](const TempDir& dir) {
         // Opening /dev/full succeeds; the error comes when bytes are written to it.
         ASSERT_EQ(symlink("/dev/full", dir.file("Wenlowe.txt").c_str()), 0);
       },
       "No space left on device"},
  };
  for (const Failure& f : failures) {
    SCOPED_TRACE(f.what);
    const TempDir dir;
    f.plant(dir);
    const Outcome run = run_program(dir, {.input = "Hello@y\n\n"});
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_EQ(run.errors, "");
    EXPECT_EQ(run.output,
              screen(6, hello_codes, "\nData not saved to 'Wenlowe.txt': "s + f.reason + "."));
  }
}

// A script that hands the same input file to the program and then to another command finds
// the rest of the file where the program stopped reading.
TEST(cli_test, input_left_unread_stays_for_the_next_reader_of_a_file) {
  const TempDir dir;
  write_file(dir.file("input"), full + "bc@y\n");
  // The braces put both commands on one open file, so cat starts at the offset the program leaves;
  // the program must undo any reading ahead past the 1999 characters it takes. Its own screen goes
  // to /dev/null so that the pipe carries cat's bytes alone.
  const std::string command =
      "cd '" + dir.path() + "' && { '" + program_path() + "' >/dev/null; cat; } < input";
  FILE* shell = popen(command.c_str(), "r");
  ASSERT_NE(shell, nullptr);
  // Larger than the 5 bytes expected, so surplus output would show.
  char rest[64] = {};
  const std::size_t got = fread(rest, 1, sizeof rest, shell);
  EXPECT_EQ(pclose(shell), 0);
  EXPECT_EQ(std::string(rest, got), "bc@y\n");
}

}  // namespace
}  // namespace offsetdb::testing
