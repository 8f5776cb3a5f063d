// The listing reader's grammar for the assembler family: lines of a label, a data directive and
// values; and, in a whole program, the lines that define the wanted label's data among others.
#include "listing/assembler_grammar.hpp"

#include <algorithm>

#include "common/range_search.hpp"
#include "listing/reader_text.hpp"

namespace offsetdb::reader {

using namespace reader_text;

// Starts the value, or the string, that c opens; false when c opens none.
bool AssemblerGrammar::start_item(char c, ReadState& front) noexcept {
  if (directive_->strings.quotes.has(c)) {
    quote_ = c;
    state_ = State::in_string;
    return true;
  }
  if (directive_->strings_only ||
      !(is_digit(c) || c == '-' || c == forms_->character_quote || is_sigil(c) ||
        (c == directive_->numbers.immediate && state_ != State::immediate))) {
    return false;
  }
  if (c == directive_->numbers.immediate) {
    state_ = State::immediate;  // sdcc's .db #0x48: the value follows
    return true;
  }
  start_value(c, front);
  return true;
}

void AssemblerGrammar::take(char c, ReadState& front) noexcept {
  switch (state_) {
    case State::line_start:
      if (is_space_or_tab(c)) {
        return;
      }
      if (continued_) {
        if (!start_item(c, front)) {
          front.fail(front.column, directive_->strings_only ? "a string" : a_value);
        }
      } else if (skip_continued_) {
        skip_line(run_, front);  // the values of another's definition go on
        skip(c);
      } else if (opens_comment(c) || line_comments_.has(c)) {
        state_ = State::comment;
      } else if (forms_->name_starts.has(c)) {
        start_word(c, front);
      } else if (front.program) {
        line_kind_ = LineKind::closing;  // no word: "[section .data]", a local label "1$:"
        skip_line(Owner::none, front);
        skip(c);
      } else {
        front.fail(front.column, label_allowed_ ? forms_->a_first_item() : forms_->a_directive());
      }
      return;
    case State::word:
      if (forms_->name_chars.has(c)) {
        add_word_char(c);
        if (word_.size() > max_word_size && !front.program) {
          front.fail(item_column_, "a label of at most 255 characters");
        }
        return;
      }
      end_word(c, front);
      if (front.failed) {
        return;
      }
      if (state_ == State::after_directive) {
        step(c, front);
      } else if (state_ == State::skipped) {
        skip(c);
      }
      return;
    case State::after_label:
      if (c == ':' && word_.size() == 0 && !double_colon_) {
        double_colon_ = true;  // sdas's NAME:: makes the label global
      } else if (forms_->name_starts.has(c)) {
        start_word(c, front);
      } else if (front.program && !is_space_or_tab(c)) {
        skip_line(Owner::none, front);  // "x = 1", a macro's arguments: no data
        skip(c);
      } else if (!is_space_or_tab(c)) {
        front.fail(front.column, forms_->a_directive());
      }
      return;
    case State::after_directive:
    case State::after_comma:
      if (is_space_or_tab(c) || start_item(c, front)) {
        return;
      }
      if (opens_comment(c)) {
        continued_ = state_ == State::after_comma;  // a comma before a comment still goes on
        state_ = State::comment;
      } else {
        front.fail(front.column, directive_->strings_only ? "a string" : a_value);
      }
      return;
    case State::immediate:
      if (!start_item(c, front)) {
        front.fail(front.column, a_value);
      }
      return;
    case State::sign:
      if (digits_.take_sigil(c, directive_->numbers) ||
          digits_.take(c, directive_->numbers, front.column)) {
        state_ = State::digits;
      } else {
        front.fail(front.column, a_digit);
      }
      return;
    case State::digits:
      if (!take_digit_or_end(c, State::after_value, front)) {
        step(c, front);
      }
      return;
    case State::quoted_char:
    case State::char_escape:
    case State::quote_close:
      take_character(c, front);
      return;
    case State::after_value:
      if (c == ',') {
        state_ = State::after_comma;
      } else if (opens_comment(c)) {
        continued_ = false;
        state_ = State::comment;
      } else if (!is_space_or_tab(c)) {
        front.fail(front.column, "a comma or the end of the line");
      }
      return;
    case State::in_string:
    case State::string_escape:
    case State::string_octal:
    case State::string_hex:
    case State::string_unicode:
    case State::string_quote:
      take_string(c, front);
      return;
    case State::after_semicolon:
      if (forms_->name_starts.has(c)) {
        word_.clear();
        add_word_char(c);
        state_ = State::semicolon_word;
      } else if (!is_space_or_tab(c)) {
        state_ = State::comment;
      }
      return;
    case State::semicolon_word:
      if (forms_->name_chars.has(c)) {
        add_word_char(c);
      } else {
        end_semicolon_word(front);
      }
      return;
    case State::skipped:
    case State::skipped_quoted:
    case State::skipped_comment:
      skip(c);
      return;
    case State::comment:
      return;
  }
}

void AssemblerGrammar::end_line(ReadState& front, bool statement_only) noexcept {
  switch (state_) {
    case State::line_start:
      if (continued_) {
        front.fail(front.column, a_value);  // a blank line ends a definition left open
      }
      break;
    case State::word:
      end_word('\n', front);
      if (front.failed) {
        return;
      }
      continued_ = false;
      if (state_ == State::skipped) {
        end_line(front, statement_only);
        return;
      }
      break;
    case State::after_label:
      // A label with a colon may stand alone on its line; the directive follows on the next.
      if (front.program) {
        if (word_.size() == 0) {
          end_pending_label(front);
          pending_ = label_owner_;
          pending_line_ = label_line_;
          pending_column_ = label_column_;
          run_ = Owner::none;
        } else {
          skip_line(Owner::none, front);  // one word, an instruction such as ret
        }
        break;
      }
      if (!label_allowed_ && word_.size() == 0) {
        break;
      }
      front.fail(front.column, forms_->a_directive());
      break;
    case State::sign:
      front.fail(front.column, a_digit);
      break;
    case State::immediate:
      front.fail(front.column, a_value);
      break;
    case State::digits:
      end_value(front);
      continued_ = false;
      break;
    case State::quote_close:
      if (directive_->unclosed_character) {
        *front.out++ = front.code(character_);
        continued_ = false;
        break;
      }
      front.fail(front.column, a_closing_quote);
      break;
    case State::quoted_char:
    case State::char_escape:
      front.fail(front.column, a_character);
      break;
    case State::in_string:
    case State::string_escape:
    case State::string_octal:
    case State::string_hex:
    case State::string_unicode:
      front.fail(front.column, a_closing_quote);  // GNU as takes no string across lines
      break;
    case State::semicolon_word:
      end_semicolon_word(front);
      break;
    case State::string_quote:
      end_string(front);
      continued_ = false;
      break;
    case State::after_directive:
    case State::after_value:
      continued_ = false;
      break;
    case State::after_comma:
      continued_ = true;
      break;
    default:
      break;
  }
  if (!front.failed) {
    if (front.program) {
      end_program_line();
    }
    state_ = State::line_start;
    if (!statement_only) {
      ++front.line;
      front.column = 0;
    }
  }
}

void AssemblerGrammar::finish(ReadState& front) noexcept {
  const bool open_after_comma =
      state_ == State::after_comma ||
      ((state_ == State::line_start || state_ == State::comment) && continued_);
  if (open_after_comma) {
    front.fail(front.column + 1, a_value);  // the end stands just after the last byte
  } else if (state_ != State::line_start) {
    ++front.column;
    end_line(front);
  }
  if (front.program && !front.failed) {
    end_pending_label(front);
    front.finish_program();
  } else if (!front.failed) {
    front.finish_listing();
  }
}

void AssemblerGrammar::start_word(char c, const ReadState& front) noexcept {
  item_column_ = front.column;
  word_.clear();
  double_colon_ = false;
  add_word_char(c);
  state_ = State::word;
}

void AssemblerGrammar::add_word_char(char c) noexcept {
  word_.add(c);
}

std::string_view AssemblerGrammar::word() const noexcept {
  return word_.view();
}

const ReaderDirective* AssemblerGrammar::directive() const noexcept {
  for (const ReaderDirective& directive : forms_->data_directives()) {
    if (same_word(word(), word_.size(), directive.word())) {
      return &directive;
    }
  }
  return nullptr;
}

bool AssemblerGrammar::word_is_wanted(ReadState& front) const noexcept {
  return front.wanted.empty() ? !front.found : word_.whole() && front.is_wanted(word());
}

void AssemblerGrammar::end_word(char next, ReadState& front) noexcept {
  const bool first_word = label_allowed_ && front.values == 0 && !front.found;
  if (first_word && (is_space_or_tab(next) || next == '\n') &&
      holds_for_any(forms_->unit_directives(), [this](std::string_view directive) {
        return same_word(word(), word_.size(), directive);
      })) {
    front.program = true;  // a unit: its one data definition is the listing
  }
  if (front.program) {
    end_program_word(next, front);
    return;
  }
  if (const ReaderDirective* const data = directive()) {
    label_allowed_ = false;
    front.listed = true;
    directive_ = data;
    state_ = State::after_directive;
  } else if (label_allowed_ && (is_space_or_tab(next) || next == ':')) {
    label_allowed_ = false;
    front.listed = true;
    // After a colon the label may end its line: an empty word tells end_line so.
    if (next == ':') {
      word_.clear();
    }
    state_ = State::after_label;
  } else {
    // A label stands only before the first directive: elsewhere the word itself is wrong.
    front.fail(label_allowed_ ? front.column : item_column_, forms_->a_directive());
  }
}

void AssemblerGrammar::start_value(char c, const ReadState& front) noexcept {
  item_column_ = front.column;
  if (c == forms_->character_quote) {
    state_ = State::quoted_char;
    return;
  }
  const bool negative = c == '-';
  digits_.start(negative, front.column);
  state_ = negative ? State::sign : State::digits;
  if (!negative && !digits_.take_sigil(c, directive_->numbers)) {
    digits_.take(c, directive_->numbers, front.column);
  }
}

bool AssemblerGrammar::is_sigil(char c) const noexcept {
  return holds_for_any(directive_->numbers.sigils(),
                       [c](RadixLetter sigil) { return sigil.letter == c; });
}

// Takes c into the value, or ends the value before it and goes on in after; false when c is
// then the grammar's to read.
bool AssemblerGrammar::take_digit_or_end(char c, State after, ReadState& front) noexcept {
  if (digits_.take(c, directive_->numbers, front.column)) {
    return true;
  }
  end_value(front);
  if (front.failed) {
    return true;
  }
  state_ = after;
  return false;
}

void AssemblerGrammar::end_value(ReadState& front) noexcept {
  const ValueEnd end = digits_.end(front.column);
  if (end.fault_column != 0) {
    front.fail(end.fault_column, end.expected);
    return;
  }
  *front.out++ = front.code(end.value);
}

// A ';' after GNU as's data: on x86, ARM, AArch64, RISC-V, MIPS and the 68000 the end of the
// statement, on the AVR a comment. Where the processor is not named, a comment, unless data follows
// it.
void AssemblerGrammar::take_semicolon(ReadState& front) noexcept {
  switch (state_) {
    case State::comment:
    case State::quoted_char:
    case State::char_escape:
    case State::in_string:
    case State::string_escape:
    case State::string_octal:
    case State::string_hex:
    case State::string_unicode:
    case State::skipped_quoted:
    case State::skipped_comment:
    case State::after_semicolon:
    case State::semicolon_word:
      take(';', front);  // a character, or in a comment
      return;
    default:
      break;
  }
  if (semicolon_ == Semicolon::separator) {
    if (state_ == State::after_comma || (state_ == State::line_start && continued_)) {
      front.fail(front.column, a_value);  // a statement does not go on past its end
    } else if (state_ != State::line_start) {
      end_line(front, true);
    }
    return;
  }
  // In a whole program, data after a ';' is the listing's only where it goes on with it.
  const bool others = front.program && state_ == State::line_start && run_ != Owner::wanted &&
                      pending_ != Owner::wanted;
  if (skipping() || others) {
    take(';', front);
    return;
  }
  semicolon_column_ = front.column;
  take(';', front);
  if (state_ == State::comment) {
    state_ = State::after_semicolon;
  }
}

// The first word after a ';' whose meaning is unknown: data there is lost or kept as the
// processor has it.
void AssemblerGrammar::end_semicolon_word(ReadState& front) noexcept {
  if (directive() != nullptr) {
    front.failed = true;
    front.error = {ReadFault::semicolon, front.line, semicolon_column_, {}, 0};
    return;
  }
  state_ = State::comment;
}

}  // namespace offsetdb::reader
