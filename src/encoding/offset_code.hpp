// Offset codes: every text byte lowered by its position in the text, modulo 256, and the
// codes' decimal forms.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "common/console.hpp"
#include "common/types.hpp"

namespace offsetdb {

/// The code of the text byte at position: (byte - position) modulo 256, as a signed byte.
[[nodiscard]] constexpr OffsetCode encode_byte(unsigned char byte, std::size_t position) noexcept {
  return static_cast<OffsetCode>(static_cast<unsigned char>(byte - position));
}

/// The decimal form of a code, "-128" to "127", held in place.
struct CodeText {
  std::array<char, 4> chars{};
  std::uint8_t size = 0;

  /// The characters of the decimal form.
  [[nodiscard]] constexpr std::string_view view() const noexcept { return {chars.data(), size}; }
};

namespace detail {

constexpr CodeText make_code_text(int code) noexcept {
  CodeText text;
  if (code < 0) {
    text.chars[text.size++] = '-';
  }
  const int magnitude = code < 0 ? -code : code;
  for (int place = 100; place > 1; place /= 10) {
    if (magnitude >= place) {
      text.chars[text.size++] = static_cast<char>('0' + magnitude / place % 10);
    }
  }
  text.chars[text.size++] = static_cast<char>('0' + magnitude % 10);
  return text;
}

// Every code has its form ready, indexed by the code's byte: a lookup is cheaper than digits.
inline constexpr std::array<CodeText, 256> code_texts = [] {
  std::array<CodeText, 256> texts;
  for (int code = -128; code <= 127; ++code) {
    texts[std::bit_cast<std::uint8_t>(static_cast<OffsetCode>(code))] = make_code_text(code);
  }
  return texts;
}();

}  // namespace detail

/// The decimal form of a code: a "-" when it is negative, no sign otherwise, no leading zeros.
[[nodiscard]] constexpr const CodeText& format_code(OffsetCode code) noexcept {
  return detail::code_texts[std::bit_cast<std::uint8_t>(code)];
}

/// Encodes the first length bytes of text in place and writes their codes, separated by ", ".
void write_code_list(ConsoleOutput& output, TextBuffer& text, std::size_t length) noexcept;

}  // namespace offsetdb
