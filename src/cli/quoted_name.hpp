// Names as a diagnostic shows them: as they are, or in a shell's quotes when they hold a byte that
// a terminal would act on, so that a message stays one line and is never a terminal command.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace offsetdb {

/// The length of the character that text begins with when a terminal shows it as it is: a
/// printable ASCII byte, or a UTF-8 sequence of a character that is neither a control character
/// nor a line or paragraph separator; 0 when its first byte must be escaped.
constexpr std::size_t printable_length(std::string_view text) noexcept {
  const auto byte = [text](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(0);
  if (lead >= 0x20 && lead < 0x7f) {
    return 1;
  }
  // The second byte's range narrows where the first alone would allow an overlong form, a
  // surrogate, a code point past U+10FFFF or, after 0xc2, a C1 control such as the CSI 0x9b.
  std::size_t size = 0;
  unsigned char low = 0x80;
  unsigned char high = 0xbf;
  if (lead == 0xc2) {
    size = 2;
    low = 0xa0;
  } else if (lead > 0xc2 && lead <= 0xdf) {
    size = 2;
  } else if (lead == 0xe0) {
    size = 3;
    low = 0xa0;
  } else if (lead == 0xed) {
    size = 3;
    high = 0x9f;
  } else if (lead > 0xe0 && lead <= 0xef) {
    size = 3;
  } else if (lead == 0xf0) {
    size = 4;
    low = 0x90;
  } else if (lead > 0xf0 && lead <= 0xf3) {
    size = 4;
  } else if (lead == 0xf4) {
    size = 4;
    high = 0x8f;
  } else {
    return 0;
  }
  if (text.size() < size || byte(1) < low || byte(1) > high) {
    return 0;
  }
  for (std::size_t i = 2; i < size; ++i) {
    if (byte(i) < 0x80 || byte(i) > 0xbf) {
      return 0;
    }
  }
  // U+2028 and U+2029 end a line for the programs that follow Unicode.
  if (lead == 0xe2 && byte(1) == 0x80 && (byte(2) == 0xa8 || byte(2) == 0xa9)) {
    return 0;
  }
  return size;
}

/// Gives put, piece by piece, name as a diagnostic shows it: as it is when every character is
/// shown as it is (and always is false), else in single quotes, with each byte to escape in a
/// $'...' of its own as bash and coreutils write it ('no'$'\n''such'$'\033''[31mRED').
template <typename Put>
constexpr void quote_name(std::string_view name, bool always, Put&& put) {
  bool plain = !name.empty();
  for (std::size_t i = 0; plain && i < name.size();) {
    const std::size_t size = printable_length(name.substr(i));
    plain = size > 0;
    i += size;
  }
  if (plain && !always) {
    put(name);
    return;
  }
  if (name.empty()) {
    put("''");
    return;
  }
  enum class In { nothing, quotes, escapes } in = In::nothing;
  // Closes what is open, and opens what the next piece is written in.
  const auto enter = [&in, &put](In next) {
    if (in != next) {
      put(in == In::nothing ? "" : "'");
      put(next == In::quotes ? "'" : next == In::escapes ? "$'" : "");
      in = next;
    }
  };
  std::size_t i = 0;
  while (i < name.size()) {
    std::size_t end = i;
    while (end < name.size() && name[end] != '\'') {
      const std::size_t size = printable_length(name.substr(end));
      if (size == 0) {
        break;
      }
      end += size;
    }
    if (end > i) {
      enter(In::quotes);
      put(name.substr(i, end - i));
      i = end;
    } else if (name[i] == '\'') {
      enter(In::nothing);
      put("\\'");
      ++i;
    } else {
      enter(In::escapes);
      const auto byte = static_cast<unsigned char>(name[i]);
      constexpr std::string_view letters = "abtnvfr";  // bytes 7 to 13
      if (byte >= 7 && byte <= 13) {
        const std::array<char, 2> escape{'\\', letters[byte - 7U]};
        put(std::string_view(escape.data(), escape.size()));
      } else {
        const std::array<char, 4> escape{'\\', static_cast<char>('0' + (byte >> 6U)),
                                         static_cast<char>('0' + ((byte >> 3U) & 7U)),
                                         static_cast<char>('0' + (byte & 7U))};
        put(std::string_view(escape.data(), escape.size()));
      }
      ++i;
    }
  }
  enter(In::nothing);
}

}  // namespace offsetdb
