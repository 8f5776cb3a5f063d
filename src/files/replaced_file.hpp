// File replacement: an output file is written whole or not at all, and shows nothing to others
// before it is. The bytes go to a private temporary file beside the target, which gets the
// target's mode and access list once they are complete and then takes the target's name; a
// failed, abandoned or interrupted file leaves the target as it was and no file behind. A link
// is followed to the file it leads to, which is replaced beside itself. Where a new file under
// the name would change what the name stands for (a file of several names or of another owner,
// a directory that takes no new file or keeps every name), the bytes are kept in a nameless
// private file and copied into the target only once they are complete, under a lock that other
// copies and locking readers wait for, with room for them reserved first and interrupts held; a
// new name in a directory that keeps every name is given to complete bytes that waited there
// without one. What is not a regular file at all (a device, a FIFO) is written to as a shell
// redirection would, and a name of one of the process's descriptors (/dev/stdout) is that
// descriptor. A name is looked at once, and every later open of it is checked against the look.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "common/fd_io.hpp"

namespace offsetdb {

/// What open returns when the target is the file of the guarded descriptor and could only be
/// written to as it is read, which would destroy what is still to be read from it.
inline constexpr int replacement_is_input = -1;

/// An output file on its way to replacing its target.
class ReplacedFile {
 public:
  // The paths' room is left as it is: clearing 8 KiB for each save would cost more than the
  // save's own work.
  ReplacedFile() noexcept = default;
  ReplacedFile(const ReplacedFile&) = delete;
  ReplacedFile& operator=(const ReplacedFile&) = delete;
  ~ReplacedFile() { abandon(); }

  /// Opens the file that will replace target. When target is the file that guarded_fd reads
  /// and could only be written to at once, opens nothing and returns replacement_is_input;
  /// otherwise returns 0 or the error of the step that failed, the target then untouched.
  [[nodiscard]] int open(const char* target, int guarded_fd = -1) noexcept;

  /// The descriptor to write to.
  [[nodiscard]] int fd() const noexcept { return fd_; }

  /// True when that is a descriptor the process held (/dev/stdout), to be written as standard
  /// output is.
  [[nodiscard]] bool writes_held() const noexcept { return route_ == Route::held; }

  /// The directory for temporary files when the error of open was that a file could not be
  /// made there, nullptr otherwise.
  [[nodiscard]] const char* failed_directory() const noexcept {
    return temporary_directory_failed_ ? temporary_directory() : nullptr;
  }

  /// Puts the written bytes in the target's place; returns 0 or the error of the step that
  /// failed, the target then left as it was unless it could only be written in place.
  [[nodiscard]] int commit() noexcept;

 private:
  /// How the bytes reach the target.
  enum class Route : std::uint8_t {
    none,     ///< Nothing is open.
    replace,  ///< A temporary file takes the target's name.
    copy,     ///< A nameless file is copied into the target.
    name,     ///< A nameless file beside the target is given its name.
    direct,   ///< The target itself is written.
    held,     ///< A descriptor the process holds is written, and left open.
  };

  int open_as_looked(const char* target, int guarded_fd) noexcept;
  int create_temporary(const char* directory, std::size_t directory_size) noexcept;
  int open_copy() noexcept;
  int copy_into_target() noexcept;
  void forget_temporary_name() noexcept;
  void abandon() noexcept;
  [[nodiscard]] std::span<char, max_path_size> target_room() noexcept {
    return std::span<char, max_path_size>(paths_.data(), max_path_size);
  }
  [[nodiscard]] const char* target_path() const noexcept { return paths_.data(); }
  [[nodiscard]] const char* temp_path() const noexcept { return paths_.data() + temp_at_; }

  // The target, links followed, and after it the name of the file that is this run's while
  // there is one: in one room, so that a save writes both names into one page. First, and the
  // fields last, after the access list's room: what a save writes is at the two ends, beside
  // the frames of the calls and of the caller, and the rooms it leaves unwritten between them
  // lie in pages never touched.
  std::array<char, 2 * max_path_size> paths_;
  ExistingFile existing_;
  std::size_t temp_at_ = 0;  // where that name starts, 0 while there is none
  Route route_ = Route::none;
  int fd_ = -1;
  int target_fd_ = -1;  // the target, open for a copy
  bool temporary_directory_failed_ = false;
};

}  // namespace offsetdb
