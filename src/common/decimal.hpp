// The decimal form of an integer, held in place so that formatting never allocates.
#pragma once

#include <array>
#include <charconv>
#include <concepts>
#include <cstdint>
#include <string_view>

namespace offsetdb {

/// The decimal digits of an integer, with a leading "-" when it is negative.
class Decimal {
 public:
  /// Formats value.
  template <std::integral Int>
  explicit Decimal(Int value) noexcept {
    const auto result = std::to_chars(chars_.data(), chars_.data() + chars_.size(), value);
    size_ = static_cast<std::uint8_t>(result.ptr - chars_.data());
  }

  /// The characters of the decimal form.
  [[nodiscard]] std::string_view view() const noexcept { return {chars_.data(), size_}; }

 private:
  std::array<char, 20> chars_{};  // the longest 64-bit value, "-9223372036854775808"
  std::uint8_t size_ = 0;
};

}  // namespace offsetdb
