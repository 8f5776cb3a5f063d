// File replacement: an output file is written whole or not at all. Until it is committed the
// writes go to a temporary file beside the target, which then takes the target's name; a failed
// or abandoned file leaves the target as it was.
#pragma once

#include <cstddef>

#include "common/fd_io.hpp"

namespace offsetdb {

/// An output file on its way to replacing its target.
class ReplacedFile {
 public:
  ReplacedFile() noexcept = default;
  ReplacedFile(const ReplacedFile&) = delete;
  ReplacedFile& operator=(const ReplacedFile&) = delete;
  ~ReplacedFile() { abandon_replacement(replacement_); }

  /// Opens the file that will replace target, which must outlive this object. When target is
  /// the file that guarded_fd reads and could only be written in place, opens nothing and
  /// returns replacement_is_input; otherwise returns 0 or the errno of the open that failed.
  [[nodiscard]] int open(const char* target, int guarded_fd = -1) noexcept {
    replacement_.guarded_fd = guarded_fd;
    return begin_replacement(target, replacement_);
  }

  /// The descriptor to write to.
  [[nodiscard]] int fd() const noexcept { return replacement_.fd; }

  /// True when the target's own name is written to, so that a reader of the target sees the
  /// writes at once.
  [[nodiscard]] bool in_place() const noexcept { return replacement_.in_place; }

  /// Puts the written file in the target's place; returns 0 or the errno of the step that
  /// failed, the target then left as it was.
  [[nodiscard]] int commit() noexcept { return finish_replacement(replacement_); }

 private:
  Replacement replacement_;
};

/// Replaces target with the size bytes at data; returns 0 or the errno of the step that failed.
[[nodiscard]] int replace_file(const char* target, const char* data, std::size_t size) noexcept;

}  // namespace offsetdb
