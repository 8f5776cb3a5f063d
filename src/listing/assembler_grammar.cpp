// The listing reader's grammar for the assembler family: lines of a label, DB or .byte and
// values; and, in a whole program, the lines that define the wanted label's data among others.
#include <algorithm>
#include <iterator>

#include "listing/listing_reader.hpp"
#include "listing/reader_text.hpp"

namespace offsetdb {
namespace {

using namespace reader_text;

constexpr bool is_value_start(char c) noexcept {
  return is_digit(c) || c == '-' || c == '\'';
}

// The directives a unit opens with, in MASM's, nasm's and GNU as's words: a file that opens
// with one is a whole program.
constexpr std::string_view unit_directives[] = {"PUBLIC",  ".DATA",    ".CODE", ".MODEL",  ".386",
                                                "GLOBAL",  "SECTION",  "BITS",  "DEFAULT", ".GLOBL",
                                                ".GLOBAL", ".SECTION", ".TEXT"};

}  // namespace

void ListingReader::dispatch(char c) noexcept {
  switch (state_) {
    case State::line_start:
      if (is_blank(c)) {
        return;
      }
      if (continued_) {
        is_value_start(c) ? start_value(c) : fail(column_, a_value);
      } else if (skip_continued_) {
        skip_line(run_);  // the values of another's definition go on
        skip(c);
      } else if (c == ';' || c == '#') {
        state_ = State::comment;
      } else if (c == '/' && label_allowed_ && !syntax_known_) {
        syntax_known_ = true;  // a C listing that opens with a comment
        c_radix_ = true;
        state_ = State::c_code;
        dispatch_c(c);
      } else if (is_word_start(c)) {
        start_word(c);
      } else if (program_) {
        skip_line(Owner::none);
        skip(c);
      } else {
        fail(column_, label_allowed_ ? "a label or DB" : the_directive);
      }
      return;
    case State::word:
      if (is_word_char(c)) {
        add_word_char(c);
        if (word_size_ > max_word_size && !program_) {
          fail(item_column_, "a label of at most 255 characters");
        }
        return;
      }
      end_word(c);
      if (state_ == State::after_directive) {
        dispatch(c);
      } else if (state_ == State::c_code) {
        dispatch_c(c);
      } else if (state_ == State::skipped) {
        skip(c);
      }
      return;
    case State::after_label:
      if (is_word_start(c)) {
        start_word(c);
      } else if (program_ && !is_blank(c)) {
        skip_line(Owner::none);  // "x = 1", a macro's arguments: no data
        skip(c);
      } else if (!is_blank(c)) {
        fail(column_, the_directive);
      }
      return;
    case State::after_directive:
    case State::after_comma:
      if (is_value_start(c)) {
        start_value(c);
      } else if (c == ';' || c == '#') {
        continued_ = state_ == State::after_comma;  // a comma before a comment still goes on
        state_ = State::comment;
      } else if (!is_blank(c)) {
        fail(column_, a_value);
      }
      return;
    case State::sign:
      if (!take_digit(c)) {
        fail(column_, a_digit);
      }
      return;
    case State::digits:
      if (!take_digit_or_end(c, State::after_value)) {
        dispatch(c);
      }
      return;
    case State::quoted_char:
      if (c == '\'') {
        fail(column_, a_character);
        return;
      }
      magnitude_ = static_cast<unsigned char>(c);
      state_ = State::quote_close;
      return;
    case State::quote_close:
      if (c != '\'') {
        fail(column_, a_closing_quote);
        return;
      }
      emit(magnitude_);
      state_ = State::after_value;
      return;
    case State::after_value:
      if (c == ',') {
        state_ = State::after_comma;
      } else if (c == ';' || c == '#') {
        continued_ = false;
        state_ = State::comment;
      } else if (!is_blank(c)) {
        fail(column_, "a comma or the end of the line");
      }
      return;
    case State::skipped:
    case State::skipped_quoted:
    case State::skipped_comment:
      skip(c);
      return;
    default:
      return;  // a comment, or a listing already failed
  }
}

void ListingReader::end_line() noexcept {
  switch (state_) {
    case State::line_start:
      if (continued_) {
        fail(column_, a_value);  // a blank line ends a definition that a comma left open
      }
      break;
    case State::word:
      end_word('\n');
      if (state_ == State::c_code) {
        dispatch_c('\n');
        ++line_;
        column_ = 0;
        return;
      }
      if (state_ == State::failed) {
        return;
      }
      continued_ = false;
      if (state_ == State::skipped) {
        end_line();
        return;
      }
      break;
    case State::after_label:
      // A label with a colon may stand alone on its line; the directive follows on the next.
      if (program_) {
        if (word_size_ == 0) {
          end_pending_label();
          pending_ = label_owner_;
          run_ = Owner::none;
        } else {
          skip_line(Owner::none);  // one word, an instruction such as ret
        }
        break;
      }
      if (!label_allowed_ && word_size_ == 0) {
        break;
      }
      fail(column_, the_directive);
      break;
    case State::sign:
      fail(column_, a_digit);
      break;
    case State::digits:
      end_value();
      continued_ = false;
      break;
    case State::quoted_char:
    case State::quote_close:
      fail(column_, state_ == State::quoted_char ? a_character : a_closing_quote);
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
  if (state_ != State::failed) {
    if (program_) {
      end_program_line();
    }
    state_ = State::line_start;
    ++line_;
    column_ = 0;
  }
}

void ListingReader::start_word(char c) noexcept {
  item_column_ = column_;
  word_size_ = 0;
  add_word_char(c);
  state_ = State::word;
}

void ListingReader::end_word(char next) noexcept {
  const bool first_word = label_allowed_ && values_ == 0 && !found_;
  if (first_word && !c_radix_ && (is_blank(next) || next == '\n') &&
      std::any_of(std::begin(unit_directives), std::end(unit_directives),
                  [this](std::string_view directive) { return word_is(directive); })) {
    program_ = true;  // a unit: its one data definition is the listing
  }
  if (first_word && !syntax_known_ && declares_in_c(word())) {
    syntax_known_ = true;
    c_radix_ = true;
    token_ = Token::other;
    state_ = State::c_code;
    end_c_word();
    return;
  }
  if (program_) {
    syntax_known_ = true;  // the first statement has shown it is no C
    end_program_word(next);
    return;
  }
  if (word_is("DB") || word_is(".BYTE")) {
    label_allowed_ = false;
    syntax_known_ = true;
    c_radix_ = word_is(".BYTE");  // GNU as reads 010 as octal
    state_ = State::after_directive;
  } else if (label_allowed_ && (is_blank(next) || next == ':')) {
    label_allowed_ = false;
    // After a colon the label may end its line: word_size_ 0 tells end_line so.
    word_size_ = next == ':' ? 0 : word_size_;
    state_ = State::after_label;
  } else {
    // A label stands only before the first directive: elsewhere the word itself is wrong.
    fail(label_allowed_ ? column_ : item_column_, the_directive);
  }
}

// In a whole program a line is a label, alone or before a statement; data under a label, data
// that goes on from the line before, or any other statement.
void ListingReader::end_program_word(char next) noexcept {
  if (word_is("DB") || word_is(".BYTE")) {
    c_radix_ = word_is(".BYTE");
    take_data_line();
  } else if (label_allowed_ && (is_blank(next) || next == ':')) {
    label_owner_ = word_is_wanted() ? Owner::wanted : Owner::other;
    label_line_ = line_;
    label_column_ = item_column_;
    label_allowed_ = false;
    word_size_ = next == ':' ? 0 : word_size_;
    state_ = State::after_label;
  } else {
    skip_line(Owner::none);
  }
}

// A line of data: under this line's label, under a label alone on the line before, or going on
// from the data before it.
void ListingReader::take_data_line() noexcept {
  Owner owner = run_ == Owner::none ? Owner::other : run_;
  if (label_owner_ != Owner::none) {
    owner = label_owner_;
    define(owner, label_line_, label_column_);
  } else if (pending_ != Owner::none) {
    owner = pending_;
    define(owner, label_line_, label_column_);
  }
  pending_ = Owner::none;
  if (failed()) {
    return;
  }
  run_ = owner;
  if (owner == Owner::wanted) {
    label_allowed_ = false;
    state_ = State::after_directive;
  } else {
    skip_line(owner);
  }
}

// The data of a label begins: the wanted one's only once, and without a label to look for,
// only one at all.
void ListingReader::define(Owner owner, std::uint64_t line, std::uint64_t column) noexcept {
  if (owner == Owner::wanted) {
    if (found_) {
      state_ = State::failed;
      error_ = {ReadFault::defined_again, line, column, {}, found_line_};
      return;
    }
    found_ = true;
    found_line_ = line;
  } else if (wanted_.empty() && found_) {
    line_ = line;
    fail(column, "no second data definition (-n NAME takes one of several)");
  }
}

void ListingReader::skip_line(Owner owner) noexcept {
  if (owner == Owner::none) {
    end_pending_label();  // a statement: what stood before it has ended
    run_ = Owner::none;
  }
  last_skipped_ = 0;
  state_ = State::skipped;
}

// Only a comma at the end of a skipped line matters: the next line then goes on with it.
void ListingReader::skip(char c) noexcept {
  switch (state_) {
    case State::skipped:
      if (c == '\'' || c == '"') {
        quote_ = c;
        state_ = State::skipped_quoted;
        last_skipped_ = c;
      } else if (c == ';' || c == '#') {
        state_ = State::skipped_comment;
      } else if (!is_blank(c)) {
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
void ListingReader::end_pending_label() noexcept {
  if (pending_ == Owner::wanted) {
    define(pending_, label_line_, label_column_);
  }
  pending_ = Owner::none;
}

bool ListingReader::skipping() const noexcept {
  return state_ == State::skipped || state_ == State::skipped_quoted ||
         state_ == State::skipped_comment;
}

void ListingReader::end_program_line() noexcept {
  skip_continued_ = skipping() && last_skipped_ == ',';
  label_allowed_ = true;
  label_owner_ = Owner::none;
}

void ListingReader::finish_program() noexcept {
  end_pending_label();
  if (failed()) {
    return;
  }
  if (found_) {
    return;
  }
  if (wanted_.empty()) {
    fail(column_ + 1, "a data definition");
  } else {
    state_ = State::failed;
    error_ = {ReadFault::not_found, line_, column_, {}, 0};
  }
}

}  // namespace offsetdb
