// Reads and writes on file descriptors that survive interrupted calls and descriptors left
// non-blocking by whoever started the program.
#pragma once

#include <cstddef>
#include <sys/types.h>

namespace offsetdb {

/// Reads up to size bytes; returns the count, 0 at the end of the input, or -1 with errno set.
ssize_t read_some(int fd, void* data, std::size_t size) noexcept;

/// Writes all size bytes; returns 0, or the errno of the write that failed.
int write_all(int fd, const void* data, std::size_t size) noexcept;

}  // namespace offsetdb
