// The listing reader's grammar for C: the values of an array's initializer among declarations,
// comments, strings and preprocessor lines; in a whole program, the initializer of the wanted
// array among others.
#include <algorithm>
#include <iterator>

#include "listing/listing_reader.hpp"
#include "listing/reader_text.hpp"

namespace offsetdb {
namespace {

using namespace reader_text;

// The byte a simple escape after a backslash stands for, or -1.
int escaped_byte(char c) noexcept {
  switch (c) {
    case 'n':
      return '\n';
    case 't':
      return '\t';
    case 'r':
      return '\r';
    case '0':
      return 0;
    case 'a':
      return '\a';
    case 'b':
      return '\b';
    case 'f':
      return '\f';
    case 'v':
      return '\v';
    case '\\':
    case '\'':
    case '"':
    case '?':
      return static_cast<unsigned char>(c);
    default:
      return -1;
  }
}

constexpr std::string_view comma_or_brace = "a comma or '}'";

}  // namespace

void ListingReader::dispatch_c(char c) noexcept {
  switch (state_) {
    case State::c_code:
      if (c == '/') {
        resume_ = State::c_code;
        state_ = State::c_slash;
      } else if (c == '#') {
        resume_ = State::c_code;
        state_ = State::c_line_comment;  // a preprocessor line
      } else if (c == '"' || c == '\'') {
        quote_ = c;
        state_ = State::c_quoted;
        token_ = Token::other;
      } else if (c == '=') {
        token_ = token_ == Token::length_name ? Token::length_equals : Token::equals;
      } else if (c == '{' || c == '}') {
        take_c_brace(c);
      } else if (c == '[' || c == ']') {
        bracket_depth_ = c == '[' ? bracket_depth_ + 1 : bracket_depth_ - (bracket_depth_ > 0);
        token_ = Token::other;
      } else if (is_digit(c) && token_ == Token::length_equals) {
        declared_ = static_cast<std::uint64_t>(c - '0');
        state_ = State::c_length;
      } else if (is_c_name_char(c)) {
        item_column_ = column_;
        word_size_ = 0;
        state_ = State::c_word;
        dispatch_c(c);
      } else if (!is_c_space(c)) {
        token_ = Token::other;
      }
      return;
    case State::c_word:
      if (is_c_name_char(c)) {
        add_word_char(c);
        return;
      }
      end_c_word();
      if (state_ != State::failed) {
        dispatch_c(c);
      }
      return;
    case State::c_length:
      if (is_digit(c)) {
        declared_ =
            std::min<std::uint64_t>(*declared_ * 10 + static_cast<unsigned>(c - '0'), 1ULL << 62);
        return;
      }
      token_ = Token::other;
      state_ = State::c_code;
      dispatch_c(c);
      return;
    case State::c_slash:
      if (c == '/') {
        state_ = State::c_line_comment;
      } else if (c == '*') {
        state_ = State::c_block_comment;
      } else if (resume_ == State::c_code) {
        token_ = Token::other;  // a division
        state_ = State::c_code;
        dispatch_c(c);
      } else {
        fail(column_ - 1, resume_ == State::c_after_value ? comma_or_brace : a_value);
      }
      return;
    case State::c_line_comment:
      if (c == '\n') {
        state_ = resume_;
      }
      return;
    case State::c_block_comment:
      if (c == '*') {
        state_ = State::c_block_star;
      }
      return;
    case State::c_block_star:
      state_ = c == '/' ? resume_ : c == '*' ? State::c_block_star : State::c_block_comment;
      return;
    case State::c_quoted:
      if (c == '\n') {
        fail(column_, a_closing_quote);  // a compiler takes no string across a line end
      } else if (escaped_) {
        escaped_ = false;
      } else if (c == quote_) {
        state_ = State::c_code;
      } else {
        escaped_ = c == '\\';
      }
      return;
    case State::c_gap:
    case State::c_after_value:
      if (is_c_space(c)) {
        return;
      }
      if (c == '/') {
        resume_ = state_;
        state_ = State::c_slash;
      } else if (c == '}') {
        initializer_done_ = true;
        in_initializer_ = false;
        token_ = Token::other;
        state_ = State::c_code;
      } else if (state_ == State::c_after_value) {
        c == ',' ? void(state_ = State::c_gap) : fail(column_, comma_or_brace);
      } else if (is_digit(c) || c == '-' || c == '+' || c == '\'') {
        start_c_value(c);
      } else {
        fail(column_, a_value);
      }
      return;
    case State::c_char:
    case State::c_char_escape:
    case State::c_char_close:
      take_c_char(c);
      return;
    case State::c_sign:
      if (is_c_space(c)) {
        return;
      }
      state_ = State::c_digits;
      if (!take_digit(c)) {
        fail(column_, a_digit);
      }
      return;
    case State::c_digits:
      if (!take_digit_or_end(c, State::c_after_value)) {
        dispatch_c(c);
      }
      return;
    default:
      return;
  }
}

// An initializer opens: the listing's, or one to pass over whole, nested braces and all.
void ListingReader::take_c_brace(char c) noexcept {
  if (skip_depth_ > 0) {
    skip_depth_ = c == '{' ? skip_depth_ + 1 : skip_depth_ - 1;
    if (skip_depth_ == 0) {
      token_ = Token::other;
      declarator_wanted_ = false;
    }
    return;
  }
  const bool initializer = c == '{' && token_ == Token::equals;
  token_ = Token::other;
  if (!initializer) {
    return;
  }
  if (!program_) {
    if (!initializer_done_) {
      in_initializer_ = true;
      state_ = State::c_gap;
    }
    return;
  }
  if (!declarator_wanted_) {
    skip_depth_ = 1;
    return;
  }
  define(Owner::wanted, label_line_, label_column_);
  if (!failed()) {
    declarator_wanted_ = false;
    in_initializer_ = true;
    state_ = State::c_gap;
  }
}

void ListingReader::start_c_value(char c) noexcept {
  item_column_ = column_;
  negative_ = c == '-';
  magnitude_ = 0;
  radix_ = 10;
  digit_count_ = 0;
  if (c == '\'') {
    state_ = State::c_char;
    return;
  }
  state_ = State::c_sign;
  if (is_digit(c)) {
    dispatch_c(c);
  }
}

// A character constant: 'A', or a simple escape such as '\n'.
void ListingReader::take_c_char(char c) noexcept {
  switch (state_) {
    case State::c_char:
      if (c == '\\') {
        state_ = State::c_char_escape;
      } else if (c == '\'' || c == '\n') {
        fail(column_, c == '\'' ? a_character : a_closing_quote);
      } else {
        magnitude_ = static_cast<unsigned char>(c);
        state_ = State::c_char_close;
      }
      return;
    case State::c_char_escape:
      if (const int byte = escaped_byte(c); byte >= 0) {
        magnitude_ = static_cast<std::uint32_t>(byte);
        state_ = State::c_char_close;
      } else {
        fail(column_, "a simple escape such as \\n");
      }
      return;
    default:
      if (c != '\'') {
        fail(column_, a_closing_quote);
        return;
      }
      negative_ = false;
      emit(magnitude_);
      state_ = State::c_after_value;
      return;
  }
}

void ListingReader::end_c_word() noexcept {
  const std::string_view name = word();
  const bool whole = word_size_ <= sizeof word_;
  const bool length_name =
      whole && (program_ ? name.size() == wanted_.size() + 4 && name.starts_with(wanted_) &&
                               name.ends_with("_len")
                         : name.ends_with("_len"));
  token_ = length_name ? Token::length_name : Token::other;
  state_ = State::c_code;
  if (strict_c_ && !c_word_seen_) {
    c_word_seen_ = true;
    if (!declares_in_c(name)) {
      fail(item_column_, "a C declaration");  // named C, the text is something else
      return;
    }
  }
  if (program_ && bracket_depth_ == 0 && skip_depth_ == 0) {
    declarator_wanted_ = whole && name == wanted_;
    if (declarator_wanted_) {
      label_line_ = line_;
      label_column_ = item_column_;
    }
  }
}

// A listing ends inside no initializer, comment or literal: a compiler would reject it.
void ListingReader::finish_c() noexcept {
  switch (state_) {
    case State::failed:
      return;
    case State::c_block_comment:
    case State::c_block_star:
      fail(column_ + 1, "the end of the comment, \"*/\"");
      return;
    case State::c_quoted:
    case State::c_char:
    case State::c_char_escape:
    case State::c_char_close:
      fail(column_ + 1, a_closing_quote);
      return;
    default:
      break;
  }
  if (in_initializer_) {
    fail(column_ + 1, comma_or_brace);
  } else if (!program_ && values_ == 0 && !initializer_done_) {
    fail(column_ + 1, "an initializer, \"= {\"");
  }
}

}  // namespace offsetdb
