// The descriptor layer: reading and writing descriptors, opening, replacing and removing files,
// the system's error texts and the process's start-up. The one place that knows the platform.
#pragma once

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

/// What a file that replaces another must keep of it.
struct ExistingFile {
  bool exists = false;
  std::uint32_t mode = 0;   ///< The permission bits, where the platform has them.
  std::uint32_t owner = 0;  ///< The owner and group, where the platform has them.
  std::uint32_t group = 0;
};

/// True when a new file may take target's name without changing what the name stands for:
/// target is absent, or a plain file of one name; fills existing with what it must keep.
[[nodiscard]] bool may_replace(const char* target, ExistingFile& existing) noexcept;

/// Makes the new file fd keep what existing had; false when it cannot have it all, as when it
/// would change owners.
[[nodiscard]] bool take_over(int fd, const ExistingFile& existing) noexcept;

/// Opens a file for writing, creating it or cutting it, as a shell redirection does; returns its
/// descriptor, or -1 with errno set.
int open_output(const char* path) noexcept;

/// Creates a file for writing that must not exist yet, with mode 0666 less the umask; returns
/// its descriptor, or -1 with errno set (EEXIST when the name is taken).
int create_output(const char* path) noexcept;

/// True when path names the file that fd has open.
[[nodiscard]] bool names_file_of(const char* path, int fd) noexcept;

/// Gives the file from the name to, replacing what was there; returns 0 or the error.
int rename_over(const char* from, const char* to) noexcept;

/// Removes a file.
void remove_file(const char* path) noexcept;

/// The length of the directory part of path, its last separator included.
[[nodiscard]] std::size_t directory_length(const char* path) noexcept;

}  // namespace offsetdb
