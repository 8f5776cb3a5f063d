// Which grammar reads a listing whose syntax is not named: C's when a comment only C opens, or a
// word that opens a C declaration, comes first; the assembler family's otherwise.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "listing/reader_text.hpp"
#include "targets/reader_forms.hpp"

namespace offsetdb::reader {

/// Watches the start of a text, which the assembler grammar reads meanwhile, until it shows
/// which grammar it is in.
class GrammarDetector {
 public:
  GrammarDetector(const ReaderForms& assembler, const ReaderForms& c) noexcept
      : assembler_(&assembler), c_(&c) {}

  /// The grammar that c, at column, shows the text is in, or nothing yet; at_line_start says
  /// that the assembler grammar is at the start of a line that goes on from nothing before it.
  [[nodiscard]] std::optional<Grammar> pick(char c, bool at_line_start,
                                            std::uint64_t column) noexcept;

  /// True inside the text's first word.
  [[nodiscard]] bool in_word() const noexcept { return word_column_ != 0; }

  /// The text's first word, once C's.
  [[nodiscard]] std::string_view word() const noexcept { return word_.view(); }

  /// Where it began.
  [[nodiscard]] std::uint64_t word_column() const noexcept { return word_column_; }

 private:
  const ReaderForms* assembler_;
  const ReaderForms* c_;
  std::uint64_t word_column_ = 0;  // 0 before the first word
  reader_text::Word word_;
};

}  // namespace offsetdb::reader
