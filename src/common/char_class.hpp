// The classes of characters the program's rules speak of, in the C locale whatever the user's.
#pragma once

namespace offsetdb {

/// True for '0' to '9'.
constexpr bool is_digit(char c) noexcept {
  return c >= '0' && c <= '9';
}

/// True for the Latin letters, in either case.
constexpr bool is_letter(char c) noexcept {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

/// True for what may begin a name in every syntax: a letter or '_'.
constexpr bool is_name_start(char c) noexcept {
  return is_letter(c) || c == '_';
}

/// True for what C's isspace takes in the C locale: the blank, the tab and the line breaks.
constexpr bool is_space(int c) noexcept {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

/// The lower-case form of a Latin letter; any other character as it is.
constexpr char to_lower(char c) noexcept {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace offsetdb
