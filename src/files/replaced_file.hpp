// File replacement: an output file is written whole or not at all. Until it is committed the
// writes go to a temporary file beside the target, which then takes the target's name; a failed
// or abandoned file leaves the target as it was.
#pragma once

#include "common/fd_io.hpp"

namespace offsetdb {

/// An output file on its way to replacing its target.
class ReplacedFile {
 public:
  ReplacedFile() noexcept = default;
  ReplacedFile(const ReplacedFile&) = delete;
  ReplacedFile& operator=(const ReplacedFile&) = delete;
  ~ReplacedFile();

  /// Opens the file that will replace target, which must outlive this object. When target is
  /// the file that guarded_fd reads and could only be written in place, opens nothing and
  /// returns replacement_is_input; otherwise returns 0 or the errno of the open that failed.
  [[nodiscard]] int open(const char* target, int guarded_fd = -1) noexcept;

  /// The descriptor to write to.
  [[nodiscard]] int fd() const noexcept { return replacement_.fd; }

  /// Puts the written file in the target's place; returns 0 or the errno of the step that
  /// failed, the target then left as it was.
  [[nodiscard]] int commit() noexcept;

 private:
  Replacement replacement_;
};

}  // namespace offsetdb
