// The listing reader.
#include "listing/listing_reader.hpp"

#include <algorithm>
#include <bit>
#include <cstring>
#include <iterator>

namespace offsetdb {
namespace {

constexpr std::size_t max_word_size = 255;

constexpr bool is_blank(char c) noexcept {
  return c == ' ' || c == '\t';
}

constexpr bool is_c_space(char c) noexcept {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f';
}

constexpr bool is_digit(char c) noexcept {
  return c >= '0' && c <= '9';
}

constexpr bool is_letter(char c) noexcept {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// What MASM takes in a name.
constexpr bool is_word_start(char c) noexcept {
  return is_letter(c) || c == '_' || c == '$' || c == '?' || c == '@' || c == '.';
}

constexpr bool is_word_char(char c) noexcept {
  return is_word_start(c) || is_digit(c);
}

constexpr bool is_c_name_char(char c) noexcept {
  return is_letter(c) || is_digit(c) || c == '_';
}

constexpr bool is_value_start(char c) noexcept {
  return is_digit(c) || c == '-';
}

constexpr char upper(char c) noexcept {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// The value of c as a digit of radix, or -1.
constexpr int digit_value(char c, unsigned radix) noexcept {
  int value = -1;
  if (is_digit(c)) {
    value = c - '0';
  } else if (upper(c) >= 'A' && upper(c) <= 'F') {
    value = upper(c) - 'A' + 10;
  }
  return value >= 0 && static_cast<unsigned>(value) < radix ? value : -1;
}

// The words a C declaration of the array may begin with.
bool starts_c_declaration(std::string_view word) noexcept {
  constexpr std::string_view words[] = {"signed", "unsigned", "char",   "const",   "static",
                                        "extern", "enum",     "int8_t", "uint8_t", "volatile"};
  return std::find(std::begin(words), std::end(words), word) != std::end(words);
}

constexpr std::string_view a_value = "a value";
constexpr std::string_view a_digit = "a digit";
constexpr std::string_view the_directive = "DB";
constexpr std::string_view in_range = "a value from -128 to 255";

}  // namespace

ListingReader::ListingReader(std::optional<Syntax> syntax) noexcept
    : state_(syntax == Syntax::c ? State::c_code : State::line_start),
      syntax_known_(syntax.has_value()),
      c_radix_(syntax == Syntax::c) {}

std::size_t ListingReader::read(std::string_view piece, unsigned char* out) noexcept {
  out_ = out;
  const char* next = piece.data();
  const char* const end = next + piece.size();
  while (next < end && state_ != State::failed) {
    next = read_values(next, end);
    if (next < end) {
      step(*next++);
    }
  }
  return static_cast<std::size_t>(out_ - out);
}

// The bulk of a listing is values and their commas: those are read here, eight bytes at a time
// and without a branch on their length, until anything else comes.
const char* ListingReader::read_values(const char* next, const char* end) noexcept {
  const bool before_value =
      state_ == State::after_comma || (state_ == State::line_start && continued_);
  if (!before_value) {
    return next;
  }
  return c_radix_ ? read_value_run<true>(next, end) : read_value_run<false>(next, end);
}

template <bool c_radix>
const char* ListingReader::read_value_run(const char* next, const char* end) noexcept {
  const char* const first = next;
  unsigned char* out = out_;
  unsigned char position = position_;
  constexpr std::uint64_t ones = 0x0101010101010101ULL;
  constexpr std::uint64_t highs = 0x8080808080808080ULL;
  while (end - next >= 9) {  // a sign and the eight bytes read after it
    // Signs come at random: arithmetic on the sign, not a branch on it.
    const unsigned negative = *next == '-' ? 1U : 0U;
    const char* const digits = next + negative;
    std::uint64_t word = 0;
    std::memcpy(&word, digits, sizeof word);
    if constexpr (std::endian::native == std::endian::big) {
      word = __builtin_bswap64(word);  // the first byte read in the lowest bits
    }
    const std::uint64_t commas = word ^ (ones * ',');
    // The lowest set bit marks the first comma exactly; any above it may be false.
    const std::uint64_t comma_bits = (commas - ones) & ~commas & highs;
    const int length = std::countr_zero(comma_bits) / 8;  // 8 when there is none
    if (length == 0 || length > 3) {
      break;  // no value here, or a longer one
    }
    if constexpr (c_radix) {
      if (length > 1 && *digits == '0') {
        break;  // octal, for the slow path
      }
    }
    // A digit's high nibble is 3, and adding 6 leaves it so.
    constexpr std::uint64_t high_nibbles = ones * 0xF0;
    const std::uint64_t digit_marks =
        (word & high_nibbles) | (((word + ones * 6) & high_nibbles) >> 4);
    const std::uint64_t in_value = (1ULL << (8 * length)) - 1;
    const std::uint64_t aligned = (word & (ones * 0x0F)) << (8 * (3 - length));
    const auto magnitude = static_cast<unsigned>(
        (aligned & 0xFF) * 100 + ((aligned >> 8) & 0xFF) * 10 + ((aligned >> 16) & 0xFF));
    if (((digit_marks ^ (ones * 0x33)) & in_value) != 0 || magnitude > 255 - 127 * negative) {
      break;  // a value that ends otherwise, or one out of range
    }
    const unsigned value = (magnitude ^ (0U - negative)) + negative;
    *out++ = static_cast<unsigned char>(value + position++);
    next = digits + length + 1;
  }
  // Kept in locals above: a store through out could otherwise change any member.
  if (out != out_) {
    values_ += static_cast<std::uint64_t>(out - out_);
    column_ += static_cast<std::uint64_t>(next - first);
    out_ = out;
    position_ = position;
    state_ = State::after_comma;
    after_cr_ = false;
  }
  return next;
}

void ListingReader::step(char c) noexcept {
  ++column_;
  if (c == '\n' && after_cr_) {  // CR LF is one line end
    after_cr_ = false;
    --column_;
    return;
  }
  after_cr_ = c == '\r';
  const bool line_end = c == '\r' || c == '\n';
  if (state_ >= State::c_code) {
    dispatch_c(line_end ? '\n' : c);
    if (line_end && state_ != State::failed) {
      ++line_;
      column_ = 0;
    }
  } else if (line_end) {
    end_line();
  } else {
    dispatch(c);
  }
}

void ListingReader::dispatch(char c) noexcept {
  switch (state_) {
    case State::line_start:
      if (is_blank(c)) {
        return;
      }
      if (continued_) {
        is_value_start(c) ? start_value(c) : fail(column_, a_value);
      } else if (c == ';' || c == '#') {
        state_ = State::comment;
      } else if (c == '/' && label_allowed_ && !syntax_known_) {
        syntax_known_ = true;  // a C listing that opens with a comment
        c_radix_ = true;
        state_ = State::c_code;
        dispatch_c(c);
      } else if (is_word_start(c)) {
        start_word(c);
      } else {
        fail(column_, label_allowed_ ? "a label or DB" : the_directive);
      }
      return;
    case State::word:
      if (is_word_char(c)) {
        if (word_size_ < sizeof word_) {
          word_[word_size_] = c;
        }
        // No assembler takes a longer name; an endless one must not be read to its end.
        if (++word_size_ > max_word_size) {
          fail(item_column_, "a label of at most 255 characters");
        }
        return;
      }
      end_word(c);
      if (state_ == State::after_directive) {
        dispatch(c);
      } else if (state_ == State::c_code) {
        dispatch_c(c);
      }
      return;
    case State::after_label:
      if (is_word_start(c)) {
        start_word(c);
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
      if (take_digit(c)) {
        return;
      }
      end_value();
      if (state_ != State::failed) {
        state_ = State::after_value;
        dispatch(c);
      }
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
    default:
      return;  // a comment, or a listing already failed
  }
}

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
      } else if (c == '{' && token_ == Token::equals && !initializer_done_) {
        in_initializer_ = true;
        state_ = State::c_gap;
      } else if (is_digit(c) && token_ == Token::length_equals) {
        declared_ = static_cast<std::uint64_t>(c - '0');
        state_ = State::c_length;
      } else if (is_c_name_char(c)) {
        word_size_ = 0;
        state_ = State::c_word;
        dispatch_c(c);
      } else if (!is_c_space(c)) {
        token_ = Token::other;
      }
      return;
    case State::c_word:
      if (is_c_name_char(c)) {
        // The last four characters tell a NAME_len.
        std::memmove(word_, word_ + 1, 3);
        word_[3] = c;
        ++word_size_;
        return;
      }
      end_c_word();
      dispatch_c(c);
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
        fail(column_ - 1, resume_ == State::c_after_value ? "a comma or '}'" : a_value);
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
      if (escaped_) {
        escaped_ = false;
      } else if (c == quote_ || c == '\n') {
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
        c == ',' ? void(state_ = State::c_gap) : fail(column_, "a comma or '}'");
      } else if (is_digit(c) || c == '-' || c == '+') {
        item_column_ = column_;
        negative_ = c == '-';
        magnitude_ = 0;
        radix_ = 10;
        digit_count_ = 0;
        state_ = State::c_sign;
        if (is_digit(c)) {
          dispatch_c(c);
        }
      } else {
        fail(column_, a_value);
      }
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
      if (take_digit(c)) {
        return;
      }
      end_value();
      if (state_ != State::failed) {
        state_ = State::c_after_value;
        dispatch_c(c);
      }
      return;
    default:
      return;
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
      continued_ = false;
      break;
    case State::after_label:
      // A label with a colon may stand alone on its line; the directive follows on the next.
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
    state_ = State::line_start;
    ++line_;
    column_ = 0;
  }
}

void ListingReader::start_word(char c) noexcept {
  item_column_ = column_;
  word_[0] = c;
  word_size_ = 1;
  state_ = State::word;
}

void ListingReader::end_word(char next) noexcept {
  const std::string_view word(word_, std::min(word_size_, sizeof word_));
  const auto is = [&](std::string_view directive) {
    return word_size_ == directive.size() &&
           std::equal(word.begin(), word.end(), directive.begin(),
                      [](char a, char b) { return upper(a) == b; });
  };
  if (is("DB") || is(".BYTE")) {
    label_allowed_ = false;
    syntax_known_ = true;
    c_radix_ = is(".BYTE");  // GNU as reads 010 as octal
    state_ = State::after_directive;
  } else if (label_allowed_ && !syntax_known_ && word_size_ <= sizeof word_ &&
             starts_c_declaration(word)) {
    syntax_known_ = true;
    c_radix_ = true;
    token_ = Token::other;
    state_ = State::c_code;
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

void ListingReader::start_value(char c) noexcept {
  item_column_ = column_;
  negative_ = c == '-';
  magnitude_ = 0;
  radix_ = 10;
  digit_count_ = 0;
  state_ = negative_ ? State::sign : State::digits;
  if (!negative_) {
    take_digit(c);
  }
}

// Adds c to the value when it is one of its digits, or its radix prefix.
bool ListingReader::take_digit(char c) noexcept {
  if (c_radix_ && digit_count_ == 1 && magnitude_ == 0 && radix_ == 10) {
    if (upper(c) == 'X' || upper(c) == 'B') {
      radix_ = upper(c) == 'X' ? 16 : 2;
      digit_count_ = 0;
      return true;
    }
    radix_ = 8;
  }
  const int value = digit_value(c, radix_);
  if (value < 0) {
    return false;
  }
  if (state_ == State::sign) {
    state_ = State::digits;
  }
  // Past 1000 the value is out of range whatever follows; stop growing it.
  magnitude_ =
      magnitude_ < 1000 ? magnitude_ * radix_ + static_cast<std::uint32_t>(value) : magnitude_;
  digit_count_ = static_cast<std::uint8_t>(std::min(digit_count_ + 1, 100));
  return true;
}

void ListingReader::end_value() noexcept {
  if (digit_count_ == 0) {
    fail(column_, a_digit);  // a radix prefix with no digit after it
    return;
  }
  if (magnitude_ > (negative_ ? 128U : 255U)) {
    fail(item_column_, in_range);
    return;
  }
  emit(negative_ ? 256 - magnitude_ : magnitude_);
}

// A C listing's first byte waits for a second: alone, with a NAME_len of 0, it only stands in
// for an empty array, which C does not have.
void ListingReader::emit(std::uint32_t value) noexcept {
  const auto byte = static_cast<unsigned char>(value + position_++);
  ++values_;
  if (state_ >= State::c_code && values_ == 1) {
    held_ = byte;
    return;
  }
  if (held_) {
    *out_++ = *held_;
    held_.reset();
  }
  *out_++ = byte;
}

void ListingReader::end_c_word() noexcept {
  const bool length_name = word_size_ >= 4 && std::string_view(word_, 4) == "_len";
  token_ = length_name ? Token::length_name : Token::other;
  state_ = State::c_code;
}

std::size_t ListingReader::finish(unsigned char* out) noexcept {
  out_ = out;
  const bool open_after_comma =
      state_ == State::after_comma ||
      ((state_ == State::line_start || state_ == State::comment) && continued_);
  if (open_after_comma) {
    fail(column_ + 1, a_value);  // the end stands just after the last byte
  } else if (in_initializer_) {
    fail(column_ + 1, "a comma or '}'");
  } else if (state_ >= State::c_code && state_ != State::failed && values_ == 0 &&
             !initializer_done_) {
    fail(column_ + 1, "an initializer, \"= {\"");
  } else if (state_ < State::c_code && state_ != State::line_start) {
    ++column_;
    end_line();
  }
  if (held_ && !failed() && declared_ != 0) {
    *out_++ = *held_;
  }
  held_.reset();
  return static_cast<std::size_t>(out_ - out);
}

void ListingReader::fail(std::uint64_t column, std::string_view expected) noexcept {
  state_ = State::failed;
  error_ = {line_, column, expected};
}

}  // namespace offsetdb
