// The listing reader's grammar for C: the values of an array's initializer among declarations,
// comments, strings and preprocessor lines; in a whole program, the initializer of the wanted
// array among others.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "listing/read_state.hpp"
#include "listing/reader_text.hpp"
#include "listing/value_digits.hpp"
#include "targets/reader_forms.hpp"

namespace offsetdb::reader {

/// Reads a C listing a byte at a time, its line ends made '\n'.
class CGrammar {
 public:
  /// Strict, the text's first word must open a declaration.
  CGrammar(const ReaderForms& forms, bool strict) noexcept : forms_(&forms), strict_(strict) {}

  /// Reads c.
  void step(char c, ReadState& front) noexcept {
    if (backslash_ || c == '\\') {
      splice(c, front);  // inline, the test alone: every byte of a C listing comes here
    } else {
      take(c, front);
    }
  }

  /// Takes word, which began at column, as the text's first; the byte after it comes next.
  void take_first_word(std::string_view word, std::uint64_t column, ReadState& front) noexcept;

  /// Ends the listing.
  void finish(ReadState& front) noexcept;

 private:
  enum class State : std::uint8_t {
    code,              // outside the initializer
    word,              // in a name outside it
    length,            // in the number after NAME_len =
    slash,             // a "/" that may start a comment
    line_comment,      // from "//" or "#" to the end of the line
    block_comment,     // in /* */
    block_star,        // a "*" in /* */ that may end it
    quoted,            // in a string or character literal
    character,         // after the quote that opens a character value
    character_escape,  // after its backslash
    character_octal,   // in the digits of '\101'
    character_hex,     // in the digits of '\x41'
    character_close,   // before its closing quote
    gap,               // before a value or the closing brace
    sign,              // a "-" or "+" with no digit yet
    digits,            // in a value
    after_value,       // before a comma or the closing brace
  };

  // What the last token outside the initializer was, to find "= {" and "NAME_len = N".
  enum class Token : std::uint8_t { other, equals, length_name, length_equals };

  void splice(char c, ReadState& front) noexcept;
  void take(char c, ReadState& front) noexcept;
  void end_word(ReadState& front) noexcept;
  void start_value(char c, ReadState& front) noexcept;
  void take_character(char c, ReadState& front) noexcept;
  void take_brace(char c, ReadState& front) noexcept;
  void emit(std::uint32_t value, ReadState& front) noexcept;
  void add_word_char(char c) noexcept;
  [[nodiscard]] std::string_view word() const noexcept;

  const ReaderForms* forms_;
  bool strict_;             // named C: the first word must declare
  bool word_seen_ = false;  // the first word has been read
  State state_ = State::code;
  State resume_ = State::code;  // where a comment returns to
  Token token_ = Token::other;
  bool in_initializer_ = false;
  bool initializer_done_ = false;
  bool escaped_ = false;    // in a literal, after a backslash
  bool backslash_ = false;  // the last byte was a backslash, which may splice two lines
  char quote_ = 0;
  std::uint8_t character_ = 0;  // a character value's code
  std::uint32_t escape_ = 0;    // an escape's value, so far
  std::uint8_t escape_digits_ = 0;
  ValueDigits digits_;
  std::uint64_t item_line_ = 0;  // where the word began
  std::uint64_t item_column_ = 0;
  std::optional<std::uint64_t> declared_;  // NAME_len
  std::optional<unsigned char> held_;      // the first byte, until it is sure
  // A whole program's declarations.
  bool declarator_wanted_ = false;  // the last name declared is the wanted label
  std::uint32_t bracket_depth_ = 0;
  std::uint64_t skip_depth_ = 0;  // braces open in an initializer that is not the listing
  std::uint64_t label_line_ = 0;  // where the wanted name is declared
  std::uint64_t label_column_ = 0;
  reader_text::Word word_;
};

}  // namespace offsetdb::reader
