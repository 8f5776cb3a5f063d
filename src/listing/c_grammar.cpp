// The listing reader's grammar for C: the values of an array's initializer among declarations,
// comments, strings and preprocessor lines; in a whole program, the initializer of the wanted
// array among others.
#include "listing/c_grammar.hpp"

#include <algorithm>

#include "listing/reader_text.hpp"

namespace offsetdb::reader {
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
    case 'e':
      return 0x1B;  // gcc's and clang's escape character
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
      // Octal digits and x come here too, but take_character has dealt with those before it asks,
      // so -1 there means an escape it rejects. No byte is negative, so -1 cannot be mistaken for
      // one.
      return -1;
  }
}

constexpr std::string_view comma_or_brace = "a comma or '}'";

// The longest word that opens a C declaration.
constexpr std::size_t max_declaration_word = [] {
  // Worked out at compile time from the same words that end_word checks, so a longer word added
  // there raises the limit by itself.
  std::size_t longest = 0;
  for (const std::string_view word : c_forms.declaration_words) {
    longest = std::max(longest, word.size());
  }
  return longest;
}();

}  // namespace

// A backslash before a line end splices the two lines into one, before anything else is read:
// a comment, a string or a preprocessor line goes on in the next.
void CGrammar::splice(char c, ReadState& front) noexcept {
  // A backslash is held back one byte, since only the next byte tells whether it splices. If it
  // does not, it is taken first, at its own column, so that a failure points at it and not at c.
  // Of two backslashes in a row, the first is taken and the second held in turn.
  if (backslash_) {
    backslash_ = false;
    if (c == '\n') {
      return;
    }
    --front.column;  // the backslash stands just before c
    take('\\', front);
    ++front.column;
    if (front.failed) {
      return;
    }
  }
  if (c == '\\') {
    backslash_ = true;
    return;
  }
  take(c, front);
}

