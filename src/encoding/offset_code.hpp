// Offset codes: every text byte lowered by its position in the text, modulo 256, and the
// codes' decimal forms.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>

#include "common/types.hpp"

namespace offsetdb {

/// The code of the text byte at position: (byte - position) modulo 256, as a signed byte.
[[nodiscard]] constexpr OffsetCode encode_byte(unsigned char byte, std::size_t position) noexcept {
  return static_cast<OffsetCode>(static_cast<unsigned char>(byte - position));
}

/// Lowers every byte by its position, the first byte being at position first: the encoder that
/// every front end streams its text through.
constexpr void encode_in_place(std::span<unsigned char> bytes, std::uint64_t first) noexcept {
  auto position = static_cast<unsigned char>(first);
  for (unsigned char& byte : bytes) {
    byte = static_cast<unsigned char>(byte - position++);
  }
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
    texts[static_cast<std::uint8_t>(static_cast<OffsetCode>(code))] = make_code_text(code);
  }
  return texts;
}();

}  // namespace detail

/// The decimal form of a code: a "-" when it is negative, no sign otherwise, no leading zeros.
[[nodiscard]] constexpr const CodeText& format_code(OffsetCode code) noexcept {
  return detail::code_texts[static_cast<std::uint8_t>(code)];
}

/// A code's decimal form after a fixed prefix, in eight bytes whose last holds the length: one
/// eight-byte copy writes it, and the bytes past the length are written over by what follows.
using PackedForm = std::array<char, 8>;

/// The packed forms of the 256 codes, indexed by the code's byte.
using PackedForms = std::array<PackedForm, 256>;

/// The packed forms of every code behind prefix, which is at most 3 characters long; with
/// as_unsigned, each code's byte from 0 to 255 rather than the code from -128 to 127.
constexpr PackedForms make_packed_forms(std::string_view prefix,
                                        bool as_unsigned = false) noexcept {
  PackedForms forms{};
  for (int byte = 0; byte < 256; ++byte) {
    const CodeText text =
        as_unsigned ? detail::make_code_text(byte) : format_code(static_cast<OffsetCode>(byte));
    const std::string_view digits = text.view();
    PackedForm& form = forms[static_cast<std::size_t>(byte)];
    std::size_t size = 0;
    for (const char c : prefix) {
      form[size++] = c;
    }
    for (const char c : digits) {
      form[size++] = c;
    }
    form[7] = static_cast<char>(size);
  }
  return forms;
}

/// Writes the packed forms of count codes at out and returns the end of what they used. Up to
/// 8 bytes are written past the end: out must have that much room beyond the forms.
inline char* put_packed_forms(const PackedForms& forms, const unsigned char* codes,
                              std::size_t count, char* out) noexcept {
  const auto put = [&forms, &out](unsigned char code) {
    std::uint64_t form = 0;
    std::memcpy(&form, forms[code].data(), sizeof form);
    std::memcpy(out, &form, sizeof form);
    // The size is the form's last byte: taken from the word already loaded.
    out += std::endian::native == std::endian::little ? form >> 56 : form & 0xFF;
  };
  // Four at a time: the loop's own count and test once for every four codes.
  std::size_t i = 0;
  for (; i + 4 <= count; i += 4) {
    put(codes[i]);
    put(codes[i + 1]);
    put(codes[i + 2]);
    put(codes[i + 3]);
  }
  for (; i < count; ++i) {
    put(codes[i]);
  }
  return out;
}

}  // namespace offsetdb
