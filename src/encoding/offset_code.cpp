// The on-screen code list.
#include "encoding/offset_code.hpp"

#include <algorithm>
#include <array>

namespace offsetdb {

namespace {

constexpr PackedForms plain_forms = make_packed_forms("");
constexpr PackedForms listed_forms = make_packed_forms(", ");

}  // namespace

void write_code_list(ConsoleOutput& output, TextBuffer& text, std::size_t length) noexcept {
  length = std::min(length, max_text_length);  // a text is never longer
  if (length == 0) {
    return;
  }
  encode_in_place({text.data(), length}, 0);
  // Every code but the first behind ", ", and room for the last copy's spare bytes, written
  // straight into the output's buffer.
  constexpr std::size_t most = 6 * max_text_length + 8;
  static_assert(most <= ConsoleOutput::buffer_size, "the output buffer holds a whole list");
  char* end = put_packed_forms(plain_forms, text.data(), 1, output.room(most));
  end = put_packed_forms(listed_forms, text.data() + 1, length - 1, end);
  output.end_text(end);
}

}  // namespace offsetdb