// One step of the state machine. A byte that ends a word, a number or a length also belongs to
// what follows, so those states change state_ first and then call take again with the same byte.
void CGrammar::take(char c, ReadState& front) noexcept {
  switch (state_) {
    case State::code:
      if (c == '/') {
        // The comment states are shared by code and initializers; resume_ is where reading goes on
        // once the comment ends.
        resume_ = State::code;
        state_ = State::slash;
      } else if (c == '#') {
        resume_ = State::code;
        state_ = State::line_comment;  // a preprocessor line
      } else if (forms_->string_quotes.has(c)) {
        quote_ = c;
        state_ = State::quoted;
        token_ = Token::other;
      } else if (c == '=') {
        // Marks that a number may follow as the length: in "data_len = 12" the name gives
        // length_name, "=" gives length_equals, and the digit 1 then starts declared_.
        token_ = token_ == Token::length_name ? Token::length_equals : Token::equals;
      } else if (c == '{' || c == '}') {
        take_brace(c, front);
      } else if (c == '[' || c == ']') {
        // A stray ']' leaves the depth at 0 rather than below it. end_word ignores names while the
        // depth is above 0, so the N of "data[N]" does not replace data as the declarator.
        bracket_depth_ = c == '[' ? bracket_depth_ + 1 : bracket_depth_ - (bracket_depth_ > 0);
        token_ = Token::other;
      } else if (is_digit(c) && token_ == Token::length_equals) {
        declared_ = static_cast<std::uint64_t>(c - '0');
        state_ = State::length;
      } else if (forms_->name_starts.has(c)) {
        item_line_ = front.line;
        item_column_ = front.column;
        word_.clear();
        state_ = State::word;
        take(c, front);
      } else if (!is_c_white_space(c)) {
        // White space and comments leave token_ alone, so "= {" is still seen as an initializer
        // with blanks, line ends or a comment between the two.
        token_ = Token::other;
      }
      return;
    case State::word:
      if (forms_->name_chars.has(c)) {
        add_word_char(c);
        if (strict_ && !word_seen_ && word_.size() > max_declaration_word) {
          end_word(front);  // longer than any word that opens a declaration: no need to go on
        }
        return;
      }
      end_word(front);
      if (!front.failed) {
        // The byte after the word is code in its own right, such as the '[' of "data[".
        take(c, front);
      }
      return;
    case State::length:
      if (is_digit(c)) {
        declared_ =
            std::min<std::uint64_t>(*declared_ * 10 + static_cast<unsigned>(c - '0'), 1ULL << 62);
        return;
      }
      token_ = Token::other;
      state_ = State::code;
      take(c, front);
      return;
    case State::slash:
      if (c == '/') {
        state_ = State::line_comment;
      } else if (c == '*') {
        state_ = State::block_comment;
      } else if (resume_ == State::code) {
        token_ = Token::other;  // a division
        state_ = State::code;
        take(c, front);
      } else {
        // Inside an initializer a '/' can only open a comment. The slash itself is at fault, one
        // column before c.
        front.fail(front.column - 1, resume_ == State::after_value ? comma_or_brace : a_value);
      }
      return;
    case State::line_comment:
      if (c == '\n') {
        state_ = resume_;
      }
      return;
    case State::block_comment:
      if (c == '*') {
        state_ = State::block_star;
      }
      return;
    case State::block_star:
      state_ = c == '/' ? resume_ : c == '*' ? State::block_star : State::block_comment;
      return;
    case State::quoted:
      if (c == '\n') {
        front.fail(front.column, a_closing_quote);  // a compiler takes no string across lines
      } else if (escaped_) {
        escaped_ = false;
      } else if (c == quote_) {
        state_ = State::code;
      } else {
        escaped_ = c == '\\';
      }
      return;
    case State::gap:
    case State::after_value:
      if (is_c_white_space(c)) {
        return;
      }
      if (c == '/') {
        resume_ = state_;
        state_ = State::slash;
      } else if (c == '}') {
        // Accepted before a value as well as after one, which allows both "{}" and the trailing
        // comma of "{1, 2,}".
        initializer_done_ = true;
        in_initializer_ = false;
        token_ = Token::other;
        state_ = State::code;
      } else if (state_ == State::after_value) {
        // After a comma the state is gap, where a second comma is no value and fails.
        c == ',' ? void(state_ = State::gap) : front.fail(front.column, comma_or_brace);
      } else if (is_digit(c) || c == '-' || c == '+' || c == forms_->character_quote) {
        start_value(c, front);
      } else {
        front.fail(front.column, a_value);
      }
      return;
    case State::character:
    case State::character_escape:
    case State::character_octal:
    case State::character_hex:
    case State::character_close:
      take_character(c, front);
      return;
    case State::sign:
      // Blanks may stand between a sign and its digits, as in "- 5".
      if (is_c_white_space(c)) {
        return;
      }
      state_ = State::digits;
      if (!digits_.take(c, forms_->numbers, front.column)) {
        front.fail(front.column, a_digit);
      }
      return;
    case State::digits:
      if (digits_.take(c, forms_->numbers, front.column)) {
        return;
      }
      // The value has ended before c: it is checked and emitted first, and c is then read as what
      // follows it, a comma, a brace, a blank or a comment.
      if (const ValueEnd end = digits_.end(front.column); end.fault_column != 0) {
        front.fail(end.fault_column, end.expected);
      } else {
        emit(end.value, front);
        state_ = State::after_value;
        take(c, front);
      }
      return;
  }
}

