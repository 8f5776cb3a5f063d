// The assembler grammar's characters and strings: GNU as's 'H and '\n, the strings of DB and
// of GNU as's .ascii with GNU as's escapes, and nasm's backquoted strings with nasm's.
#include "listing/assembler_grammar.hpp"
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

// The byte nasm takes for a backslash and c in a backquoted string, where c starts no number.
char nasm_escaped(char c) noexcept {
  switch (c) {
    case 'a':
      return '\a';
    case 'e':
      return '\x1b';
    default:
      return gas_escaped(c);  // \b \f \n \r \t \v as GNU as; any other stands for itself
  }
}

}  // namespace

void AssemblerGrammar::end_string(ReadState& front) noexcept {
  if (directive_->strings.zero_after) {
    *front.out++ = front.code(0);
  }
  state_ = State::after_value;
}

void AssemblerGrammar::take_string(char c, ReadState& front) noexcept {
  if (quote_ == directive_->strings.nasm_quote && state_ != State::in_string) {
    take_nasm_escape(c, front);
    return;
  }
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
      if (c == quote_ && directive_->strings.doubled_quote && c != directive_->strings.nasm_quote) {
        state_ = State::string_quote;
      } else if (c == quote_) {
        end_string(front);
      } else if (c == '\\' &&
                 (directive_->strings.escapes || quote_ == directive_->strings.nasm_quote)) {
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

// A character value: 'A, or 'A' where the syntax closes it, and in GNU as's '\n.
void AssemblerGrammar::take_character(char c, ReadState& front) noexcept {
  switch (state_) {
    case State::quoted_char:
      if (c == forms_->character_quote && !directive_->unclosed_character) {
        front.fail(front.column, a_character);
        return;
      }
      character_ = static_cast<unsigned char>(c);
      state_ = c == '\\' && directive_->character_escapes ? State::char_escape : State::quote_close;
      return;
    case State::char_escape:
      // GNU as takes '\0 for the character 0, 48, and '\101 and '\x41 for the character 1
      // or x followed by more digits of the value, 4901 and 12041: not the codes C means.
      if (is_digit(c) || c == 'x' || c == 'X') {
        front.fail(front.column,
                   "a simple escape such as \\n (GNU as reads '\\0 as the character 0, and "
                   "'\\101 or '\\x41 as a character followed by more digits)");
        return;
      }
      character_ = static_cast<unsigned char>(gas_escaped(c));
      state_ = State::quote_close;
      return;
    default:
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
  }
}

// After a backslash in nasm's backquotes: \101 in octal, up to three digits; \x41, up to two;
// \u00e9 and \U0001F600, up to four and eight, in UTF-8; a letter's control character; any
// other character for itself. An escape with no digit after x, u or U is the letter.
void AssemblerGrammar::take_nasm_escape(char c, ReadState& front) noexcept {
  const int hex = digit_value(c, 16);
  switch (state_) {
    case State::string_escape:
      escape_digits_ = 0;
      if (c >= '0' && c <= '7') {
        escape_ = static_cast<std::uint8_t>(c - '0');
        escape_digits_ = 1;
        state_ = State::string_octal;
      } else if (c == 'x' || c == 'X') {
        escape_ = 0;
        state_ = State::string_hex;
      } else if (c == 'u' || c == 'U') {
        escape_ = static_cast<std::uint8_t>(c);
        code_point_ = 0;
        state_ = State::string_unicode;
      } else {
        *front.out++ = front.code(static_cast<unsigned char>(nasm_escaped(c)));
        state_ = State::in_string;
      }
      return;
    case State::string_octal:
      if (c >= '0' && c <= '7' && escape_digits_ < 3) {
        escape_ = static_cast<std::uint8_t>(escape_ * 8 + (c - '0'));  // \777 modulo 256
        ++escape_digits_;
        return;
      }
      break;
    case State::string_hex:
      if (hex >= 0 && escape_digits_ < 2) {
        escape_ = static_cast<std::uint8_t>(escape_ * 16 + hex);
        ++escape_digits_;
        return;
      }
      if (escape_digits_ == 0) {
        escape_ = 'x';
      }
      break;
    default: {
      const std::uint8_t most = escape_ == 'u' ? 4 : 8;
      if (hex >= 0 && escape_digits_ < most) {
        code_point_ = code_point_ * 16 + static_cast<std::uint32_t>(hex);
        ++escape_digits_;
        return;
      }
      if (escape_digits_ != 0) {
        put_utf8(code_point_, front);
        state_ = State::in_string;
        take_string(c, front);
        return;
      }
      break;  // the letter itself
    }
  }
  *front.out++ = front.code(escape_);  // the escape's digits end before c
  state_ = State::in_string;
  take_string(c, front);
}

// A code point in UTF-8 as nasm writes it: up to 31 bits in up to six bytes, surrogates too.
void AssemblerGrammar::put_utf8(std::uint32_t code, ReadState& front) noexcept {
  if (code < 0x80) {
    *front.out++ = front.code(code);
    return;
  }
  unsigned size = 2;
  while (size < 6 && code >= (1U << (5 * size + 1))) {
    ++size;
  }
  const auto lead = static_cast<std::uint32_t>(0xFF00U >> size) & 0xFFU;
  *front.out++ = front.code(lead | (code >> (6 * (size - 1))));
  for (unsigned i = size - 1; i-- > 0;) {
    *front.out++ = front.code(0x80U | ((code >> (6 * i)) & 0x3FU));
  }
}

}  // namespace offsetdb::reader
