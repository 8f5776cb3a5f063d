// The listing reader: a listing back to the bytes it stands for, each code raised by its
// position. It reads what offsetdb writes in every syntax, finding out which, and what a person
// edits into that; or, given a label, the data defined under it anywhere in a whole program.
//
// An assembler's listing is lines: CR, LF or CR LF line ends in any mix, blanks and tabs around
// items, the label on the first line (with a colon, alone on its line if need be) or none, then
// DB (in any case) or GNU as's .byte and the values, further lines that start with either, a
// line ending in a comma that goes on in the next, and ";" or "#" comments (after GNU as's data
// a ";" ends the statement on most processors). DB values are decimal, or hexadecimal as 0x1F
// (not for MASM) or 1Fh; .byte values follow C's radix (0x1f, 017), ca65's $1F and %101; any of
// them may be a character in single quotes ('A'), and in .byte GNU as's 'A or '\n. DB holds
// strings, nasm's backquoted ones with its escapes; GNU as's .ascii, .asciz and .string hold
// strings, with its escapes. A file that opens with a directive of a unit (PUBLIC, global,
// section, .data, ...) is read as a whole program: the one data definition in it is the
// listing, and a label alone on its line before a section or the like an empty one. A text
// with neither is no listing. A C listing is the values between the braces of the
// first "= {" initializer, in C's radix or as character constants, and a NAME_len of 0 when its
// one value only stands in for an empty array; a backslash before a line end splices the lines.
// Values run from -128 to 255, each taken modulo 256 as an assembler takes it. A UTF-8 byte-order
// mark at the start is skipped. The reader takes the listing in pieces of any size.
//
// A thin front reads what every syntax shares: the byte-order mark, the line ends, the line and
// column, the pieces, and the runs of values; the grammars of the assembler family
// (assembler_grammar.cpp) and of C (c_grammar.cpp) read the rest in the forms of their dialect
// (targets/dialect_forms.hpp), and where no syntax is named a detector picks one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "listing/assembler_grammar.hpp"
#include "listing/c_grammar.hpp"
#include "listing/grammar_detector.hpp"
#include "listing/read_error.hpp"
#include "listing/read_state.hpp"
#include "targets/targets.hpp"

namespace offsetdb {

/// How the reader takes runs of values: with the vector instructions of x86-64 (AVX2 where the
/// processor has them, SSE2, which every one has), or in a way every processor has. All give
/// the same results.
enum class ValuePath : std::uint8_t { avx2, sse2, portable };

/// Reads one listing, piece by piece.
class ListingReader {
 public:
  /// What read writes past a piece's own bytes, and finish at most: a byte held back, or an
  /// escape's UTF-8 whose digits came in pieces before.
  static constexpr std::size_t slack = 8;

  /// A reader of a listing in syntax, or of one whose syntax it finds out. With a label, it
  /// reads a whole program and takes the data defined under that label; the label must outlive
  /// the reader. The processor, where known, says what GNU as makes of a ';' after data.
  explicit ListingReader(std::optional<Syntax> syntax = std::nullopt, std::string_view label = {},
                         ValuePath value_path = fastest_value_path(),
                         std::optional<Cpu> cpu = std::nullopt) noexcept;

  /// True when this build and this processor have path.
  [[nodiscard]] static bool has_value_path(ValuePath path) noexcept;

  /// The fastest path this build and this processor have.
  [[nodiscard]] static ValuePath fastest_value_path() noexcept;

  /// Reads the next piece of the listing and writes the bytes it stands for at out, which has
  /// room for piece.size() + slack bytes; returns the count written, up to an error if there is
  /// one.
  std::size_t read(std::string_view piece, unsigned char* out) noexcept;

  /// Ends the listing and writes the bytes still held at out, which has room for slack; returns
  /// the count written.
  std::size_t finish(unsigned char* out) noexcept;

  /// True once the listing has begun: its label or data found.
  [[nodiscard]] bool has_listing() const noexcept { return front_.listed || front_.found; }

  /// True once the listing's data has begun: a value read, or the wanted label's data found.
  [[nodiscard]] bool has_data() const noexcept { return front_.values > 0 || front_.found; }

  /// True when the listing did not make sense.
  [[nodiscard]] bool failed() const noexcept { return front_.failed; }

  /// Where and why it did not.
  [[nodiscard]] const ReadError& error() const noexcept { return front_.error; }

 private:
  const char* read_values(const char* next, const char* end) noexcept;
  template <bool zero_prefix>
  const char* read_value_run(const char* next, const char* end) noexcept;
  void end_run(const char* first, const char* next, std::size_t taken) noexcept;
  const char* read_c(const char* next, const char* end) noexcept;
  void step(char c) noexcept;
  bool take_start_of_input(char c) noexcept;

  ValuePath value_path_;
  std::optional<Grammar> grammar_;  // nothing while the detector watches
  bool after_cr_ = false;           // the last byte was a carriage return
  std::uint8_t bom_size_ = 0;
  std::uint64_t bytes_seen_ = 0;
  std::string_view a_first_item_;  // what a cut byte-order mark is not
  reader::ReadState front_;
  reader::GrammarDetector detector_;
  reader::AssemblerGrammar assembler_;
  reader::CGrammar c_;
};

}  // namespace offsetdb
