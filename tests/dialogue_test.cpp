// Text capture: where the text ends, what is counted, and what stays unread.
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "common/console.hpp"
#include "dialogue/capture.hpp"
#include "memory_console.hpp"
#include "test_support.hpp"

namespace offsetdb {
namespace {

using namespace std::string_literals;
using testing::MemoryConsole;

TEST(dialogue_test, text_runs_to_the_first_at_and_keeps_every_byte_before_it) {
  const std::string full(1999, 'a');
  struct Case {
    std::string input;
    std::size_t consumed;
    std::string text;
    InputState state;
    std::string unread;
  };
  const Case cases[] = {
      {"Hello@\ny\n\n", 6, "Hello", InputState::good, "\ny\n\n"},
      {"@\nn\n\n", 1, "", InputState::good, "\nn\n\n"},
      {"  two\nlines@", 12, "  two\nlines", InputState::good, ""},
      {"abc@y", 4, "abc", InputState::good, "y"},
      {"a@b@", 2, "a", InputState::good, "b@"},
      {"\xe9\xff\t@", 4, "\xe9\xff\t", InputState::good, ""},
      // A zero byte is taken and counted, but the text ends before it.
      {"ab\0cd@x"s, 6, "ab", InputState::good, "x"},
      // The input ends before any "@".
      {"abc", 3, "abc", InputState::ended, ""},
      {"", 0, "", InputState::failed, ""},
      // The store holds 1999 bytes: an "@" right after them is taken but not counted.
      {std::string(1998, 'a') + "@z", 1999, std::string(1998, 'a'), InputState::good, "z"},
      {full + "@y", 1999, full, InputState::good, "y"},
      {full + "bc@", 1999, full, InputState::failed, "bc@"},
      {full, 1999, full, InputState::failed, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("input of " + std::to_string(c.input.size()) + " bytes: " + c.input.substr(0, 12));
    MemoryConsole console(c.input);
    auto& [keyboard, screen, output, input] = console;
    TextBuffer text;
    text.fill('#');

    const CaptureResult captured = capture_text(input, text);
    input.give_back_unread();

    EXPECT_EQ(captured.consumed, c.consumed);
    EXPECT_EQ(captured.length, c.text.size());
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(text.data()), captured.length), c.text);
    EXPECT_EQ(input.state(), c.state);
    EXPECT_EQ(keyboard.rest(), c.unread);
  }
}

TEST(dialogue_test, stored_bytes_are_followed_by_a_zero_byte) {
  MemoryConsole console("ab\0cd@"s);
  auto& [keyboard, screen, output, input] = console;
  TextBuffer text;
  text.fill('#');

  capture_text(input, text);

  EXPECT_EQ(std::string(reinterpret_cast<const char*>(text.data()), 6), "ab\0cd\0"s);
}

}  // namespace
}  // namespace offsetdb