// An initializer opens: the listing's, or one to pass over whole, nested braces and all.
void CGrammar::take_brace(char c, ReadState& front) noexcept {
  // While an initializer is passed over, only its braces count: "{{1, 2}, {3}}" goes through
  // depths 1, 2, 1, 2, 1 and 0. Braces in strings and comments do not reach this point, as their
  // own states take them.
  if (skip_depth_ > 0) {
    skip_depth_ = c == '{' ? skip_depth_ + 1 : skip_depth_ - 1;
    if (skip_depth_ == 0) {
      token_ = Token::other;
      declarator_wanted_ = false;
    }
    return;
  }
  // Only a '{' straight after "=" opens an initializer; the braces of a struct or a function body
  // change nothing but token_.
  const bool initializer = c == '{' && token_ == Token::equals;
  token_ = Token::other;
  if (!initializer) {
    return;
  }
  if (!front.program) {
    // Outside a whole program the first initializer is the listing, whatever its array is called,
    // and later ones are not read for values.
    if (!initializer_done_) {
      in_initializer_ = true;
      front.listed = true;
      state_ = State::gap;
    }
    return;
  }
  // Another array's initializer, which take_brace now counts through to its closing brace.
  if (!declarator_wanted_) {
    skip_depth_ = 1;
    return;
  }
  // Reported where the name stands, not at the brace. The initializer is entered only if the
  // definition is accepted.
  front.define(true, label_line_, label_column_);
  if (!front.failed) {
    declarator_wanted_ = false;
    in_initializer_ = true;
    state_ = State::gap;
  }
}

void CGrammar::start_value(char c, ReadState& front) noexcept {
  // Kept for a character code that proves too large, which is reported at its opening quote.
  item_column_ = front.column;
  if (c == forms_->character_quote) {
    state_ = State::character;
    return;
  }
  digits_.start(c == '-', front.column);
  // A digit goes through the sign state as well, so that the first digit is taken in one place,
  // with or without a sign.
  state_ = State::sign;
  if (is_digit(c)) {
    take(c, front);
  }
}

// A character constant: 'A', a simple escape such as '\n', or a code in octal, '\101', or in
// hexadecimal, '\x41', of at most 255, as C reads them.
void CGrammar::take_character(char c, ReadState& front) noexcept {
  switch (state_) {
    case State::character:
      if (c == '\\') {
        state_ = State::character_escape;
      } else if (c == forms_->character_quote || c == '\n') {
        front.fail(front.column, c == '\n' ? a_closing_quote : a_character);
      } else {
        character_ = static_cast<unsigned char>(c);
        state_ = State::character_close;
      }
      return;
    case State::character_escape:
      escape_ = 0;
      escape_digits_ = 0;
      if (c >= '0' && c <= '7') {
        state_ = State::character_octal;
        // The digit is read again in the octal state, so it counts towards the three allowed and
        // \0 is simply a code of one digit.
        take_character(c, front);
      } else if (c == 'x') {
        state_ = State::character_hex;
      } else if (const int byte = escaped_byte(c); byte >= 0) {
        character_ = static_cast<std::uint8_t>(byte);
        state_ = State::character_close;
      } else {
        front.fail(front.column, R"(an escape such as \n, \101 or \x41)");
      }
      return;
    case State::character_octal:
    case State::character_hex: {
      const bool octal = state_ == State::character_octal;
      const int digit = octal ? (c >= '0' && c <= '7' ? c - '0' : -1) : digit_value(c, 16);
      if (digit >= 0 && (!octal || escape_digits_ < 3)) {
        // '\101' gives 1, 8, 65 and '\x41' gives 4, 65. Hexadecimal digits have no limit in
        // number, so the code is held at 0x1000: it cannot overflow, and it stays above 0xFF for
        // the check below.
        escape_ = std::min<std::uint32_t>(escape_ * (octal ? 8 : 16) + static_cast<unsigned>(digit),
                                          0x1000);
        ++escape_digits_;
        return;
      }
      if (escape_digits_ == 0) {
        front.fail(front.column, a_digit);  // \x with no digit after it
      } else if (escape_ > 0xFF) {
        front.fail(item_column_, "a code of at most \\377 or \\xff");  // gcc: out of range
      } else {
        character_ = static_cast<std::uint8_t>(escape_);
        state_ = State::character_close;
        // c must now be the closing quote, so the fourth digit of '\1012' fails there.
        take_character(c, front);
      }
      return;
    }
    default:
      if (c != forms_->character_quote) {
        front.fail(front.column, a_closing_quote);
        return;
      }
      emit(character_, front);
      state_ = State::after_value;
      return;
  }
}

