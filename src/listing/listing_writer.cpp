// The listing writer.
#include "listing/listing_writer.hpp"

#include <algorithm>

#include "encoding/offset_code.hpp"

namespace offsetdb {
namespace {

constexpr PackedForms plain_forms = make_packed_forms("");
constexpr PackedForms separated_forms = make_packed_forms(",");

}  // namespace

char* ListingWriter::start(char* out) const noexcept {
  // A longer label would overrun the room the callers made.
  const std::string_view label(style_.label.data(),
                               std::min(style_.label.size(), max_label_length));
  out = std::copy(label.begin(), label.end(), out);
  constexpr std::string_view directive = "\tDB\t";
  return std::copy(directive.begin(), directive.end(), out);
}

// The comma after a line's last code comes before its line break, so each code is written with
// the comma that precedes it, and a line break waits for the code that follows it.
char* ListingWriter::put(const unsigned char* codes, std::size_t count, char* out) noexcept {
  while (count > 0) {
    if (!started_ || on_line_ == style_.per_line) {
      if (started_) {
        *out++ = ',';
        *out++ = '\r';  // a lone carriage return: the listing holds no line feed
      }
      out = put_packed_forms(plain_forms, codes, 1, out);
      started_ = true;
      on_line_ = 1;
      ++codes;
      --count;
      continue;
    }
    const std::size_t run = std::min<std::size_t>(count, style_.per_line - on_line_);
    out = put_packed_forms(separated_forms, codes, run, out);
    on_line_ += static_cast<std::uint32_t>(run);
    codes += run;
    count -= run;
  }
  return out;
}

char* ListingWriter::finish(char* out) const noexcept {
  if (started_ && on_line_ == style_.per_line) {
    *out++ = '\r';
  }
  return out;
}

}  // namespace offsetdb
