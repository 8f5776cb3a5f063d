// The listing reader: a listing back to the bytes it stands for, each code raised by its
// position. It reads what offsetdb writes in every syntax, finding out which, and what a person
// edits into that; or, given a label, the data defined under it anywhere in a whole program.
//
// An assembler's listing is lines: CR, LF or CR LF line ends in any mix, blanks and tabs around
// items, the label on the first line (with a colon, alone on its line if need be) or none, then
// DB (in any case) or GNU as's .byte and the values, further lines that start with either, a
// line ending in a comma that goes on in the next, and ";" or "#" comments. DB values are
// decimal, or hexadecimal as 0x1F (not for MASM) or 1Fh; .byte values follow C's radix (0x1f,
// 017); any of them may be a character in single quotes ('A'). A file that opens with a
// directive of a unit (PUBLIC, global, section, .data, ...) is read as a whole program: the one
// data definition in it is the listing. A C listing is the values between the braces of the
// first "= {" initializer, in C's radix or as character constants, and a NAME_len of 0 when its
// one value only stands in for an empty array. Values run from -128 to 255, each taken modulo
// 256 as an assembler takes it. A UTF-8 byte-order mark at the start is skipped. The reader takes
// the listing in pieces of any size.
//
// The grammars live apart: the assembler family's lines in assembler_grammar.cpp, C's tokens in
// c_grammar.cpp, and here what both share, the fast path for runs of values among it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "targets/targets.hpp"

namespace offsetdb {

/// Why a reading failed.
enum class ReadFault : std::uint8_t {
  unexpected,     ///< The listing stops making sense at line and column.
  not_found,      ///< No data is defined under the label.
  defined_again,  ///< The label defines data a second time, at line and column.
};

/// Where a listing stops making sense, and what was expected there.
struct ReadError {
  ReadFault fault = ReadFault::unexpected;
  std::uint64_t line = 0;        ///< From 1.
  std::uint64_t column = 0;      ///< From 1, in bytes.
  std::string_view expected;     ///< For instance "a value".
  std::uint64_t first_line = 0;  ///< For defined_again, where the label's data is first.
};

/// How the reader takes runs of values: with the vector instructions of x86-64 (AVX2 where the
/// processor has them, SSE2, which every one has), or in a way every processor has. All give
/// the same results.
enum class ValuePath : std::uint8_t { avx2, sse2, portable };

/// Reads one listing, piece by piece.
class ListingReader {
 public:
  /// A reader of a listing in syntax, or of one whose syntax it finds out. With a label, it
  /// reads a whole program and takes the data defined under that label; the label must outlive
  /// the reader.
  explicit ListingReader(std::optional<Syntax> syntax = std::nullopt, std::string_view label = {},
                         ValuePath value_path = fastest_value_path()) noexcept;

  /// True when this build and this processor have path.
  [[nodiscard]] static bool has_value_path(ValuePath path) noexcept;

  /// The fastest path this build and this processor have.
  [[nodiscard]] static ValuePath fastest_value_path() noexcept;

  /// Reads the next piece of the listing and writes the bytes it stands for at out, which has
  /// room for piece.size() + 1 bytes; returns the count written, up to an error if there is one.
  std::size_t read(std::string_view piece, unsigned char* out) noexcept;

  /// Ends the listing and writes the bytes still held at out, which has room for two; returns
  /// the count written.
  std::size_t finish(unsigned char* out) noexcept;

  /// True when the listing did not make sense.
  [[nodiscard]] bool failed() const noexcept { return state_ == State::failed; }

  /// Where and why it did not.
  [[nodiscard]] const ReadError& error() const noexcept { return error_; }

 private:
  enum class State : std::uint8_t {
    // The lines of an assembler's listing.
    line_start,       // blanks before the first item of a line
    word,             // in a label or a directive
    after_label,      // blanks between the label and the directive
    after_directive,  // blanks before the first value
    sign,             // a "-" with no digit yet
    digits,           // in a value
    after_value,      // blanks before a comma or the end of the line
    after_comma,      // blanks before the next value
    comment,          // from ";" or "#" to the end of the line
    quoted_char,      // after the quote that opens a character value
    quote_close,      // before the quote that closes it
    skipped,          // in a line of a whole program that holds none of the listing
    skipped_quoted,   // in a string or character in such a line
    skipped_comment,  // in a comment in such a line
    // A C listing.
    c_code,           // outside the initializer
    c_word,           // in a name outside it
    c_length,         // in the number after NAME_len =
    c_slash,          // a "/" that may start a comment
    c_line_comment,   // from "//" or "#" to the end of the line
    c_block_comment,  // in /* */
    c_block_star,     // a "*" in /* */ that may end it
    c_quoted,         // in a string or character literal
    c_char,           // after the quote that opens a character value
    c_char_escape,    // after its backslash
    c_char_close,     // before its closing quote
    c_gap,            // before a value or the closing brace
    c_sign,           // a "-" or "+" with no digit yet
    c_digits,         // in a value
    c_after_value,    // before a comma or the closing brace
    failed,
  };