// The first byte waits for a second: alone, with a NAME_len of 0, it only stands in for an
// empty array, which C does not have.
void CGrammar::emit(std::uint32_t value, ReadState& front) noexcept {
  const unsigned char byte = front.code(value);
  if (front.values == 1) {
    held_ = byte;
    return;
  }
  if (held_) {
    *front.out++ = *held_;
    // With {10, 20, 30}, 10 is held, 20 writes 10 and then itself, and 30 is written at once. A
    // single byte stays held until finish.
    held_.reset();
  }
  *front.out++ = byte;
}

void CGrammar::add_word_char(char c) noexcept {
  word_.add(c);
}

std::string_view CGrammar::word() const noexcept {
  return word_.view();
}

// Takes a word that the caller has already read, starting at column on the current line, just as
// if its bytes had come through the word state; end_word applies the same checks to it.
void CGrammar::take_first_word(std::string_view word, std::uint64_t column,
                               ReadState& front) noexcept {
  item_line_ = front.line;
  item_column_ = column;
  word_.clear();
  for (const char c : word) {
    add_word_char(c);
  }
  end_word(front);
}

void CGrammar::end_word(ReadState& front) noexcept {
  const std::string_view name = word();
  const bool whole = word_.whole();
  const std::string_view wanted = front.wanted;
  // In a whole program only the wanted array's own length counts: for "data" that is exactly
  // "data_len", not "other_len". Elsewhere any name ending in "_len" will do.
  const bool length_name =
      whole && (front.program ? name.size() == wanted.size() + 4 && name.starts_with(wanted) &&
                                    name.ends_with("_len")
                              : name.ends_with("_len"));
  token_ = length_name ? Token::length_name : Token::other;
  state_ = State::code;
  if (strict_ && !word_seen_) {
    // Only the first word is checked, so names and types further on are free.
    word_seen_ = true;
    if (!is_one_of(name, forms_->declaration_words())) {
      front.line = item_line_;                      // where the word began, were it spliced
      front.fail(item_column_, "a C declaration");  // named C, the text is something else
      return;
    }
  }
  if (front.program && bracket_depth_ == 0 && skip_depth_ == 0) {
    // Each word outside brackets and skipped initializers decides anew, so the last one before "=
    // {" counts. In "unsigned char data[SIZE] = {" the types clear the flag, data sets it, and
    // SIZE leaves it as it is.
    declarator_wanted_ = whole && name == wanted;
    if (declarator_wanted_) {
      // Copied because later words and values overwrite the item's position before the brace is
      // reached.
      label_line_ = item_line_;
      label_column_ = item_column_;
    }
  }
}

// A listing ends inside no initializer, comment or literal: a compiler would reject it.
void CGrammar::finish(ReadState& front) noexcept {
  // No line end came after the held backslash, so it splices nothing and is read as an ordinary
  // byte before the final state is judged.
  if (backslash_) {
    backslash_ = false;
    take('\\', front);
    if (front.failed) {
      return;
    }
  }
  switch (state_) {
    case State::block_comment:
    case State::block_star:
      front.fail(front.column + 1, "the end of the comment, \"*/\"");
      return;
    case State::quoted:
    case State::character:
    case State::character_escape:
    case State::character_octal:
    case State::character_hex:
    case State::character_close:
      front.fail(front.column + 1, a_closing_quote);
      return;
    default:
      break;
  }
  // Values were still being read when the text ended: the closing brace never came. The column is
  // one past the last byte.
  if (in_initializer_) {
    front.fail(front.column + 1, comma_or_brace);
    return;
  }
  // An empty "{}" passes this, since its closing brace set initializer_done_.
  if (!front.program && front.values == 0 && !initializer_done_) {
    front.fail(front.column + 1, "an initializer, \"= {\"");
    return;
  }
  if (front.program) {
    front.finish_program();
  }
  // Decided only here, as the length may stand after the array. Without a declared length,
  // declared_ is empty, which compares unequal to 0, so the byte is written; only a length of 0
  // drops it.
  if (held_ && !front.failed && declared_ != 0) {
    *front.out++ = *held_;
  }
  held_.reset();
}

}  // namespace offsetdb::reader
