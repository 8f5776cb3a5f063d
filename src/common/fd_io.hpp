// The descriptor layer: reading and writing descriptors, opening and replacing files, the
// system's error texts and the process's start-up. The one place that knows the platform.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace offsetdb {

/// The descriptors of the standard streams.
inline constexpr int standard_input = 0;
inline constexpr int standard_output = 1;
inline constexpr int standard_error = 2;

/// Readies the process: a reader that goes away turns into a failed write rather than a signal,
/// and a standard stream that was closed stays unusable while no file can take its number.
void prepare_process() noexcept;

/// Makes standard input and output carry bytes as they are, for the batch modes. The dialogue's
/// console stays as the platform has it, which on Windows turns CR LF into a line break and
/// Ctrl-Z into the end of the input, and a line break into CR LF on the way out.
void use_binary_standard_streams() noexcept;

/// Reads up to size bytes; returns the count, 0 at the end of the input, or -1 with errno set.
std::ptrdiff_t read_some(int fd, void* data, std::size_t size) noexcept;

/// Writes all size bytes; returns 0, or the errno of the write that failed.
int write_all(int fd, const void* data, std::size_t size) noexcept;

/// Moves a seekable input back by count bytes; returns false when it cannot seek.
bool seek_back(int fd, std::size_t count) noexcept;

/// Opens a file for reading; returns its descriptor, or -1 with errno set.
int open_input(const char* path) noexcept;

/// Closes a descriptor; returns 0, or the errno of a close that failed.
int close_descriptor(int fd) noexcept;

/// The system's text for an error that a function here returned, or for an errno value.
const char* error_text(int error) noexcept;

/// What begin_replacement returns when the target is the file of the guarded descriptor and
/// could only be written in place, which would destroy what is still to be read from it.
inline constexpr int replacement_is_input = -1;

/// A file being written under a temporary name beside its target, or in place.
struct Replacement {
  int fd = -1;
  int guarded_fd = -1;  ///< A descriptor whose file must not be cut, or -1.
  const char* target = nullptr;
  bool in_place = false;               ///< Written through the target's own name.
  std::array<char, 4200> temp_path{};  ///< The temporary file, when not in place.
};

/// Opens a replacement for target. A temporary file in the target's directory takes the writes,
/// with the target's mode, or 0666 less the umask for a new file. Where a rename would change
/// what the name stands for (a link, a file of several names or of another owner, anything but
/// a plain file, a directory that takes no new file), the target itself is opened and cut.
/// Returns 0, replacement_is_input, or the errno of the open that failed.
int begin_replacement(const char* target, Replacement& replacement) noexcept;

/// Completes a replacement: the data reaches the disk and the temporary file takes the target's
/// name. Returns 0, or the errno of the step that failed, having removed the temporary file.
int finish_replacement(Replacement& replacement) noexcept;

/// Gives a replacement up: the temporary file is removed and the target left as it was.
void abandon_replacement(Replacement& replacement) noexcept;

}  // namespace offsetdb
