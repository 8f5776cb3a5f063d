// The digits of one value, in the number forms of its syntax: its radix, its magnitude, and the
// fault that ends it if it has one.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string_view>

#include "common/range_search.hpp"
#include "listing/reader_text.hpp"
#include "targets/reader_forms.hpp"

namespace offsetdb::reader {

/// What a value came to: its code's value, or where and why it is wrong.
struct ValueEnd {
  std::uint32_t value = 0;
  std::uint64_t fault_column = 0;  ///< 0 when the value is right.
  std::string_view expected;
};

/// Reads the digits of one value at a time.
class ValueDigits {
 public:
  /// A value begins at column, after a "-" when negative.
  void start(bool negative, std::uint64_t column) noexcept {
    *this = {};
    negative_ = negative;
    column_ = column;
  }

  /// Takes c, before any digit, when it is one of the sigils of forms, which gives the radix:
  /// ca65's $1F. Apart from take, which every digit of every syntax goes through.
  bool take_sigil(char c, const ReaderNumbers& forms) noexcept {
    const auto sigil =
        find_where(forms.sigils(), [c](RadixLetter each) { return each.letter == c; });
    if (sigil == forms.sigils().end() || digit_count_ != 0 || prefixed_) {
      return false;
    }
    radix_ = sigil->radix;
    prefixed_ = true;  // the sigil stands where 0x would
    return true;
  }

  /// Adds c, at column, to the value when it is one of its digits, its radix prefix or its
  /// suffix in forms.
  bool take(char c, const ReaderNumbers& forms, std::uint64_t column) noexcept {
    using reader_text::upper;
    if (suffixed_) {
      return false;
    }
    if (digit_count_ == 1 && magnitude_ == 0 && !prefixed_) {
      for (const RadixLetter prefix : forms.prefixes()) {
        if (upper(c) == prefix.letter) {
          radix_ = prefix.radix;
          prefixed_ = true;
          digit_count_ = 0;
          return true;
        }
      }
      if (upper(c) == forms.unread_prefix) {
        unread_prefix_ = forms.a_value_written();
        return false;
      }
      radix_ = forms.leading_zero_radix;
    }
    const bool may_end_in_suffix = forms.suffix.letter != 0 && !prefixed_;
    if (may_end_in_suffix && digit_count_ > 0 && upper(c) == forms.suffix.letter) {
      suffixed_ = true;
      return true;
    }
    // A value that may end in a suffix holds the suffix radix's digits until it is sure.
    const int value = reader_text::digit_value(
        c, may_end_in_suffix ? std::max(radix_, forms.suffix.radix) : radix_);
    if (value < 0) {
      return false;
    }
    const auto digit = static_cast<std::uint32_t>(value);
    if (digit >= radix_ && letter_column_ == 0) {
      letter_column_ = column;
    }
    // Past 1000 the value is out of range whatever follows; stop growing it.
    magnitude_ = magnitude_ < 1000 ? magnitude_ * radix_ + digit : magnitude_;
    if (may_end_in_suffix) {
      suffix_magnitude_ = suffix_magnitude_ < 1000 ? suffix_magnitude_ * forms.suffix.radix + digit
                                                   : suffix_magnitude_;
    }
    digit_count_ = static_cast<std::uint8_t>(std::min(digit_count_ + 1, 100));
    return true;
  }

  /// The value, ended just after column.
  [[nodiscard]] ValueEnd end(std::uint64_t column) const noexcept {
    if (!unread_prefix_.empty()) {
      return {0, column_, unread_prefix_};  // the prefix of another syntax
    }
    if (digit_count_ == 0) {
      return {0, column, reader_text::a_digit};  // a radix prefix with no digit after it
    }
    if (letter_column_ != 0 && !suffixed_) {
      return {0, letter_column_, reader_text::a_digit};  // A to F only before a suffix
    }
    const std::uint32_t magnitude = suffixed_ ? suffix_magnitude_ : magnitude_;
    if (magnitude > (negative_ ? 128U : 255U)) {
      return {0, column_, reader_text::in_range};
    }
    return {negative_ ? 256 - magnitude : magnitude, 0, {}};
  }

 private:
  bool negative_ = false;
  bool prefixed_ = false;
  bool suffixed_ = false;
  std::uint8_t radix_ = 10;
  std::uint8_t digit_count_ = 0;
  std::uint32_t magnitude_ = 0;
  std::uint32_t suffix_magnitude_ = 0;
  std::uint64_t column_ = 0;         // where the value begins
  std::uint64_t letter_column_ = 0;  // of its first digit past its radix, 0 for none
  std::string_view unread_prefix_;   // what to say of a prefix the syntax does not read
};

}  // namespace offsetdb::reader
