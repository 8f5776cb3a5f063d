// The console: a buffered output and a buffered input over file descriptors. The input flushes
// the output before every read from its descriptor, so each prompt is shown before the program
// waits.
#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string_view>

#include "common/types.hpp"

namespace offsetdb {

/// Console output, buffered; after a failed write it drops everything that follows.
class ConsoleOutput {
 public:
  /// Writes to the descriptor fd, which stays the caller's.
  explicit ConsoleOutput(int fd) noexcept : fd_(fd) {}
  ConsoleOutput(const ConsoleOutput&) = delete;
  ConsoleOutput& operator=(const ConsoleOutput&) = delete;
  ~ConsoleOutput() { flush(); }

  /// Appends text.
  void write(std::string_view text) noexcept {
    // Most texts are short: for them a byte loop beats a call to memcpy.
    if (text.size() <= 16 && text.size() <= buffer_.size() - used_) {
      for (const char c : text) {
        buffer_[used_++] = c;
      }
    } else {
      write_through(text);
    }
  }

  /// Room at the end of the buffer for size bytes, at most buffer_size, sending what it holds
  /// first if they would not fit; end_text takes the end of what the caller wrote there.
  [[nodiscard]] char* room(std::size_t size) noexcept {
    if (size > buffer_.size() - used_) {
      flush();
    }
    return buffer_.data() + used_;
  }

  /// Ends text that the caller wrote into room, at end.
  void end_text(const char* end) noexcept {
    used_ = static_cast<std::size_t>(end - buffer_.data());
  }

  /// Sends the buffered text to the descriptor.
  void flush() noexcept;

  /// The most bytes that room gives: three pages, which hold a dialogue's longest code list
  /// (12,002 bytes) with the lines around it. No more: the buffer is on the stack below the
  /// frames that run before the dialogue, and every page deeper is one more that the save's
  /// calls touch.
  static constexpr std::size_t buffer_size = 12288;

  /// The errno of the first write that failed, or 0.
  [[nodiscard]] int error() const noexcept { return error_; }

 private:
  void write_through(std::string_view text) noexcept;

  std::array<char, buffer_size> buffer_;  // a whole run's output, so a pipe sees few writes
  std::size_t used_ = 0;
  int fd_;
  int error_ = 0;
};

/// Console input, buffered, with its InputState.
class ConsoleInput {
 public:
  /// Reads from the descriptor fd, which stays the caller's, and flushes prompts first.
  ConsoleInput(int fd, ConsoleOutput& prompts) noexcept : prompts_(prompts), fd_(fd) {}
  ConsoleInput(const ConsoleInput&) = delete;
  ConsoleInput& operator=(const ConsoleInput&) = delete;
  ~ConsoleInput() = default;

  /// The state of the input.
  [[nodiscard]] InputState state() const noexcept { return state_; }

  /// Takes the next byte and returns it, 0 to 255; returns -1, taking nothing, when the input is
  /// not good or now comes to its end or fails.
  int get() noexcept {
    if (next_ < end_ && state_ == InputState::good) {
      return buffer_[next_++];
    }
    return get_after_fill();
  }

  /// Returns the next byte without taking it, or -1 as get does.
  int peek() noexcept;

  /// The bytes read ahead and not yet taken, reading more when there are none; empty when the
  /// input is not good or now comes to its end or fails.
  std::span<const unsigned char> buffered() noexcept;

  /// Takes count bytes of those buffered returns.
  void take(std::size_t count) noexcept { next_ += count; }

  /// Marks the input failed: no later read takes anything.
  void fail() noexcept { state_ = InputState::failed; }

  /// Hands the bytes read ahead but not taken back to a seekable input, so that the next reader
  /// of a shared file starts where this program stopped.
  void give_back_unread() noexcept;

 private:
  int get_after_fill() noexcept;
  bool fill() noexcept;

  std::array<unsigned char, 4096> buffer_;
  std::size_t next_ = 0;
  std::size_t end_ = 0;
  ConsoleOutput& prompts_;
  int fd_;
  InputState state_ = InputState::good;
};

}  // namespace offsetdb
