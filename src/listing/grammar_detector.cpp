// Which grammar reads a listing whose syntax is not named.
#include "listing/grammar_detector.hpp"

#include <algorithm>

#include "common/range_search.hpp"
#include "listing/reader_text.hpp"

namespace offsetdb::reader {

// A first word this long is no C declaration's: the detector looks no further.
constexpr std::size_t longest_opening = 16;
static_assert(holds_for_all(c_forms.declaration_words,
                            [](std::string_view word) { return word.size() < longest_opening; }),
              "the detector stops at a word shorter than one that opens a declaration");

std::optional<Grammar> GrammarDetector::pick(char c, bool at_line_start,
                                             std::uint64_t column) noexcept {
  if (in_word()) {
    if (!assembler_->name_chars.has(c)) {
      return reader_text::is_one_of(word(), c_->declaration_words()) ? Grammar::c
                                                                     : Grammar::assembler;
    }
    if (word_.size() == longest_opening) {
      return Grammar::assembler;  // longer than any word that opens a declaration
    }
    word_.add(c);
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
    word_.add(c);
  }
  return std::nullopt;
}

}  // namespace offsetdb::reader