  // What the last token outside the initializer was, to find "= {" and "NAME_len = N".
  enum class Token : std::uint8_t { other, equals, length_name, length_equals };

  // Whose data the lines of a whole program hold.
  enum class Owner : std::uint8_t { none, wanted, other };

  const char* read_values(const char* next, const char* end) noexcept;
  template <bool c_radix>
  const char* read_value_run(const char* next, const char* end) noexcept;
  void end_run(const char* first, const char* next, std::size_t taken) noexcept;
  void step(char c) noexcept;
  void dispatch(char c) noexcept;
  void dispatch_c(char c) noexcept;
  void end_line() noexcept;
  void start_word(char c) noexcept;
  void end_word(char next) noexcept;
  void start_value(char c) noexcept;
  bool take_digit(char c) noexcept;
  bool take_digit_or_end(char c, State after) noexcept;
  void end_value() noexcept;
  void emit(std::uint32_t value) noexcept;
  void end_c_word() noexcept;
  void start_c_value(char c) noexcept;
  void take_c_char(char c) noexcept;
  void end_program_word(char next) noexcept;
  void take_data_line() noexcept;
  void skip_line(Owner owner) noexcept;
  void skip(char c) noexcept;
  void end_pending_label() noexcept;
  void define(Owner owner, std::uint64_t line, std::uint64_t column) noexcept;
  void end_program_line() noexcept;
  [[nodiscard]] bool skipping() const noexcept;
  void add_word_char(char c) noexcept;
  [[nodiscard]] std::string_view word() const noexcept;
  [[nodiscard]] bool word_is(std::string_view directive) const noexcept;
  [[nodiscard]] bool word_is_wanted() const noexcept;
  bool take_start_of_input(char c) noexcept;
  void take_c_brace(char c) noexcept;
  void finish_c() noexcept;
  void finish_program() noexcept;
  void fail(std::uint64_t column, std::string_view expected) noexcept;

  ValuePath value_path_;
  State state_ = State::line_start;
  State resume_ = State::c_code;  // where a C comment returns to
  Token token_ = Token::other;
  bool syntax_known_ = false;  // given, or found out from the first word
  bool label_allowed_ = true;  // no directive seen yet
  bool continued_ = false;     // the line before ended in a comma
  bool after_cr_ = false;      // the last byte was a carriage return
  bool c_radix_ = false;       // values follow C's radix (.byte, and C listings)
  bool negative_ = false;
  bool in_initializer_ = false;
  bool initializer_done_ = false;
  bool escaped_ = false;  // in a C literal, after a backslash
  char quote_ = 0;
  std::uint8_t radix_ = 10;
  std::uint8_t digit_count_ = 0;
  std::uint32_t magnitude_ = 0;
  std::uint64_t line_ = 1;
  std::uint64_t column_ = 0;  // of the byte last read
  std::uint64_t item_column_ = 0;
  std::uint64_t values_ = 0;               // values read
  std::optional<std::uint64_t> declared_;  // a C listing's NAME_len
  std::optional<unsigned char> held_;      // a C listing's first byte, until it is sure
  // A whole program's lines, with a label or after the directive that opens a unit.
  std::string_view wanted_;  // the label of the data to take; empty to take the one there is
  bool program_ = false;
  bool found_ = false;
  bool skip_continued_ = false;      // a line that is not the listing's ended in a comma
  char last_skipped_ = 0;            // the last byte of a skipped line that is not a blank
  Owner run_ = Owner::none;          // whose data the line before defined
  Owner pending_ = Owner::none;      // whose label stood alone on the line before
  Owner label_owner_ = Owner::none;  // whose label stands on this line
  std::uint64_t label_line_ = 0;     // where it stands
  std::uint64_t label_column_ = 0;
  std::uint64_t found_line_ = 0;
  // A C program's declarations.
  bool declarator_wanted_ = false;  // the last name declared is the wanted label
  bool c_word_seen_ = false;        // a named C listing has shown its first word
  std::uint32_t bracket_depth_ = 0;
  std::uint64_t skip_depth_ = 0;  // braces open in an initializer that is not the listing
  // Values written otherwise than in decimal.
  bool hex_prefix_ = false;  // after 0x
  bool hex_suffix_ = false;  // ended by h
  bool hex_letter_ = false;  // a digit A to F, which only hexadecimal takes
  std::uint64_t hex_letter_column_ = 0;
  std::uint32_t hex_magnitude_ = 0;
  bool masm_ = false;      // named MASM, which takes no 0x
  bool strict_c_ = false;  // named C: the first word must declare
  std::uint8_t bom_size_ = 0;
  std::uint64_t bytes_seen_ = 0;
  std::size_t word_size_ = 0;
  char word_[264] = {};         // the start of the word: any label, and a C array's NAME_len
  unsigned char position_ = 0;  // of the next byte, modulo 256
  unsigned char* out_ = nullptr;
  ReadError error_;
};

}  // namespace offsetdb
