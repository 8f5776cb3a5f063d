// The descriptor layer on POSIX systems.
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/xattr.h>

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

// Where the system keeps a file's access control list beyond its permission bits.
constexpr char access_list_attribute[] = "system.posix_acl_access";

// A signal handler can reach nothing else: the process's state for its signals lives here.
std::atomic<const char*> interrupt_removes{nullptr};
static_assert(std::atomic<const char*>::is_always_lock_free, "read in a signal handler");
sigset_t held_before;
bool broken_pipe_ignored_from_start = false;
bool interrupts_handled = false;

constexpr int interrupts[] = {SIGINT, SIGTERM, SIGHUP};

sigset_t interrupt_set() noexcept {
  sigset_t set;
  sigemptyset(&set);
  for (const int interrupt : interrupts) {
    sigaddset(&set, interrupt);
  }
  return set;
}

// Only async-signal-safe calls: the program may be anywhere when it comes.
extern "C" void on_interrupt(int interrupt) {
  if (const char* path = interrupt_removes.load(std::memory_order_relaxed); path != nullptr) {
    unlink(path);
  }
  struct sigaction by_default {};
  by_default.sa_handler = SIG_DFL;
  sigemptyset(&by_default.sa_mask);
  sigaction(interrupt, &by_default, nullptr);
  raise(interrupt);  // delivered as the handler returns, and ends the program as it would have
}

void set_handler(int signal_number, void (*handler)(int)) noexcept {
  struct sigaction action {};
  action.sa_handler = handler;
  action.sa_mask = interrupt_set();
  sigaction(signal_number, &action, nullptr);
}

bool is_ignored(int signal_number) noexcept {
  struct sigaction current {};
  return sigaction(signal_number, nullptr, &current) == 0 && current.sa_handler == SIG_IGN;
}

mode_t current_umask() noexcept {
  const mode_t mask = umask(0);
  umask(mask);
  return mask;
}

bool copy_path(std::string_view path, std::span<char, max_path_size> into) noexcept {
  if (path.size() >= into.size()) {
    return false;
  }
  *std::copy(path.begin(), path.end(), into.data()) = '\0';
  return true;
}

// Where a link that leads nowhere yet would have a shell redirection create the file.
int follow_dangling_link(std::span<char, max_path_size> resolved) noexcept {
  for (int hops = 0; hops < 40; ++hops) {
    struct stat info {};
    if (lstat(resolved.data(), &info) != 0 || !S_ISLNK(info.st_mode)) {
      return 0;
    }
    std::array<char, max_path_size> destination;
    const ssize_t size = readlink(resolved.data(), destination.data(), destination.size());
    if (size < 0) {
      return errno;
    }
    const std::string_view leads_to(destination.data(), static_cast<std::size_t>(size));
    const std::size_t kept = leads_to.starts_with('/') ? 0 : directory_length(resolved.data());
    if (kept + leads_to.size() >= resolved.size()) {
      return ENAMETOOLONG;
    }
    *std::copy(leads_to.begin(), leads_to.end(), resolved.data() + kept) = '\0';
  }
  return ELOOP;
}

}  // namespace

