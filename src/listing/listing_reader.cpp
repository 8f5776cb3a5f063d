// The listing reader.
#include "listing/listing_reader.hpp"

#include <bit>
#include <cstring>

namespace offsetdb {
namespace {

constexpr bool is_blank(char c) noexcept {
  return c == ' ' || c == '\t';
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

constexpr bool is_value_start(char c) noexcept {
  return is_digit(c) || c == '-';
}

constexpr char upper(char c) noexcept {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

constexpr std::size_t max_word_size = 255;

constexpr std::string_view a_value = "a value";
constexpr std::string_view a_digit = "a digit";
constexpr std::string_view the_directive = "DB";
constexpr std::string_view in_range = "a value from -128 to 255";

}  // namespace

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
  if (c == '\r' || c == '\n') {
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
      } else if (c == ';') {
        state_ = State::comment;
      } else if (is_word_start(c)) {
        start_word(c);
      } else {
        fail(column_, label_allowed_ ? "a label or DB" : the_directive);
      }
      return;
    case State::word:
      if (is_word_char(c)) {
        if (word_size_ < sizeof word_) {
          word_[word_size_] = upper(c);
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
      } else if (c == ';') {
        continued_ = state_ == State::after_comma;  // a comma before a comment still goes on
        state_ = State::comment;
      } else if (!is_blank(c)) {
        fail(column_, a_value);
      }
      return;
    case State::sign:
      if (is_digit(c)) {
        magnitude_ = static_cast<std::uint32_t>(c - '0');
        state_ = State::digits;
      } else {
        fail(column_, a_digit);
      }
      return;
    case State::digits:
      if (is_digit(c)) {
        // Past 1000 the value is out of range whatever follows; stop growing it.
        magnitude_ =
            magnitude_ < 1000 ? magnitude_ * 10 + static_cast<std::uint32_t>(c - '0') : magnitude_;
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
      } else if (c == ';') {
        continued_ = false;
        state_ = State::comment;
      } else if (!is_blank(c)) {
        fail(column_, "a comma or the end of the line");
      }
      return;
    case State::comment:
    case State::failed:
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
      continued_ = false;
      break;
    case State::after_label:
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
    case State::comment:
    case State::failed:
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
  word_[0] = upper(c);
  word_size_ = 1;
  state_ = State::word;
}

void ListingReader::end_word(char next) noexcept {
  if (word_size_ == 2 && word_[0] == 'D' && word_[1] == 'B') {
    label_allowed_ = false;
    state_ = State::after_directive;
  } else if (label_allowed_ && is_blank(next)) {
    label_allowed_ = false;
    state_ = State::after_label;
  } else {
    // A label stands only before the first directive: elsewhere the word itself is wrong.
    fail(label_allowed_ ? column_ : item_column_, the_directive);
  }
}

void ListingReader::start_value(char c) noexcept {
  item_column_ = column_;
  negative_ = c == '-';
  magnitude_ = negative_ ? 0 : static_cast<std::uint32_t>(c - '0');
  state_ = negative_ ? State::sign : State::digits;
}

void ListingReader::end_value() noexcept {
  if (magnitude_ > (negative_ ? 128U : 255U)) {
    fail(item_column_, in_range);
    return;
  }
  const std::uint32_t value = negative_ ? 256 - magnitude_ : magnitude_;
  *out_++ = static_cast<unsigned char>(value + position_++);
}

std::size_t ListingReader::finish(unsigned char* out) noexcept {
  out_ = out;
  const bool open_after_comma =
      state_ == State::after_comma ||
      ((state_ == State::line_start || state_ == State::comment) && continued_);
  if (open_after_comma) {
    fail(column_ + 1, a_value);  // the end stands just after the last byte
  } else if (state_ != State::failed && state_ != State::line_start) {
    ++column_;
    end_line();
  }
  return static_cast<std::size_t>(out_ - out);
}

void ListingReader::fail(std::uint64_t column, std::string_view expected) noexcept {
  state_ = State::failed;
  error_ = {line_, column, expected};
}

}  // namespace offsetdb
