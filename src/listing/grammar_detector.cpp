// Which grammar reads a listing whose syntax is not named.
#include "listing/grammar_detector.hpp"

#include <algorithm>

#include "listing/reader_text.hpp"

namespace offsetdb::reader {

static_assert(std::ranges::all_of(c_forms.declaration_words,
                                  [](std::string_view word) { return word.size() < 16; }),
              "the detector holds a word one byte longer than any that opens a declaration");

std::optional<Grammar> GrammarDetector::pick(char c, bool at_line_start,
                                             std::uint64_t column) noexcept {
  if (in_word()) {
    if (!assembler_->name_chars.has(c)) {
      return reader_text::is_one_of(word(), c_->declaration_words()) ? Grammar::c
                                                                     : Grammar::assembler;
    }
    if (word_size_ == sizeof word_) {
      return Grammar::assembler;  // longer than any word that opens a declaration
    }
    word_[word_size_++] = c;
    return std::nullopt;
  }
  if (!at_line_start) {
    return std::nullopt;  // a comment, or in a whole program a line of no name
  }
  if (c_->comment_starts.has(c) && !assembler_->comment_starts.has(c)) {
    return Grammar::c;
  }
  if (assembler_->name_starts.has(c)) {
    word_column_ = column;
    word_[word_size_++] = c;
  }
  return std::nullopt;
}

}  // namespace offsetdb::reader
