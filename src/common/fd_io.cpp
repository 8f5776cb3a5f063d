// Reads and writes on file descriptors, retried through EINTR and EAGAIN.
#include "common/fd_io.hpp"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace offsetdb {
namespace {

// A descriptor may have been handed over non-blocking; wait for it rather than fail.
bool wait_until_ready(int fd, short events) noexcept {
  pollfd watched{fd, events, 0};
  while (poll(&watched, 1, -1) < 0) {
    if (errno != EINTR) {
      return false;
    }
  }
  return true;
}

bool is_retryable(int error) noexcept {
  return error == EINTR || error == EAGAIN || error == EWOULDBLOCK;
}

}  // namespace

ssize_t read_some(int fd, void* data, std::size_t size) noexcept {
  for (;;) {
    const ssize_t got = read(fd, data, size);
    if (got >= 0 || !is_retryable(errno)) {
      return got;
    }
    if (errno != EINTR && !wait_until_ready(fd, POLLIN)) {
      return -1;
    }
  }
}

int write_all(int fd, const void* data, std::size_t size) noexcept {
  const auto* next = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t put = write(fd, next, size);
    if (put > 0) {
      next += put;
      size -= static_cast<std::size_t>(put);
    } else if (put == 0) {
      return EIO;  // a write that makes no progress would loop for ever
    } else if (!is_retryable(errno) || (errno != EINTR && !wait_until_ready(fd, POLLOUT))) {
      return errno;
    }
  }
  return 0;
}

}  // namespace offsetdb
