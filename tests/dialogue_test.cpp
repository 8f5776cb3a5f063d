// Text capture: where the text ends, what is counted, and what stays unread; the code list;
// and the save offer: which answers save, and what the offer leaves unread.
#include <cerrno>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "common/console.hpp"
#include "dialogue/capture.hpp"
#include "dialogue/code_list.hpp"
#include "dialogue/save_offer.hpp"
#include "encoding/offset_code.hpp"
#include "memory_console.hpp"
#include "session.hpp"
#include "test_files.hpp"

namespace offsetdb {
namespace {

using namespace std::string_literals;
using testing::confirmation;
using testing::InTempDir;
using testing::MemoryConsole;
using testing::question;
using testing::read_file;

// The code list of text_bytes, encoded as the dialogue encodes its text.
std::string code_list_of(std::string_view text_bytes) {
  // The codes are encoded in place: the text's bytes go into the buffer first, and each is then
  // lowered by its position, counted from 0. So "abc" (97, 98, 99) becomes 97, 97, 97.
  TextBuffer codes{};
  text_bytes.copy(reinterpret_cast<char*>(codes.data()), text_bytes.size());
  encode_in_place({codes.data(), text_bytes.size()}, 0);
  MemoryConsole console;
  write_code_list(console.output, codes, text_bytes.size());
  // Flushed before the screen is read, so that nothing still buffered is missing from the result.
  console.output.flush();
  return console.screen.content();
}

TEST(dialogue_test, code_list_is_one_line_of_codes_separated_by_comma_and_blank) {
  struct Case {
    std::string_view text;
    std::string_view list;
  };
  // In "Hi\nthere" the line feed, 10 at position 2, gives 8 like any other byte, and the "t" after
  // it, 116 at position 3, gives 113. A single code has no separator, and an empty text gives an
  // empty list.
  const Case cases[] = {
      {"Hello", "72, 100, 106, 105, 107"},
      {"abc", "97, 97, 97"},
      {"Hi\nthere", "72, 104, 8, 113, 100, 96, 108, 94"},
      {"x", "120"},
      {"", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(code_list_of(c.text), c.list) << "text '" << c.text << "'";
  }
}

TEST(dialogue_test, code_list_goes_on_past_a_zero_code) {
  std::string text_bytes(70, '.');
  // A writer that took a zero code for the end of the text would lose the four codes after
  // position 65.
  text_bytes[65] = 'A';  // code 0
  const std::string list = code_list_of(text_bytes);

  std::string expected;
  for (std::size_t i = 0; i < text_bytes.size(); ++i) {
    expected += std::to_string(int{encode_byte(static_cast<unsigned char>(text_bytes[i]), i)}) +
                (i + 1 < text_bytes.size() ? ", " : "");
  }
  EXPECT_EQ(list, expected);
  // Positions 64 to 69, worked out by hand: 46 - 64 = -18, 65 - 65 = 0, 46 - 66 = -20. The
  // expected list above relies on encode_byte, so only these literals would show a mistake that
  // both sides share.
  constexpr std::string_view tail = "-18, 0, -20, -21, -22, -23";  // '.' is 46, 'A' is 65
  EXPECT_EQ(list.substr(list.size() - tail.size()), tail);
}

TEST(dialogue_test, text_runs_to_the_first_at_and_keeps_every_byte_before_it) {
  const std::string full(1999, 'a');
  struct Case {
    std::string input;
    // Bytes taken, with the closing "@" among them unless the store was already full: "Hello@"
    // counts 6 for a text of 5.
    std::size_t consumed;
    std::string text;
    InputState state;
    std::string unread;
  };
  // An input that ends after some bytes leaves the state ended, but one that gives no byte at all
  // leaves it failed. With 1999 bytes stored, only an "@" may follow: any other byte stays unread
  // and the input fails, so "bc@" is left whole.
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
    // A filler that is neither zero nor in any input, so that bytes the capture did not write
    // cannot pass for text.
    text.fill('#');

    const CaptureResult captured = capture_text(input, text);
    // Must come before keyboard.rest(), so that bytes read ahead but not used count as unread.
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

  // The length 6 is given outright because the bytes hold a zero in the middle. The last zero
  // stands where the filler was, so the capture itself wrote it after "cd".
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(text.data()), 6), "ab\0cd\0"s);
}

// Each test gets its own temporary directory, so a listing saved by one is never seen by another.
class save_offer_test : public ::testing::Test {
 protected:
  InTempDir here_;
  const TextBuffer hello_ = {72, 100, 106, 105, 107};
};

struct Offer {
  SaveOutcome outcome;
  std::string screen;
  std::string unread;
  std::optional<std::string> file;
};

// Makes one offer and gathers all it leaves behind. The listing is looked for by its bare name in
// the working directory, so call this only while the fixture's directory is in place.
Offer offer_save_on(std::string_view typed, const TextBuffer& codes, std::size_t length,
                    bool input_failed = false) {
  MemoryConsole console(typed);
  if (input_failed) {
    console.input.fail();
  }
  Offer offer;
  offer.outcome = offer_save(console.input, console.output, codes, length, {});
  console.input.give_back_unread();
  console.output.flush();
  offer.screen = console.screen.content();
  offer.unread = console.keyboard.rest();
  offer.file = read_file(listing_file_name);
  return offer;
}

TEST_F(save_offer_test, yes_is_the_first_non_blank_character_y_or_Y) {
  struct Case {
    std::string_view typed;
    std::string_view unread;
  };
  // Only the answer's own byte is taken, and with it the blanks before it: "yes" leaves "es" for
  // whatever reads next.
  const Case cases[] = {
      {"y\n\n", "\n\n"},
      {"Y", ""},
      {"yes\n", "es\n"},
      {" \t\n\v\f\r\n\ny\n", "\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.typed));
    // Removes the listing of the case before, which would otherwise hide a save that wrote
    // nothing. The first time round there is none, and the failure does not matter.
    unlink(listing_file_name);
    const Offer offer = offer_save_on(c.typed, hello_, 5);
    EXPECT_TRUE(offer.outcome.requested);
    EXPECT_FALSE(offer.outcome.failed());
    EXPECT_EQ(offer.screen, std::string(question) + std::string(confirmation));
    EXPECT_EQ(offer.unread, c.unread);
    EXPECT_EQ(offer.file, testing::hello_listing);
  }
}

TEST_F(save_offer_test, any_other_answer_or_none_is_no) {
  struct Case {
    std::string_view typed;
    std::string_view unread;
  };
  // The first non-blank byte decides alone, so " Ny" is a no and its "y" stays unread. Blanks with
  // nothing after them are all taken, and count as no.
  const Case cases[] = {
      {"n\n\n", "\n\n"}, {"N", ""}, {"x", ""}, {"1\n", "\n"}, {" Ny", "y"}, {"", ""}, {"\n \n", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.typed));
    const Offer offer = offer_save_on(c.typed, hello_, 5);
    EXPECT_FALSE(offer.outcome.requested);
    EXPECT_EQ(offer.screen, question);
    EXPECT_EQ(offer.unread, c.unread);
    EXPECT_EQ(offer.file, std::nullopt);
  }
}

TEST_F(save_offer_test, input_not_good_takes_no_answer) {
  // The input fails before the offer is made: the question still appears, but the "y" that would
  // have saved is not even read.
  const Offer offer = offer_save_on("y\n", hello_, 5, true);
  EXPECT_FALSE(offer.outcome.requested);
  EXPECT_EQ(offer.screen, question);
  EXPECT_EQ(offer.unread, "y\n");
  EXPECT_EQ(offer.file, std::nullopt);
}

TEST_F(save_offer_test, failed_save_withholds_the_confirmation) {
  // A directory under the listing's name makes the save fail with EISDIR, whatever the user's
  // rights.
  ASSERT_TRUE(std::filesystem::create_directory(listing_file_name));
  const Offer offer = offer_save_on("y", hello_, 5);
  EXPECT_TRUE(offer.outcome.failed());
  EXPECT_EQ(offer.outcome.error, EISDIR);
  EXPECT_EQ(offer.screen, question);
}

}  // namespace
}  // namespace offsetdb
