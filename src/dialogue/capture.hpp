// Text capture: the text runs up to the first "@", line breaks included, and is at most
// max_text_length bytes long.
#pragma once

#include <cstddef>

#include "common/console.hpp"
#include "common/types.hpp"

namespace offsetdb {

/// What the capture took.
struct CaptureResult {
  std::size_t consumed =
      0;                   ///< Characters taken and counted, the "@" that ended the text included.
  std::size_t length = 0;  ///< Text bytes before the first zero byte in the buffer.
};

/// Fills text from the input up to the first "@" and ends it with a zero byte. The input stays
/// good when the text ended at an "@" and fails when the store filled up without one next.
CaptureResult capture_text(ConsoleInput& input, TextBuffer& text) noexcept;

}  // namespace offsetdb
