// The listing reader's grammar for the assembler family: lines of a label, a data directive and
// values, in the words and forms of one dialect; and, in a whole program, the lines that define
// the wanted label's data among others.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "listing/read_state.hpp"
#include "listing/reader_text.hpp"
#include "listing/value_digits.hpp"
#include "targets/reader_forms.hpp"

namespace offsetdb::reader {

/// What a ';' after GNU as's data is: a comment, the end of the statement, or unknown where the
/// processor is not named, since GNU as takes it for either as the processor has it.
enum class Semicolon : std::uint8_t { comment, separator, unknown };

/// Reads an assembler's listing a byte at a time; its line ends come apart.
class AssemblerGrammar {
 public:
  /// A grammar of forms, which define a data directive at least; semicolon says what a ';'
  /// after GNU as's data is, where forms read GNU as's, comments what else opens a comment
  /// there, and line_comments what else does first on a line.
  explicit AssemblerGrammar(const ReaderForms& forms, Semicolon semicolon = Semicolon::unknown,
                            ByteSet comments = {}, ByteSet line_comments = {}) noexcept
      : forms_(&forms),
        directive_(&forms.data_directives().front()),
        semicolon_(forms.gas_semicolon ? semicolon : Semicolon::comment),
        comments_(forms.gas_semicolon ? comments : ByteSet()),
        line_comments_(forms.gas_semicolon ? line_comments : ByteSet()) {}

  /// Reads c, which ends no line.
  void step(char c, ReadState& front) noexcept {
    if (c == ';' && semicolon_ != Semicolon::comment && directive_->gas_statement) {
      take_semicolon(front);
    } else {
      take(c, front);
    }
  }

  /// Ends the line, or at a ';' that separates them, the statement.
  void end_line(ReadState& front, bool statement_only = false) noexcept;

  /// Ends the listing.
  void finish(ReadState& front) noexcept;

  /// True at the start of a line that goes on from nothing before it.
  [[nodiscard]] bool at_line_start() const noexcept {
    return state_ == State::line_start && !continued_ && !skip_continued_;
  }

  /// True where a value of the listing comes next: a run of values may be taken there.
  [[nodiscard]] bool before_value() const noexcept {
    return (state_ == State::after_comma || (state_ == State::line_start && continued_)) &&
           !directive_->strings_only;
  }

  /// How the values being read are written.
  [[nodiscard]] const ReaderNumbers& numbers() const noexcept { return directive_->numbers; }

  /// A run of values ending in a comma was taken.
  void took_run() noexcept { state_ = State::after_comma; }

 private:
  enum class State : std::uint8_t {
    line_start,       // blanks before the first item of a line
    word,             // in a label or a directive
    after_label,      // blanks between the label and the directive
    after_directive,  // blanks before the first value
    immediate,        // after sdcc's "#" before a value
    sign,             // a "-" with no digit yet
    digits,           // in a value
    after_value,      // blanks before a comma or the end of the line
    after_comma,      // blanks before the next value
    comment,          // from ";" or "#" to the end of the line
    quoted_char,      // after the quote that opens a character value
    char_escape,      // after a backslash there
    quote_close,      // before the quote that closes it, or the end of the value
    in_string,        // in a string of bytes
    string_escape,    // after a backslash in it
    string_octal,     // in the digits of \101
    string_hex,       // in the digits of \x41
    string_unicode,   // in the digits of nasm's \u00e9
    string_quote,     // after a quote in it that may be the first of two
    skipped,          // in a line of a whole program that holds none of the listing
    skipped_quoted,   // in a string or character in such a line
    skipped_comment,  // in a comment in such a line
    after_semicolon,  // blanks after a ';' that may end the statement or start a comment
    semicolon_word,   // the word after it
  };

  // What a whole program's line begins with, for the label alone on the line before it.
  enum class LineKind : std::uint8_t { closing, label, room, other };

  // Whose data the lines of a whole program hold.
  enum class Owner : std::uint8_t { none, wanted, other };

  void take(char c, ReadState& front) noexcept;
  void take_semicolon(ReadState& front) noexcept;
  void end_semicolon_word(ReadState& front) noexcept;
  bool start_item(char c, ReadState& front) noexcept;
  void take_character(char c, ReadState& front) noexcept;
  [[nodiscard]] bool is_sigil(char c) const noexcept;
  void take_nasm_escape(char c, ReadState& front) noexcept;
  static void put_utf8(std::uint32_t code, ReadState& front) noexcept;
  void end_string(ReadState& front) noexcept;
  void take_string(char c, ReadState& front) noexcept;
  void start_word(char c, const ReadState& front) noexcept;
  void end_word(char next, ReadState& front) noexcept;
  void end_program_word(char next, ReadState& front) noexcept;
  void start_value(char c, const ReadState& front) noexcept;
  bool take_digit_or_end(char c, State after, ReadState& front) noexcept;
  void end_value(ReadState& front) noexcept;
  void take_data_line(ReadState& front) noexcept;
  void skip_line(Owner owner, ReadState& front) noexcept;
  void skip(char c) noexcept;
  void end_pending_label(ReadState& front) noexcept;
  void end_program_line() noexcept;
  void classify_line(char next) noexcept;
  [[nodiscard]] bool skipping() const noexcept;
  void add_word_char(char c) noexcept;
  [[nodiscard]] std::string_view word() const noexcept;
  [[nodiscard]] const ReaderDirective* directive() const noexcept;
  [[nodiscard]] bool word_is_wanted(ReadState& front) const noexcept;
  [[nodiscard]] bool opens_comment(char c) const noexcept {
    return forms_->comment_starts.has(c) || comments_.has(c);
  }

  const ReaderForms* forms_;
  const ReaderDirective* directive_;  // whose values are read
  Semicolon semicolon_;
  ByteSet comments_;
  ByteSet line_comments_;
  State state_ = State::line_start;
  bool label_allowed_ = true;  // no directive seen yet
  bool continued_ = false;     // the line before ended in a comma
  bool double_colon_ = false;  // the label ended in "::"
  char quote_ = 0;
  std::uint8_t character_ = 0;  // a character value's code
  std::uint8_t escape_ = 0;     // the byte of a string's escape, so far
  std::uint8_t escape_digits_ = 0;
  std::uint32_t code_point_ = 0;  // of nasm's \u and \U
  std::uint64_t semicolon_column_ = 0;
  ValueDigits digits_;
  std::uint64_t item_column_ = 0;
  // A whole program's lines.
  bool skip_continued_ = false;     // a line that is not the listing's ended in a comma
  char last_skipped_ = 0;           // the last byte of a skipped line that is not a blank
  Owner run_ = Owner::none;         // whose data the line before defined
  Owner pending_ = Owner::none;     // whose label stood alone on the line before
  std::uint64_t pending_line_ = 0;  // where it stood
  std::uint64_t pending_column_ = 0;
  Owner label_owner_ = Owner::none;  // whose label stands on this line
  std::uint64_t label_line_ = 0;     // where it stands
  std::uint64_t label_column_ = 0;
  LineKind line_kind_ = LineKind::closing;
  std::string_view room_word_;  // the directive of a line of room
  reader_text::Word word_;
};

}  // namespace offsetdb::reader
