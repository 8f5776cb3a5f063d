// Text capture.
#include "dialogue/capture.hpp"

#include <algorithm>

namespace offsetdb {
namespace {

constexpr int terminator = '@';

}  // namespace

CaptureResult capture_text(ConsoleInput& input, TextBuffer& text) noexcept {
  std::size_t stored = 0;
  std::size_t consumed = 0;
  bool terminated = false;
  while (!terminated && stored < max_text_length) {
    const int next = input.get();
    if (next < 0) {
      break;
    }
    ++consumed;
    if (next == terminator) {
      terminated = true;
    } else {
      text[stored++] = static_cast<unsigned char>(next);
    }
  }
  if (stored == max_text_length && !terminated) {
    // An "@" right after a full store still ends the text, though it is not counted.
    if (input.peek() == terminator) {
      input.get();
    } else {
      input.fail();
    }
  } else if (!terminated && stored == 0) {
    input.fail();
  }
  text[stored] = 0;
  // A zero byte taken from the input ends the text early.
  const auto* text_end = std::find(text.data(), text.data() + stored, 0);
  return {consumed, static_cast<std::size_t>(text_end - text.data())};
}

}  // namespace offsetdb
