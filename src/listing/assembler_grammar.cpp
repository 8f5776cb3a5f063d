// The listing reader's grammar for the assembler family: lines of a label, a data directive and
// values; and, in a whole program, the lines that define the wanted label's data among others.
#include "listing/assembler_grammar.hpp"

#include <algorithm>

#include "listing/reader_text.hpp"

namespace offsetdb::reader {

using namespace reader_text;

namespace {

// The byte GNU as takes for a backslash and c in a string, where c starts no number.
char gas_escaped(char c) noexcept {
  switch (c) {
    case 'b':
      return '\b';
    case 'f':
      return '\f';
    case 'n':
      return '\n';
    case 'r':
      return '\r';
    case 't':
      return '\t';
    case 'v':
      return '\v';
    default:
      return c;  // \\, \" and any other character stand for themselves
  }
}

}  // namespace

// Starts the value, or the string, that c opens; false when c opens none.
bool AssemblerGrammar::start_item(char c, Front& front) noexcept {
  if (directive_->strings.quotes.has(c)) {
    quote_ = c;
    state_ = State::in_string;
    return true;
  }
  if (directive_->strings_only || !(is_digit(c) || c == '-' || c == forms_->character_quote)) {
    return false;
  }
  start_value(c, front);
  return true;
}

void AssemblerGrammar::end_string(Front& front) noexcept {
  if (directive_->strings.zero_after) {
    *front.out++ = front.code(0);
  }
  state_ = State::after_value;
}

void AssemblerGrammar::take_string(char c, Front& front) noexcept {
  switch (state_) {
    case State::string_escape:
      if (is_digit(c)) {
        escape_ = static_cast<std::uint8_t>(c - '0');
        escape_digits_ = 1;
        state_ = State::string_octal;
      } else if (c == 'x' || c == 'X') {
        escape_ = 0;
        state_ = State::string_hex;
      } else {
        *front.out++ = front.code(static_cast<unsigned char>(gas_escaped(c)));
        state_ = State::in_string;
      }
      return;
    case State::string_octal:
      // As GNU as reads them: up to three digits, 8 and 9 among them.
      if (is_digit(c) && escape_digits_ < 3) {
        escape_ = static_cast<std::uint8_t>(escape_ * 8 + (c - '0'));
        ++escape_digits_;
        return;
      }
      break;
    case State::string_hex:
      if (const int digit = digit_value(c, 16); digit >= 0) {
        escape_ = static_cast<std::uint8_t>(escape_ * 16 + digit);  // every digit, modulo 256
        return;
      }
      break;
    case State::string_quote:
      state_ = State::in_string;
      if (c == quote_) {
        *front.out++ = front.code(static_cast<unsigned char>(c));  // 'It''s', as MASM reads it
        return;
      }
      end_string(front);
      step(c, front);
      return;
    default:
      if (c == quote_ && directive_->strings.doubled_quote) {
        state_ = State::string_quote;
      } else if (c == quote_) {
        end_string(front);
      } else if (c == '\\' && directive_->strings.escapes) {
        state_ = State::string_escape;
      } else {
        *front.out++ = front.code(static_cast<unsigned char>(c));
      }
      return;
  }
  *front.out++ = front.code(escape_);  // the escape's digits end before c
  state_ = State::in_string;
  take_string(c, front);
}

void AssemblerGrammar::step(char c, Front& front) noexcept {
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
      } else if (forms_->comment_starts.has(c)) {
        state_ = State::comment;
      } else if (forms_->name_starts.has(c)) {
        start_word(c, front);
      } else if (front.program) {
        skip_line(Owner::none, front);
        skip(c);
      } else {
        front.fail(front.column, label_allowed_ ? forms_->a_first_item : forms_->a_directive);
      }
      return;
    case State::word:
      if (forms_->name_chars.has(c)) {
        add_word_char(c);
        if (word_size_ > max_word_size && !front.program) {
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
      if (forms_->name_starts.has(c)) {
        start_word(c, front);
      } else if (front.program && !is_space_or_tab(c)) {
        skip_line(Owner::none, front);  // "x = 1", a macro's arguments: no data
        skip(c);
      } else if (!is_space_or_tab(c)) {
        front.fail(front.column, forms_->a_directive);
      }
      return;
    case State::after_directive:
    case State::after_comma:
      if (is_space_or_tab(c) || start_item(c, front)) {
        return;
      }
      if (forms_->comment_starts.has(c)) {
        continued_ = state_ == State::after_comma;  // a comma before a comment still goes on
        state_ = State::comment;
      } else {
        front.fail(front.column, directive_->strings_only ? "a string" : a_value);
      }
      return;
    case State::sign:
      if (digits_.take(c, directive_->numbers, front.column)) {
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
      if (c == forms_->character_quote && !directive_->unclosed_character) {
        front.fail(front.column, a_character);
        return;
      }
      character_ = static_cast<unsigned char>(c);
      state_ = c == '\\' && directive_->character_escapes ? State::char_escape : State::quote_close;
      return;
    case State::char_escape:
      // GNU as reads no number after the backslash as it does in strings.
      if (is_digit(c) || c == 'x' || c == 'X') {
        front.fail(front.column, "a simple escape such as \\n");
        return;
      }
      character_ = static_cast<unsigned char>(gas_escaped(c));
      state_ = State::quote_close;
      return;
    case State::quote_close:
      if (c != forms_->character_quote && !directive_->unclosed_character) {
        front.fail(front.column, a_closing_quote);
        return;
      }
      *front.out++ = front.code(character_);
      state_ = State::after_value;
      if (c != forms_->character_quote) {
        step(c, front);  // 'H, which ends before c
      }
      return;
    case State::after_value:
      if (c == ',') {
        state_ = State::after_comma;
      } else if (forms_->comment_starts.has(c)) {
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
    case State::string_quote:
      take_string(c, front);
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

void AssemblerGrammar::end_line(Front& front) noexcept {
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
        end_line(front);
        return;
      }
      break;
    case State::after_label:
      // A label with a colon may stand alone on its line; the directive follows on the next.
      if (front.program) {
        if (word_size_ == 0) {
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
      if (!label_allowed_ && word_size_ == 0) {
        break;
      }
      front.fail(front.column, forms_->a_directive);
      break;
    case State::sign:
      front.fail(front.column, a_digit);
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
      front.fail(front.column, a_closing_quote);  // GNU as takes no string across lines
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
    ++front.line;
    front.column = 0;
  }
}

void AssemblerGrammar::finish(Front& front) noexcept {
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
  }
}

void AssemblerGrammar::start_word(char c, const Front& front) noexcept {
  item_column_ = front.column;
  word_size_ = 0;
  add_word_char(c);
  state_ = State::word;
}

void AssemblerGrammar::add_word_char(char c) noexcept {
  if (word_size_ < sizeof word_) {
    word_[word_size_] = c;
  }
  ++word_size_;
}

std::string_view AssemblerGrammar::word() const noexcept {
  return {word_, std::min(word_size_, sizeof word_)};
}

namespace {

// Directives are the same in any case; the forms give them in upper case.
bool same_word(std::string_view text, std::size_t size, std::string_view directive) noexcept {
  return size == directive.size() && std::equal(text.begin(), text.end(), directive.begin(),
                                                [](char a, char b) { return upper(a) == b; });
}

}  // namespace

const DataDirective* AssemblerGrammar::directive() const noexcept {
  for (const DataDirective& directive : forms_->data_directives) {
    if (same_word(word(), word_size_, directive.word)) {
      return &directive;
    }
  }
  return nullptr;
}

bool AssemblerGrammar::word_is_wanted(Front& front) const noexcept {
  return front.wanted.empty() ? !front.found
                              : word_size_ <= sizeof word_ && front.is_wanted(word());
}

void AssemblerGrammar::end_word(char next, Front& front) noexcept {
  const bool first_word = label_allowed_ && front.values == 0 && !front.found;
  if (first_word && (is_space_or_tab(next) || next == '\n') &&
      std::ranges::any_of(forms_->unit_directives, [this](std::string_view directive) {
        return same_word(word(), word_size_, directive);
      })) {
    front.program = true;  // a unit: its one data definition is the listing
  }
  if (front.program) {
    end_program_word(next, front);
    return;
  }
  if (const DataDirective* const data = directive()) {
    label_allowed_ = false;
    directive_ = data;
    state_ = State::after_directive;
  } else if (label_allowed_ && (is_space_or_tab(next) || next == ':')) {
    label_allowed_ = false;
    // After a colon the label may end its line: word_size_ 0 tells end_line so.
    word_size_ = next == ':' ? 0 : word_size_;
    state_ = State::after_label;
  } else {
    // A label stands only before the first directive: elsewhere the word itself is wrong.
    front.fail(label_allowed_ ? front.column : item_column_, forms_->a_directive);
  }
}

// In a whole program a line is a label, alone or before a statement; data under a label, data
// that goes on from the line before, or any other statement.
void AssemblerGrammar::end_program_word(char next, Front& front) noexcept {
  if (const DataDirective* const data = directive()) {
    directive_ = data;
    take_data_line(front);
  } else if (label_allowed_ && (is_space_or_tab(next) || next == ':')) {
    label_owner_ = word_is_wanted(front) ? Owner::wanted : Owner::other;
    label_line_ = front.line;
    label_column_ = item_column_;
    label_allowed_ = false;
    word_size_ = next == ':' ? 0 : word_size_;
    state_ = State::after_label;
  } else {
    skip_line(Owner::none, front);
  }
}

// A line of data: under this line's label, under a label alone on the line before, or going on
// from the data before it. A label alone followed by another's data defines an empty listing.
void AssemblerGrammar::take_data_line(Front& front) noexcept {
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

void AssemblerGrammar::skip_line(Owner owner, Front& front) noexcept {
  if (owner == Owner::none) {
    end_pending_label(front);  // a statement: what stood before it has ended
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
void AssemblerGrammar::end_pending_label(Front& front) noexcept {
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
}

void AssemblerGrammar::start_value(char c, const Front& front) noexcept {
  item_column_ = front.column;
  if (c == forms_->character_quote) {
    state_ = State::quoted_char;
    return;
  }
  const bool negative = c == '-';
  digits_.start(negative, front.column);
  state_ = negative ? State::sign : State::digits;
  if (!negative) {
    digits_.take(c, directive_->numbers, front.column);
  }
}

// Takes c into the value, or ends the value before it and goes on in after; false when c is
// then the grammar's to read.
bool AssemblerGrammar::take_digit_or_end(char c, State after, Front& front) noexcept {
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

void AssemblerGrammar::end_value(Front& front) noexcept {
  const ValueEnd end = digits_.end(front.column);
  if (end.fault_column != 0) {
    front.fail(end.fault_column, end.expected);
    return;
  }
  *front.out++ = front.code(end.value);
}

}  // namespace offsetdb::reader
