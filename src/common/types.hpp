// The values every part of offsetdb shares: the text store, an offset code, the input state.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace offsetdb {

/// Bytes in the text store: the longest text and the zero byte that ends it.
inline constexpr std::size_t text_buffer_size = 2000;

/// The longest text the store holds.
inline constexpr std::size_t max_text_length = text_buffer_size - 1;

/// The captured text, then, after encoding, its offset codes in place of the text bytes.
using TextBuffer = std::array<unsigned char, text_buffer_size>;

/// A text byte lowered by its position, from -128 to 127.
using OffsetCode = std::int8_t;

/// The state of the console input; once it has left good it never returns to it.
enum class InputState : std::uint8_t { good, ended, failed };

}  // namespace offsetdb
