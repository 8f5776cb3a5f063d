// Offset codes, their decimal forms and the on-screen code list.
#include <cstdio>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "common/console.hpp"
#include "encoding/offset_code.hpp"
#include "memory_console.hpp"

namespace offsetdb {
namespace {

using testing::MemoryConsole;

TEST(encoding_test, byte_is_lowered_by_its_position_modulo_256) {
  struct Case {
    unsigned char byte;
    std::size_t position;
    int code;
  };
  const Case cases[] = {
      {'H', 0, 72},   {'e', 1, 100},   {'a', 2, 95},     {'A', 65, 0},   {'a', 200, -103},
      {233, 0, -23},  {10, 12, -2},    {'A', 256, 65},   {'A', 512, 65}, {0, 1, -1},
      {0, 128, -128}, {255, 128, 127}, {127, 255, -128}, {128, 0, -128}, {0, 1998, 50},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(encode_byte(c.byte, c.position), c.code)
        << "byte " << int{c.byte} << " at " << c.position;
  }
}

TEST(encoding_test, every_code_is_written_as_plain_signed_decimal) {
  for (int code = -128; code <= 127; ++code) {
    char expected[8];
    std::snprintf(expected, sizeof expected, "%d", code);
    EXPECT_EQ(format_code(static_cast<OffsetCode>(code)).view(), expected);
  }
}

std::string code_list_of(std::string_view text_bytes, TextBuffer& text) {
  text.fill(0);
  text_bytes.copy(reinterpret_cast<char*>(text.data()), text_bytes.size());
  MemoryConsole console;
  write_code_list(console.output, text, text_bytes.size());
  console.output.flush();
  return console.screen.content();
}

TEST(encoding_test, code_list_is_one_line_of_codes_separated_by_comma_and_blank) {
  struct Case {
    std::string_view text;
    std::string_view list;
  };
  const Case cases[] = {
      {"Hello", "72, 100, 106, 105, 107"},
      {"abc", "97, 97, 97"},
      {"Hi\nthere", "72, 104, 8, 113, 100, 96, 108, 94"},
      {"x", "120"},
      {"", ""},
  };
  for (const Case& c : cases) {
    TextBuffer text;
    EXPECT_EQ(code_list_of(c.text, text), c.list) << "text '" << c.text << "'";
  }
}

TEST(encoding_test, code_list_replaces_the_text_by_its_codes_and_goes_on_past_a_zero_code) {
  std::string text_bytes(70, '.');
  text_bytes[65] = 'A';  // code 0
  TextBuffer text;
  const std::string list = code_list_of(text_bytes, text);

  std::string expected;
  for (std::size_t i = 0; i < text_bytes.size(); ++i) {
    const auto code = static_cast<OffsetCode>(static_cast<unsigned char>(text[i]));
    EXPECT_EQ(code, encode_byte(static_cast<unsigned char>(text_bytes[i]), i)) << "at " << i;
    expected += std::to_string(int{code}) + (i + 1 < text_bytes.size() ? ", " : "");
  }
  EXPECT_EQ(list, expected);
  constexpr std::string_view tail = "-18, 0, -20, -21, -22, -23";  // '.' is 46, 'A' is 65
  EXPECT_EQ(list.substr(list.size() - tail.size()), tail);
}

}  // namespace
}  // namespace offsetdb
