// The buffered console input and output.
#include "common/console.hpp"

#include <algorithm>
#include <cstring>

#include "common/fd_io.hpp"

namespace offsetdb {

void ConsoleOutput::write_through(std::string_view text) noexcept {
  while (!text.empty()) {
    if (used_ == buffer_.size()) {
      flush();
      continue;
    }
    // With 12,000 bytes used and 500 to add, 288 go in now and the other 212 after the flush.
    const std::size_t count = std::min(text.size(), buffer_.size() - used_);
    std::memcpy(buffer_.data() + used_, text.data(), count);
    used_ += count;
    text.remove_prefix(count);
  }
}

void ConsoleOutput::flush() noexcept {
  if (used_ > 0 && error_ == 0) {
    error_ = write_all(fd_, buffer_.data(), used_);
  }
  // Emptied even when the write failed or was skipped, since write_through loops until it finds
  // room.
  used_ = 0;
}

int ConsoleInput::get_after_fill() noexcept {
  const int next = peek();
  if (next >= 0) {
    ++next_;
  }
  return next;
}

int ConsoleInput::peek() noexcept {
  // Once the state has left good, fill is not tried again, so an end of input stays final; fill
  // overwrites the buffer, hence only when all of it is taken.
  if (state_ != InputState::good || (next_ == end_ && !fill())) {
    return -1;
  }
  return buffer_[next_];
}

bool ConsoleInput::fill() noexcept {
  prompts_.flush();
  const std::ptrdiff_t got = read_some(fd_, buffer_.data(), buffer_.size());
  if (got <= 0) {
    state_ = got == 0 ? InputState::ended : InputState::failed;
    return false;
  }
  next_ = 0;
  end_ = static_cast<std::size_t>(got);
  return true;
}

std::span<const unsigned char> ConsoleInput::buffered() noexcept {
  if (state_ != InputState::good || (next_ == end_ && !fill())) {
    return {};
  }
  return {buffer_.data() + next_, end_ - next_};
}

void ConsoleInput::give_back_unread() noexcept {
  // Where the seek fails, as on a pipe, the unread bytes stay in the buffer.
  if (next_ < end_ && seek_back(fd_, end_ - next_)) {
    next_ = end_;
  }
}

}  // namespace offsetdb
