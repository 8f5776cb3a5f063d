// What the listing reader's grammars share of the text they read: the classes of characters that
// are the same in every syntax (those that differ are the dialects' forms), and the words of
// what it expected where a listing stops making sense.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <span>
#include <string_view>

#include "common/char_class.hpp"
#include "common/range_search.hpp"
#include "targets/packed_text.hpp"
#include "targets/targets.hpp"

namespace offsetdb::reader_text {

/// No assembler takes a longer name: an endless one is not read to its end.
inline constexpr std::size_t max_word_size = 255;

/// The longest decoration the reader finds before a label: a unit's, or sdcc's "__xinit__".
inline constexpr std::size_t max_decoration = [] {
  std::size_t longest = found_out_assembler_forms.initializer_decoration.size();
  for (const SyntaxRow& row : syntax_rows) {
    longest = std::max(
        {longest, row.forms->initializer_decoration.size(), row.forms->ram_decoration.size()});
  }
  for (const CpuRow& cpu : cpu_rows) {
    for (const std::span<const Unit> units : units_of_both_kinds(cpu)) {
      for (const Unit& unit : units) {
        longest = std::max(longest, unit.decoration.size());
      }
    }
  }
  return longest;
}();

/// The start of a word as the grammars and the detector hold it: room for the longest label
/// and the longest decoration before it. Its size counts on past the room, so that a longer
/// word is known to be longer.
class Word {
 public:
  static constexpr std::size_t room = max_word_size + max_decoration;

  /// Starts a word.
  void clear() noexcept { size_ = 0; }

  /// Adds c, held while there is room.
  void add(char c) noexcept {
    if (size_ < room) {
      chars_[size_] = c;
    }
    ++size_;
  }

  /// Its size, counted past the room.
  [[nodiscard]] std::size_t size() const noexcept { return size_; }

  /// True when the room holds it whole.
  [[nodiscard]] bool whole() const noexcept { return size_ <= room; }

  /// What the room holds of it.
  [[nodiscard]] std::string_view view() const noexcept {
    return {chars_.data(), std::min(size_, room)};
  }

 private:
  std::array<char, room> chars_{};
  std::size_t size_ = 0;
};

/// What separates the items of an assembler's line.
constexpr bool is_space_or_tab(char c) noexcept {
  return c == ' ' || c == '\t';
}

/// What separates C's tokens, line ends made '\n'.
constexpr bool is_c_white_space(char c) noexcept {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f';
}

constexpr char upper(char c) noexcept {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

/// The value of c as a digit of radix, up to 16, or -1.
constexpr int digit_value(char c, unsigned radix) noexcept {
  int value = -1;
  if (is_digit(c)) {
    value = c - '0';
  } else if (upper(c) >= 'A' && upper(c) <= 'F') {
    value = upper(c) - 'A' + 10;
  }
  return value >= 0 && static_cast<unsigned>(value) < radix ? value : -1;
}

/// True when the first size bytes of a word, of which text holds the start, are directive, which
/// the forms give in upper case: directives are the same in any case.
inline bool same_word(std::string_view text, std::size_t size,
                      std::string_view directive) noexcept {
  return size == directive.size() && std::equal(text.begin(), text.end(), directive.begin(),
                                                [](char a, char b) { return upper(a) == b; });
}

/// True when word is one of words.
inline bool is_one_of(std::string_view word, const TextList& words) noexcept {
  return find_equal(words, word) != words.end();
}

inline constexpr std::string_view a_value = "a value";
inline constexpr std::string_view a_digit = "a digit";
inline constexpr std::string_view in_range = "a value from -128 to 255";
inline constexpr std::string_view a_closing_quote = "a closing quote";
inline constexpr std::string_view a_character = "a character";

}  // namespace offsetdb::reader_text
