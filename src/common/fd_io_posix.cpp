// The descriptor layer on POSIX systems.
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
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

bool names_file_of(const char* path, int fd) noexcept {
  struct stat named {};
  struct stat open {};
  return fd >= 0 && stat(path, &named) == 0 && fstat(fd, &open) == 0 &&
         named.st_dev == open.st_dev && named.st_ino == open.st_ino;
}

int open_in_place(const char* target, Replacement& replacement) noexcept {
  replacement.in_place = true;
  replacement.temp_path[0] = '\0';
  if (names_file_of(target, replacement.guarded_fd)) {
    return replacement_is_input;
  }
  replacement.fd = open(target, output_flags | O_CREAT | O_TRUNC, 0666);
  return replacement.fd < 0 ? errno : 0;
}

// Writes "<directory of target>/.offsetdb-XXXXXX" into path; false when it does not fit.
bool make_temp_name(const char* target, std::array<char, 4200>& path, unsigned attempt) noexcept {
  const std::string_view whole(target);
  const std::size_t slash = whole.rfind('/');
  const std::string_view directory =
      slash == std::string_view::npos ? std::string_view() : std::string_view(target, slash + 1);
  constexpr std::string_view stem = ".offsetdb-";
  constexpr std::size_t suffix_length = 6;
  if (directory.size() + stem.size() + suffix_length + 1 > path.size()) {
    return false;
  }
  char* out = path.data();
  out = std::copy(directory.begin(), directory.end(), out);
  out = std::copy(stem.begin(), stem.end(), out);
  // Unpredictable enough with the stack's randomised address; O_EXCL makes any name safe, and a
  // name that is taken only costs another attempt.
  auto seed = (reinterpret_cast<std::uintptr_t>(&path) >> 4) * 0x9E3779B97F4A7C15ULL +
              attempt * 0xD1B54A32D192ED03ULL;
  constexpr std::string_view digits =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  for (std::size_t i = 0; i < suffix_length; ++i) {
    *out++ = digits[seed % digits.size()];
    seed /= digits.size();
  }
  *out = '\0';
  return true;
}

// The temporary file must end up with what the target has, or a rename would change it.
bool can_take_place_of(int fd, const struct stat& target) noexcept {
  struct stat made {};
  return fstat(fd, &made) == 0 && made.st_uid == target.st_uid && made.st_gid == target.st_gid &&
         fchmod(fd, target.st_mode & 07777) == 0;
}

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

int begin_replacement(const char* target, Replacement& replacement) noexcept {
  replacement.target = target;
  struct stat existing {};
  const bool exists = lstat(target, &existing) == 0;
  if (!exists && errno != ENOENT) {
    return open_in_place(target, replacement);
  }
  if (exists && (!S_ISREG(existing.st_mode) || existing.st_nlink > 1)) {
    return open_in_place(target, replacement);  // links are followed, devices written to
  }
  for (unsigned attempt = 0; attempt < 100; ++attempt) {
    if (!make_temp_name(target, replacement.temp_path, attempt)) {
      break;
    }
    replacement.fd = open(replacement.temp_path.data(), output_flags | O_CREAT | O_EXCL, 0666);
    if (replacement.fd >= 0) {
      replacement.in_place = false;
      if (!exists || can_take_place_of(replacement.fd, existing)) {
        return 0;
      }
      abandon_replacement(replacement);
      break;
    }
    if (errno != EEXIST) {
      break;
    }
  }
  return open_in_place(target, replacement);
}

int finish_replacement(Replacement& replacement) noexcept {
  // A file renamed before its data is on the disk can turn up empty after a crash.
  int error = !replacement.in_place && fsync(replacement.fd) != 0 ? errno : 0;
  const int close_error = close_descriptor(replacement.fd);
  replacement.fd = -1;
  error = error != 0 ? error : close_error;
  if (error == 0 && !replacement.in_place &&
      rename(replacement.temp_path.data(), replacement.target) != 0) {
    error = errno;
  }
  if (error != 0) {
    abandon_replacement(replacement);
  }
  replacement.temp_path[0] = '\0';
  return error;
}

void abandon_replacement(Replacement& replacement) noexcept {
  if (replacement.fd >= 0) {
    close(replacement.fd);
    replacement.fd = -1;
  }
  if (!replacement.in_place && replacement.temp_path[0] != '\0') {
    unlink(replacement.temp_path.data());
    replacement.temp_path[0] = '\0';
  }
}

}  // namespace offsetdb
