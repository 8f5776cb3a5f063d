// File replacement: an output file is written whole or not at all. Until it is committed the
// writes go to a temporary file beside the target, which then takes the target's name; a failed
// or abandoned file leaves the target as it was. Where a new file under the name would change
// what the name stands for (a link, a file of several names or of another owner, anything but a
// plain file, a directory that takes no new file), the target itself is written, as a shell
// redirection would.
#pragma once

#include <array>

namespace offsetdb {

/// What open returns when the target is the file of the guarded descriptor and could only be
/// written in place, which would destroy what is still to be read from it.
inline constexpr int replacement_is_input = -1;

/// An output file on its way to replacing its target.
class ReplacedFile {
 public:
  ReplacedFile() noexcept = default;
  ReplacedFile(const ReplacedFile&) = delete;
  ReplacedFile& operator=(const ReplacedFile&) = delete;
  ~ReplacedFile() { abandon(); }

  /// Opens the file that will replace target, which must outlive this object: a temporary file
  /// with the target's mode, or 0666 less the umask for a new one; or the target itself. When
  /// target is the file that guarded_fd reads and could only be written in place, opens nothing
  /// and returns replacement_is_input; otherwise returns 0 or the error of the open that failed.
  [[nodiscard]] int open(const char* target, int guarded_fd = -1) noexcept;

  /// The descriptor to write to.
  [[nodiscard]] int fd() const noexcept { return fd_; }

  /// Closes the written file and puts it in the target's place; returns 0 or the error of the
  /// step that failed, the target then left as it was.
  [[nodiscard]] int commit() noexcept;

 private:
  bool open_temporary(const char* target) noexcept;
  void abandon() noexcept;

  int fd_ = -1;
  const char* target_ = nullptr;
  std::array<char, 4200> temp_path_{};  // empty when the target is written in place
};

}  // namespace offsetdb
