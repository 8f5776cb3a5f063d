// The descriptor layer on POSIX systems.
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <sys/stat.h>

#include "common/fd_io.hpp"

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

// O_NONBLOCK: a FIFO planted under the target's name fails the write instead of hanging the
// program; a plain file is not affected.
constexpr int output_flags = O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;

}  // namespace

void prepare_process() noexcept {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, nullptr);
  // A file opened later would otherwise be given a closed stream's number and receive what is
  // meant for that stream. Opened the wrong way round, /dev/null keeps the number taken and
  // fails every use, as the closed stream would.
  for (int fd = standard_input; fd <= standard_error; ++fd) {
    if (fcntl(fd, F_GETFD) < 0 && errno == EBADF &&
        open("/dev/null", fd == standard_input ? O_WRONLY : O_RDONLY) != fd) {
      return;
    }
  }
}

void use_binary_standard_streams() noexcept {}  // they always are

std::ptrdiff_t read_some(int fd, void* data, std::size_t size) noexcept {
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

bool seek_back(int fd, std::size_t count) noexcept {
  return lseek(fd, -static_cast<off_t>(count), SEEK_CUR) >= 0;
}

int open_input(const char* path) noexcept {
  return open(path, O_RDONLY | O_CLOEXEC | O_NOCTTY);
}

int close_descriptor(int fd) noexcept {
  // After EINTR the descriptor is gone on Linux: retrying could close another file's.
  return close(fd) == 0 || errno == EINTR ? 0 : errno;
}

const char* error_text(int error) noexcept {
  return std::strerror(error);
}

bool may_replace(const char* target, ExistingFile& existing) noexcept {
  struct stat info {};
  if (lstat(target, &info) != 0) {
    existing = {};
    return errno == ENOENT;
  }
  existing = {true, static_cast<std::uint32_t>(info.st_mode & 07777), info.st_uid, info.st_gid};
  return S_ISREG(info.st_mode) && info.st_nlink == 1;  // links are followed, devices written to
}

bool take_over(int fd, const ExistingFile& existing) noexcept {
  if (!existing.exists) {
    return true;
  }
  struct stat made {};
  return fstat(fd, &made) == 0 && made.st_uid == existing.owner && made.st_gid == existing.group &&
         fchmod(fd, existing.mode) == 0;
}

int open_output(const char* path) noexcept {
  return open(path, output_flags | O_CREAT | O_TRUNC, 0666);
}

int create_output(const char* path) noexcept {
  return open(path, output_flags | O_CREAT | O_EXCL, 0666);
}

bool names_file_of(const char* path, int fd) noexcept {
  struct stat named {};
  struct stat open {};
  return fd >= 0 && stat(path, &named) == 0 && fstat(fd, &open) == 0 &&
         named.st_dev == open.st_dev && named.st_ino == open.st_ino;
}

int rename_over(const char* from, const char* to) noexcept {
  return rename(from, to) == 0 ? 0 : errno;
}

void remove_file(const char* path) noexcept {
  unlink(path);
}

std::size_t directory_length(const char* path) noexcept {
  const std::string_view whole(path);
  const std::size_t slash = whole.rfind('/');
  return slash == std::string_view::npos ? 0 : slash + 1;
}

}  // namespace offsetdb
