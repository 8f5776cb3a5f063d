// Runs the whole dialogue in-process on arbitrary typed bytes, in a temporary directory, and checks
// the screen, the listing file and the unread input against a plain model of the program's rules.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "dialogue/dialogue.hpp"
#include "memory_console.hpp"
#include "session.hpp"
#include "test_files.hpp"

namespace offsetdb::testing {
namespace {

constexpr std::size_t max_stored = 1999;

/// What a run on some typed bytes must show, save and leave unread.
struct ExpectedRun {
  std::string screen;
  std::optional<std::string> listing;
  std::size_t taken = 0;
};

// The rules, written as directly as they read: the text up to the first "@" or the end of the
// input, at most 1999 bytes kept; the answer the first non-blank byte; two closing pauses.
ExpectedRun expected_run(std::string_view typed) {
  std::size_t next = 0;
  std::size_t consumed = 0;
  std::string stored;
  bool good = false;
  for (;;) {
    if (stored.size() == max_stored) {
      good = next < typed.size() && typed[next] == '@';  // taken but not counted
      next += good ? 1 : 0;
      break;
    }
    if (next == typed.size()) {
      break;
    }
    ++consumed;
    const char c = typed[next++];
    if (c == '@') {
      good = true;
      break;
    }
    stored += c;
  }
  const std::string text = stored.substr(0, stored.find('\0'));

  bool save = false;
  if (good) {
    next = std::min(typed.find_first_not_of(" \t\n\v\f\r", next), typed.size());
    good = next < typed.size();
    if (good) {
      save = typed[next] == 'y' || typed[next] == 'Y';
      ++next;
    }
  }
  for (int pause = 0; pause < 2 && good; ++pause) {
    good = next < typed.size();
    next += good ? 1 : 0;
  }
  return {screen(consumed, codes_of(text, ", "), save ? confirmation : ""),
          save ? std::optional(listing_of(text)) : std::nullopt, next};
}

void check(bool holds, const char* what, std::string_view typed) {
  if (!holds) {
    std::fprintf(stderr, "%s differs from the model for %zu typed bytes\n", what, typed.size());
    std::abort();
  }
}

}  // namespace
}  // namespace offsetdb::testing

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace offsetdb::testing;
  // A fresh directory for each run, left again before libFuzzer reads its next input file.
  const InTempDir workspace;
  const std::string_view typed(reinterpret_cast<const char*>(data), size);

  MemoryConsole console(typed);
  const int status = offsetdb::run_dialogue(console.input, console.output);
  const ExpectedRun expected = expected_run(typed);
  check(status == 0, "exit status", typed);
  check(console.screen.content() == expected.screen, "screen", typed);
  check(read_file("Wenlowe.txt") == expected.listing, "listing file", typed);
  check(console.keyboard.rest() == typed.substr(expected.taken), "unread input", typed);
  return 0;
}
