// The listing reader: a DB listing back to the bytes it stands for, each code raised by its
// position. It reads what offsetdb writes and what a person edits into that: CR, LF or CR LF
// line ends, blanks and tabs around items, DB in any case, the label on the first line or none,
// further lines that start with DB, a line ending in a comma that goes on in the next, ";"
// comments, and values from -128 to 255. It takes the listing in pieces of any size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace offsetdb {

/// Where a listing stops making sense, and what was expected there.
struct ReadError {
  std::uint64_t line = 0;     ///< From 1.
  std::uint64_t column = 0;   ///< From 1, in bytes.
  std::string_view expected;  ///< For instance "a value".
};

/// Reads one listing, piece by piece.
class ListingReader {
 public:
  /// Reads the next piece of the listing and writes the bytes it stands for at out, which has
  /// room for piece.size() bytes; returns the count written, up to an error if there is one.
  std::size_t read(std::string_view piece, unsigned char* out) noexcept;

  /// Ends the listing and writes the byte of a value that ran up to its end at out, which has
  /// room for one; returns the count written.
  std::size_t finish(unsigned char* out) noexcept;

  /// True when the listing did not make sense.
  [[nodiscard]] bool failed() const noexcept { return state_ == State::failed; }

  /// Where and why it did not.
  [[nodiscard]] const ReadError& error() const noexcept { return error_; }

 private:
  enum class State : std::uint8_t {
    line_start,       // blanks before the first item of a line
    word,             // in a label or a directive
    after_label,      // blanks between the label and the directive
    after_directive,  // blanks before the first value
    sign,             // a "-" with no digit yet
    digits,           // in a value
    after_value,      // blanks before a comma or the end of the line
    after_comma,      // blanks before the next value
    comment,          // from ";" to the end of the line
    failed,
  };

  const char* read_values(const char* next, const char* end) noexcept;
  void step(char c) noexcept;
  void dispatch(char c) noexcept;
  void end_line() noexcept;
  void start_word(char c) noexcept;
  void end_word(char next) noexcept;
  void start_value(char c) noexcept;
  void end_value() noexcept;
  void fail(std::uint64_t column, std::string_view expected) noexcept;

  State state_ = State::line_start;
  bool label_allowed_ = true;  // no directive seen yet
  bool continued_ = false;     // the line before ended in a comma
  bool after_cr_ = false;      // the last byte was a carriage return
  bool negative_ = false;
  std::uint32_t magnitude_ = 0;
  std::uint64_t line_ = 1;
  std::uint64_t column_ = 0;  // of the byte last read
  std::uint64_t item_column_ = 0;
  std::size_t word_size_ = 0;
  char word_[2] = {};
  unsigned char position_ = 0;  // of the next byte, modulo 256
  unsigned char* out_ = nullptr;
  ReadError error_;
};

}  // namespace offsetdb