void prepare_process() noexcept {
  broken_pipe_ignored_from_start = is_ignored(SIGPIPE);
  set_handler(SIGPIPE, SIG_IGN);
  set_handler(SIGXFSZ, SIG_IGN);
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

int resolve_links(const char* path, std::span<char, max_path_size> resolved) noexcept {
  if (!copy_path(path, resolved)) {
    return ENAMETOOLONG;
  }
  struct stat info {};
  if (lstat(path, &info) != 0 || !S_ISLNK(info.st_mode)) {
    return 0;
  }
  if (stat(path, &info) != 0) {
    return errno == ENOENT ? follow_dangling_link(resolved) : errno;
  }
  // A link to a device or a pipe, such as /dev/stdout, is written through as it stands.
  if (!S_ISREG(info.st_mode)) {
    return 0;
  }
  return realpath(path, resolved.data()) != nullptr ? 0 : errno;
}

int inspect_file(const char* path, ExistingFile& existing) noexcept {
  existing.forget();
  struct stat info {};
  if (lstat(path, &info) != 0) {
    return errno == ENOENT ? 0 : errno;
  }
  existing.kind = !S_ISREG(info.st_mode) ? FileKind::other
                  : info.st_nlink > 1    ? FileKind::shared
                                         : FileKind::plain;
  existing.mode = static_cast<std::uint32_t>(info.st_mode & 07777);
  existing.owner = info.st_uid;
  existing.group = info.st_gid;
  if (existing.kind != FileKind::other) {
    const ssize_t size = getxattr(path, access_list_attribute, existing.access_list.data(),
                                  existing.access_list.size());
    if (size >= 0) {
      existing.access_list_size = static_cast<std::size_t>(size);
    } else {
      existing.access_list_kept = errno == ENODATA || errno == ENOTSUP;
    }
  }
  return 0;
}

bool owned_as(int fd, const ExistingFile& existing) noexcept {
  struct stat made {};
  return existing.kind == FileKind::absent ||
         (fstat(fd, &made) == 0 && made.st_uid == existing.owner && made.st_gid == existing.group);
}

int set_protection(int fd, const ExistingFile& existing) noexcept {
  if (existing.kind == FileKind::absent) {
    return fchmod(fd, 0666 & ~current_umask()) == 0 ? 0 : errno;
  }
  // A list inherited from the directory's default would open the file wider than it was.
  const bool listed =
      existing.access_list_size > 0
          ? fsetxattr(fd, access_list_attribute, existing.access_list.data(),
                      existing.access_list_size, 0) == 0
          : fremovexattr(fd, access_list_attribute) == 0 || errno == ENODATA || errno == ENOTSUP;
  if (!listed) {
    return errno;
  }
  return fchmod(fd, static_cast<mode_t>(existing.mode)) == 0 ? 0 : errno;
}

int open_output(const char* path) noexcept {
  return open(path, output_flags | O_CREAT | O_TRUNC, 0666);
}

int open_in_place(const char* path) noexcept {
  return open(path, output_flags | O_CREAT, 0666);
}

int create_private(const char* path) noexcept {
  return open(path, O_RDWR | O_CLOEXEC | O_NOCTTY | O_CREAT | O_EXCL | O_NOFOLLOW, 0600);
}

int copy_over(int from, int to) noexcept {
  if (ftruncate(to, 0) != 0 || lseek(to, 0, SEEK_SET) < 0) {
    return errno;
  }
  std::array<char, 65536> piece;
  for (off_t offset = 0;;) {
    const ssize_t got = pread(from, piece.data(), piece.size(), offset);
    if (got < 0 && errno == EINTR) {
      continue;
    }
    if (got <= 0) {
      return got == 0 ? 0 : errno;
    }
    if (const int error = write_all(to, piece.data(), static_cast<std::size_t>(got)); error != 0) {
      return error;
    }
    offset += got;
  }
}

const char* temporary_directory() noexcept {
  const char* named = std::getenv("TMPDIR");
  return named != nullptr && named[0] == '/' ? named : "/tmp";
}

bool names_file_of(const char* path, int fd) noexcept {
  struct stat named {};
  struct stat open {};
  return fd >= 0 && stat(path, &named) == 0 && fstat(fd, &open) == 0 &&
         named.st_dev == open.st_dev && named.st_ino == open.st_ino;
}

bool reads_own_output(int input, int output) noexcept {
  struct stat read_from {};
  struct stat written_to {};
  if (fstat(input, &read_from) != 0 || fstat(output, &written_to) != 0 ||
      !S_ISREG(written_to.st_mode) || read_from.st_dev != written_to.st_dev ||
      read_from.st_ino != written_to.st_ino) {
    return false;
  }
  const off_t position = lseek(input, 0, SEEK_CUR);
  return position >= 0 && position < read_from.st_size;
}

int rename_over(const char* from, const char* to) noexcept {
  return rename(from, to) == 0 ? 0 : errno;
}

void remove_file(const char* path) noexcept {
  unlink(path);
}

void fill_random(void* data, std::size_t size) noexcept {
  auto* next = static_cast<char*>(data);
  while (size > 0) {
    const ssize_t got = getrandom(next, size, 0);
    if (got < 0 && errno != EINTR) {
      return;  // the names then repeat, and an exclusive create still keeps them safe
    }
    if (got > 0) {
      next += got;
      size -= static_cast<std::size_t>(got);
    }
  }
}

void remove_on_interrupt(const char* path) noexcept {
  interrupt_removes.store(path, std::memory_order_relaxed);
}

void hold_interrupts() noexcept {
  // Only a run that makes a temporary file has one for an interrupt to remove. An interrupt
  // that whoever started the program ignores stays ignored, as for any tool.
  if (!interrupts_handled) {
    interrupts_handled = true;
    for (const int interrupt : interrupts) {
      if (!is_ignored(interrupt)) {
        set_handler(interrupt, on_interrupt);
      }
    }
  }
  const sigset_t set = interrupt_set();
  sigprocmask(SIG_BLOCK, &set, &held_before);
}

void release_interrupts() noexcept {
  sigprocmask(SIG_SETMASK, &held_before, nullptr);
}

void end_by_broken_pipe() noexcept {
  if (broken_pipe_ignored_from_start) {
    return;
  }
  signal(SIGPIPE, SIG_DFL);
  sigset_t pipe_only;
  sigemptyset(&pipe_only);
  sigaddset(&pipe_only, SIGPIPE);
  sigprocmask(SIG_UNBLOCK, &pipe_only, nullptr);
  raise(SIGPIPE);
}

std::size_t directory_length(const char* path) noexcept {
  const std::string_view whole(path);
  const std::size_t slash = whole.rfind('/');
  return slash == std::string_view::npos ? 0 : slash + 1;
}

}  // namespace offsetdb
