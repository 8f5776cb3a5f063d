// The listing reader: what its grammars share, the fast path for runs of values among it.
#include "listing/listing_reader.hpp"

#include <algorithm>
#include <bit>
#include <cstring>

#include "listing/reader_text.hpp"

namespace offsetdb {

using namespace reader_text;

ListingReader::ListingReader(std::optional<Syntax> syntax, std::string_view label) noexcept
    : state_(syntax == Syntax::c ? State::c_code : State::line_start),
      syntax_known_(syntax.has_value()),
      c_radix_(syntax == Syntax::c),
      wanted_(label),
      program_(!label.empty()),
      masm_(syntax == Syntax::masm),
      strict_c_(syntax == Syntax::c && label.empty()) {}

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
  if (bytes_seen_ < 3 && take_start_of_input(c)) {
    return;
  }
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

// Editors on Windows open a file with a byte-order mark: UTF-8's is skipped, and a UTF-16 text
// is no listing at all.
bool ListingReader::take_start_of_input(char c) noexcept {
  constexpr unsigned char utf8_mark[] = {0xEF, 0xBB, 0xBF};
  const auto byte = static_cast<unsigned char>(c);
  const std::uint64_t at = bytes_seen_++;
  if (at == 0 && (byte == 0xFF || byte == 0xFE)) {
    fail(1, "UTF-8 or ANSI text, not UTF-16: save the listing as UTF-8 or ANSI");
    return true;
  }
  if (at != bom_size_ || byte != utf8_mark[at]) {
    if (bom_size_ > 0) {
      fail(1, c_radix_ ? a_value : "a label or DB");  // a mark cut short is no text
      return true;
    }
    bytes_seen_ = 3;  // no mark: the rest is the listing's own
    return false;
  }
  if (++bom_size_ == sizeof utf8_mark) {
    column_ = 0;  // the mark takes no place on the line
  }
  return true;
}

void ListingReader::start_value(char c) noexcept {
  item_column_ = column_;
  negative_ = c == '-';
  magnitude_ = 0;
  hex_magnitude_ = 0;
  hex_prefix_ = hex_suffix_ = hex_letter_ = false;
  radix_ = 10;
  digit_count_ = 0;
  if (c == '\'') {
    state_ = State::quoted_char;
    return;
  }
  state_ = negative_ ? State::sign : State::digits;
  if (!negative_) {
    take_digit(c);
  }
}

// Adds c to the value when it is one of its digits, its radix prefix or its suffix.
bool ListingReader::take_digit(char c) noexcept {
  if (!c_radix_) {
    // DB values: decimal, 0x1F where nasm reads them, 1Fh or 01Fh.
    if (hex_suffix_) {
      return false;
    }
    if (digit_count_ == 1 && magnitude_ == 0 && !hex_prefix_ && !masm_ && upper(c) == 'X') {
      hex_prefix_ = true;
      digit_count_ = 0;
      return true;
    }
    if (digit_count_ > 0 && !hex_prefix_ && upper(c) == 'H') {
      hex_suffix_ = true;
      return true;
    }
    const int value = digit_value(c, 16);
    if (value < 0) {
      return false;
    }
    if (value >= 10 && !hex_letter_) {
      hex_letter_ = true;
      hex_letter_column_ = column_;
    }
    if (state_ == State::sign) {
      state_ = State::digits;
    }
    const auto digit = static_cast<std::uint32_t>(value);
    // Past 1000 the value is out of range whatever follows; stop growing it.
    magnitude_ = magnitude_ < 1000 ? magnitude_ * 10 + digit : magnitude_;
    hex_magnitude_ = hex_magnitude_ < 1000 ? hex_magnitude_ * 16 + digit : hex_magnitude_;
    digit_count_ = static_cast<std::uint8_t>(std::min(digit_count_ + 1, 100));
    return true;
  }
  if (digit_count_ == 1 && magnitude_ == 0 && radix_ == 10) {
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
  magnitude_ =
      magnitude_ < 1000 ? magnitude_ * radix_ + static_cast<std::uint32_t>(value) : magnitude_;
  digit_count_ = static_cast<std::uint8_t>(std::min(digit_count_ + 1, 100));
  return true;
}

// Takes c into the value, or ends the value before it and goes on in after; false when c is
// then the grammar's to read.
bool ListingReader::take_digit_or_end(char c, State after) noexcept {
  if (take_digit(c)) {
    return true;
  }
  end_value();
  if (failed()) {
    return true;
  }
  state_ = after;
  return false;
}

void ListingReader::end_value() noexcept {
  if (digit_count_ == 0) {
    fail(column_, a_digit);  // a radix prefix with no digit after it
    return;
  }
  const bool hexadecimal = hex_prefix_ || hex_suffix_;
  if (hex_letter_ && !hexadecimal) {
    fail(hex_letter_column_, a_digit);  // A to F only in a hexadecimal value
    return;
  }
  const std::uint32_t magnitude = hexadecimal ? hex_magnitude_ : magnitude_;
  if (magnitude > (negative_ ? 128U : 255U)) {
    fail(item_column_, in_range);
    return;
  }
  emit(negative_ ? 256 - magnitude : magnitude);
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

void ListingReader::add_word_char(char c) noexcept {
  if (word_size_ < sizeof word_) {
    word_[word_size_] = c;
  }
  ++word_size_;
}

std::string_view ListingReader::word() const noexcept {
  return {word_, std::min(word_size_, sizeof word_)};
}

// Directives are the same in any case.
bool ListingReader::word_is(std::string_view directive) const noexcept {
  const std::string_view text = word();
  return word_size_ == directive.size() && std::equal(text.begin(), text.end(), directive.begin(),
                                                      [](char a, char b) { return upper(a) == b; });
}

// Without a label to look for, the first name that defines data is the listing's.
bool ListingReader::word_is_wanted() const noexcept {
  return wanted_.empty() ? !found_ : word_size_ == wanted_.size() && word() == wanted_;
}

std::size_t ListingReader::finish(unsigned char* out) noexcept {
  out_ = out;
  const bool open_after_comma =
      state_ == State::after_comma ||
      ((state_ == State::line_start || state_ == State::comment) && continued_);
  if (bom_size_ > 0 && bom_size_ < 3 && !failed()) {
    fail(1, c_radix_ ? a_value : "a label or DB");  // a mark cut short is no text
  } else if (open_after_comma) {
    fail(column_ + 1, a_value);  // the end stands just after the last byte
  } else if (state_ >= State::c_code) {
    finish_c();
  } else if (state_ != State::line_start && state_ != State::failed) {
    ++column_;
    end_line();
  }
  if (program_ && !failed()) {
    finish_program();
  }
  if (held_ && !failed() && declared_ != 0) {
    *out_++ = *held_;
  }
  held_.reset();
  return static_cast<std::size_t>(out_ - out);
}

void ListingReader::fail(std::uint64_t column, std::string_view expected) noexcept {
  state_ = State::failed;
  error_ = {ReadFault::unexpected, line_, column, expected, 0};
}

}  // namespace offsetdb
