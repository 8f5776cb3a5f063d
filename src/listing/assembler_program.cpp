// The assembler grammar's whole programs: the lines that define the wanted label's data among
// code, directives and others' data, and what a label alone on its line stands for.
#include <algorithm>

#include "common/range_search.hpp"
#include "listing/assembler_grammar.hpp"
#include "listing/reader_text.hpp"

namespace offsetdb::reader {

using namespace reader_text;

namespace {

// The word of words that word is, in any case, or nothing.
std::string_view one_of(std::string_view word, std::size_t size, const TextList& words) noexcept {
  const auto found = find_where(
      words, [word, size](std::string_view each) { return same_word(word, size, each); });
  return found == words.end() ? std::string_view() : *found;
}

}  // namespace

// What the line's first word shows of a label alone before it: a label of its own, a section
// or the like that leaves its listing empty, room, or code that the label marks.
void AssemblerGrammar::classify_line(char next) noexcept {
  room_word_ = one_of(word(), word_.size(), forms_->room_directives());
  if (next == ':') {
    line_kind_ = LineKind::label;
  } else if (!one_of(word(), word_.size(), forms_->closing_directives()).empty()) {
    line_kind_ = LineKind::closing;
  } else {
    line_kind_ = room_word_.empty() ? LineKind::other : LineKind::room;
  }
}

// In a whole program a line is a label, alone or before a statement; data under a label, data
// that goes on from the line before, or any other statement.
void AssemblerGrammar::end_program_word(char next, ReadState& front) noexcept {
  if (label_allowed_) {
    classify_line(next);
  }
  if (const ReaderDirective* const data = directive()) {
    directive_ = data;
    take_data_line(front);
  } else if (label_allowed_ && (is_space_or_tab(next) || next == ':')) {
    label_owner_ = word_is_wanted(front) ? Owner::wanted : Owner::other;
    label_line_ = front.line;
    label_column_ = item_column_;
    label_allowed_ = false;
    if (next == ':') {
      word_.clear();
    }
    state_ = State::after_label;
  } else {
    if (!label_allowed_ && label_owner_ == Owner::wanted) {
      // The statement after the wanted label on its line: room, or something else.
      const std::string_view room = one_of(word(), word_.size(), forms_->room_directives());
      if (!room.empty()) {
        front.hold_none(label_line_, label_column_, room);
      }
    }
    skip_line(Owner::none, front);
  }
}

// A line of data: under this line's label, under a label alone on the line before, or going on
// from the data before it. A label alone followed by another's data defines an empty listing.
void AssemblerGrammar::take_data_line(ReadState& front) noexcept {
  Owner owner = run_ == Owner::none ? Owner::other : run_;
  if (label_owner_ != Owner::none && pending_ == Owner::wanted) {
    end_pending_label(front);  // the label alone on the line before has no data
    if (front.failed) {
      return;
    }
    if (front.wanted.empty()) {
      label_owner_ = Owner::other;  // the one there is was that
    }
  }
  if (label_owner_ != Owner::none) {
    owner = label_owner_;
    front.define(owner == Owner::wanted, label_line_, label_column_);
  } else if (pending_ != Owner::none) {
    owner = pending_;
    front.define(owner == Owner::wanted, pending_line_, pending_column_);
  } else if (run_ == Owner::none && front.wanted.empty()) {
    // Data under no label, without one to look for: the one data definition there is.
    owner = front.found ? Owner::other : Owner::wanted;
    front.define(owner == Owner::wanted, front.line, item_column_);
  }
  pending_ = Owner::none;
  if (front.failed) {
    return;
  }
  run_ = owner;
  if (owner == Owner::wanted) {
    label_allowed_ = false;
    state_ = State::after_directive;
  } else {
    skip_line(owner, front);
  }
}

void AssemblerGrammar::skip_line(Owner owner, ReadState& front) noexcept {
  if (owner == Owner::none) {
    // A statement: what stood before it has ended, empty where the statement is a section or
    // the like; before room or code, a label alone marks no data.
    if (pending_ != Owner::none &&
        (line_kind_ == LineKind::room || line_kind_ == LineKind::other)) {
      if (pending_ == Owner::wanted) {
        front.hold_none(pending_line_, pending_column_,
                        line_kind_ == LineKind::room ? room_word_ : std::string_view());
      }
      pending_ = Owner::none;
    }
    end_pending_label(front);
    run_ = Owner::none;
  }
  last_skipped_ = 0;
  state_ = State::skipped;
}

// Only a comma at the end of a skipped line matters: the next line then goes on with it.
void AssemblerGrammar::skip(char c) noexcept {
  switch (state_) {
    case State::skipped:
      if (forms_->string_quotes.has(c)) {
        quote_ = c;
        state_ = State::skipped_quoted;
        last_skipped_ = c;
      } else if (forms_->comment_starts.has(c)) {
        state_ = State::skipped_comment;
      } else if (!is_space_or_tab(c)) {
        last_skipped_ = c;
      }
      return;
    case State::skipped_quoted:
      if (c == quote_) {
        state_ = State::skipped;
      }
      return;
    default:
      return;
  }
}

// The wanted label alone on its line, with no data after it, defines an empty listing.
void AssemblerGrammar::end_pending_label(ReadState& front) noexcept {
  if (pending_ == Owner::wanted) {
    front.define(true, pending_line_, pending_column_);
  }
  pending_ = Owner::none;
}

bool AssemblerGrammar::skipping() const noexcept {
  return state_ == State::skipped || state_ == State::skipped_quoted ||
         state_ == State::skipped_comment;
}

void AssemblerGrammar::end_program_line() noexcept {
  skip_continued_ = skipping() && last_skipped_ == ',';
  label_allowed_ = true;
  label_owner_ = Owner::none;
  line_kind_ = LineKind::closing;
}

}  // namespace offsetdb::reader
