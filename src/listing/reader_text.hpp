// What the listing reader's grammars share of the text they read: the classes of characters
// and the words of what it expected where a listing stops making sense.
#pragma once

#include <algorithm>
#include <iterator>
#include <string_view>

namespace offsetdb::reader_text {

/// No assembler takes a longer name: an endless one is not read to its end.
inline constexpr std::size_t max_word_size = 255;

constexpr bool is_blank(char c) noexcept {
  return c == ' ' || c == '\t';
}

constexpr bool is_c_space(char c) noexcept {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f';
}

constexpr bool is_digit(char c) noexcept {
  return c >= '0' && c <= '9';
}

constexpr bool is_letter(char c) noexcept {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

/// What MASM takes in a name.
constexpr bool is_word_start(char c) noexcept {
  return is_letter(c) || c == '_' || c == '$' || c == '?' || c == '@' || c == '.';
}

constexpr bool is_word_char(char c) noexcept {
  return is_word_start(c) || is_digit(c);
}

constexpr bool is_c_name_char(char c) noexcept {
  return is_letter(c) || is_digit(c) || c == '_';
}

constexpr char upper(char c) noexcept {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

/// The value of c as a digit of radix, or -1.
constexpr int digit_value(char c, unsigned radix) noexcept {
  int value = -1;
  if (is_digit(c)) {
    value = c - '0';
  } else if (upper(c) >= 'A' && upper(c) <= 'F') {
    value = upper(c) - 'A' + 10;
  }
  return value >= 0 && static_cast<unsigned>(value) < radix ? value : -1;
}

/// True when a C declaration, of the array or of anything before it, may begin with word.
inline bool declares_in_c(std::string_view word) noexcept {
  constexpr std::string_view words[] = {"signed",  "unsigned", "char",   "const",   "static",
                                        "extern",  "enum",     "int8_t", "uint8_t", "volatile",
                                        "typedef", "int",      "void",   "struct",  "size_t"};
  return std::ranges::find(words, word) != std::end(words);
}

inline constexpr std::string_view a_value = "a value";
inline constexpr std::string_view a_digit = "a digit";
inline constexpr std::string_view the_directive = "DB";
inline constexpr std::string_view in_range = "a value from -128 to 255";
inline constexpr std::string_view a_closing_quote = "a closing quote";
inline constexpr std::string_view a_character = "a character";

}  // namespace offsetdb::reader_text
