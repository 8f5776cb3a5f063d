// The on-screen code list.
#include "encoding/offset_code.hpp"

#include <algorithm>
#include <bit>

namespace offsetdb {

void write_code_list(ConsoleOutput& output, TextBuffer& text, std::size_t length) noexcept {
  length = std::min(length, max_text_length);  // a text is never longer
  for (std::size_t position = 0; position < length; ++position) {
    const OffsetCode code = encode_byte(text[position], position);
    text[position] = std::bit_cast<unsigned char>(code);
    output.write(format_code(code).view());
    if (position + 1 < length) {
      output.write(", ");
    }
  }
}

}  // namespace offsetdb
