// The on-screen code list.
#include "dialogue/code_list.hpp"

#include <algorithm>

#include "encoding/offset_code.hpp"

namespace offsetdb {
namespace {

constexpr PackedForms plain_forms = make_packed_forms("");
constexpr PackedForms listed_forms = make_packed_forms(", ");

}  // namespace

void write_code_list(ConsoleOutput& output, const TextBuffer& codes, std::size_t length) noexcept {
  length = std::min(length, max_text_length);  // a text is never longer
  if (length == 0) {
    return;
  }
  // Every code but the first behind ", ", and room for the last copy's spare bytes, written
  // straight into the output's buffer.
  constexpr std::size_t most = 6 * max_text_length + 8;
  static_assert(most <= ConsoleOutput::buffer_size, "the output buffer holds a whole list");
  char* end = put_packed_forms(plain_forms, codes.data(), 1, output.room(most));
  end = put_packed_forms(listed_forms, codes.data() + 1, length - 1, end);
  output.end_text(end);
}

}  // namespace offsetdb
