// Text capture.
#include "dialogue/capture.hpp"

#include <algorithm>
#include <cstring>

namespace offsetdb {
namespace {

constexpr unsigned char terminator = '@';

}  // namespace

CaptureResult capture_text(ConsoleInput& input, TextBuffer& text) noexcept {
  std::size_t stored = 0;
  std::size_t consumed = 0;
  bool terminated = false;
  // Whole runs of buffered input at a time: up to the "@" or as much as the store has room for.
  while (!terminated && stored < max_text_length) {
    const std::span<const unsigned char> ahead = input.buffered();
    if (ahead.empty()) {
      break;
    }
    const std::size_t room = std::min(ahead.size(), max_text_length - stored);
    const auto* at = static_cast<const unsigned char*>(std::memchr(ahead.data(), terminator, room));
    const std::size_t run = at != nullptr ? static_cast<std::size_t>(at - ahead.data()) : room;
    std::memcpy(text.data() + stored, ahead.data(), run);
    stored += run;
    terminated = at != nullptr;
    const std::size_t taken = run + (terminated ? 1 : 0);
    input.take(taken);
    consumed += taken;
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
