// The descriptor layer on POSIX systems.
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <linux/fs.h>
#include <string_view>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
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

// What only a rare route calls (linking a nameless file, locking, asking a directory's
// attributes) goes through syscall: each function imported from the C library costs every start
// its lookup, the dialogue's included, and statx would add a version of the library to check.

bool is_retryable(int error) noexcept {
  return error == EINTR || error == EAGAIN || error == EWOULDBLOCK;
}

// O_NONBLOCK: a FIFO planted under the target's name fails the write instead of hanging the
// program; a plain file is not affected.
constexpr int output_flags = O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;

// Where the system keeps a file's access control list beyond its permission bits, and the list
// a directory gives the files made in it.
constexpr char access_list_attribute[] = "system.posix_acl_access";
constexpr char default_list_attribute[] = "system.posix_acl_default";

// A signal handler can reach nothing else: the process's state for its signals lives here.
std::atomic<const char*> interrupt_removes{nullptr};
static_assert(std::atomic<const char*>::is_always_lock_free, "read in a signal handler");
sigset_t held_before;
bool broken_pipe_ignored_from_start = false;
bool interrupts_handled = false;

// Every signal that ends the program by default and can come from outside it, as GNU sort
// handles them: SIGPIPE and SIGXFSZ are ignored, faults cannot be held, SIGKILL cannot be caught.
constexpr int interrupts[] = {SIGHUP,  SIGINT,  SIGQUIT,   SIGTERM, SIGALRM, SIGUSR1,
                              SIGUSR2, SIGXCPU, SIGVTALRM, SIGPROF, SIGPOLL, SIGPWR};

sigset_t interrupt_set;  // made with the handlers, at the first hold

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
  sigemptyset(&action.sa_mask);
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

// The number that a name of a descriptor's spells, or -1: digits alone, as the system's folder of
// them names them.
int descriptor_number(std::string_view name) noexcept {
  if (name.empty() || name.size() > 9) {
    return -1;
  }
  int fd = 0;
  for (const char digit : name) {
    if (digit < '0' || digit > '9') {
      return -1;
    }
    fd = fd * 10 + (digit - '0');
  }
  return fd;
}

// The descriptor that a name of the system's for one of the process's own stands for, as spelt
// where the system has no folder of them to ask (/dev/stdout, /dev/fd/N, /proc/self/fd/N), or -1.
int descriptor_named(std::string_view path) noexcept {
  constexpr std::string_view standard[] = {"/dev/stdin", "/dev/stdout", "/dev/stderr"};
  for (int fd = standard_input; fd <= standard_error; ++fd) {
    if (path == standard[fd]) {
      return fd;
    }
  }
  for (const std::string_view folder : {"/dev/fd/", "/proc/self/fd/", "/proc/thread-self/fd/"}) {
    if (path.starts_with(folder)) {
      path.remove_prefix(folder.size());
      return descriptor_number(path);
    }
  }
  return -1;
}

bool same_inode(const struct stat& one, const struct stat& other) noexcept {
  return one.st_dev == other.st_dev && one.st_ino == other.st_ino;
}

// Whether the folder that path's first length bytes name is the process's folder of its
// descriptors, fd then the descriptor path reaches. Apart, so that its room for the folder's
// name is on the stack only while a name that ends in a number is looked at.
[[gnu::noinline]] int descriptor_in_folder(const char* path, std::size_t length, int fd) noexcept {
  struct stat own {};
  if (stat("/proc/self/fd", &own) != 0) {
    return descriptor_named(path);
  }
  std::array<char, max_path_size> folder;
  *std::copy(path, path + length, folder.data()) = '\0';
  struct stat reached {};
  if (stat(folder.data(), &reached) != 0) {
    return -1;
  }
  struct stat thread_own {};
  const bool reaches =
      same_inode(reached, own) ||
      (stat("/proc/thread-self/fd", &thread_own) == 0 && same_inode(reached, thread_own));
  return reaches ? fd : -1;
}

// The descriptor of the process's that path reaches, or -1: asked of the system, which says
// whether the folder that path's last name is in is the process's folder of its descriptors,
// so that every spelling of it (/proc/self/./fd/1, //proc/self/fd/1, a link to that folder, a
// relative way there) is seen as what it is.
int descriptor_reached(const char* path) noexcept {
  const std::string_view whole(path);
  if (whole.empty() || whole.back() < '0' || whole.back() > '9') {
    return -1;  // the common case, at no cost
  }
  const std::size_t length = directory_length(path);
  const int fd = descriptor_number(path + length);
  if (fd < 0 || length == 0) {
    return -1;
  }
  return descriptor_in_folder(path, length, fd);
}

// Calls use with the name of the directory that path is in, "." for none, and returns what it
// returns. A named directory is copied into a buffer in a frame of its own: a file in the
// working directory, the common case, is then looked at without the stack reaching a page
// further down for each call, where the first call of a libc function binds it.
template <typename Use>
[[gnu::noinline]] auto with_named_directory(const char* path, std::size_t length,
                                            Use use) noexcept {
  std::array<char, max_path_size> directory;
  *std::copy(path, path + length, directory.data()) = '\0';
  return use(static_cast<const char*>(directory.data()));
}
template <typename Use>
auto with_directory(const char* path, Use use) noexcept {
  const std::size_t length = directory_length(path);
  return length == 0 ? use(".") : with_named_directory(path, length, use);
}

// The temporary file is made with mode 0600, which narrows what the directory's default list
// gives; a shell's redirection opens with 0666, and the file gets what the kernel then makes of
// the default. Computed as the kernel does: the owner's, the mask's (or, without a mask, the
// group's) and the others' entries lose what 0666 lacks. Returns the mode that goes with it.
std::uint32_t list_made_with_0666(std::span<unsigned char> list) noexcept {
  constexpr std::size_t header = 4;
  constexpr std::size_t entry = 8;
  enum : unsigned { owner = 0x01, group = 0x04, mask = 0x10, others = 0x20 };
  unsigned char* group_perm = nullptr;
  unsigned char* mask_perm = nullptr;
  std::uint32_t mode = 0;
  for (std::size_t at = header; at + entry <= list.size(); at += entry) {
    const unsigned tag = list[at] | static_cast<unsigned>(list[at + 1]) << 8;
    unsigned char& perm = list[at + 2];  // the low byte of a little-endian field of 16 bits
    if (tag == owner) {
      perm &= 6;
      mode |= static_cast<std::uint32_t>(perm) << 6;
    } else if (tag == others) {
      perm &= 6;
      mode |= perm;
    } else if (tag == group) {
      group_perm = &perm;
    } else if (tag == mask) {
      mask_perm = &perm;
    }
  }
  unsigned char* shown = mask_perm != nullptr ? mask_perm : group_perm;
  if (shown != nullptr) {
    *shown &= 6;
    mode |= static_cast<std::uint32_t>(*shown) << 3;
  }
  return mode;
}

// What a new file gets in its directory: the default list made for mode 0666, or none.
void inherit_default_list(const char* path, ExistingFile& existing) noexcept {
  const ssize_t size = with_directory(path, [&existing](const char* directory) {
    return getxattr(directory, default_list_attribute, existing.access_list.data(),
                    existing.access_list.size());
  });
  if (size < 0 && errno != ENODATA && errno != ENOTSUP) {
    // A list that cannot be read might deny what the umask grants: the file stays its owner's.
    existing.inherits_default = true;
    existing.mode = 0600;
    return;
  }
  if (size <= 0) {
    return;
  }
  const auto list = std::span(existing.access_list).first(static_cast<std::size_t>(size));
  existing.inherits_default = true;
  existing.mode = list_made_with_0666(list);
  // Three entries are the permission bits alone, which the system keeps as no list.
  existing.access_list_size = list.size() > 4 + 3 * 8 ? list.size() : 0;
}

// True when the directory of path lets no name in it be removed or replaced (chattr +a). Where
// the user may not read the directory, its attributes are asked instead, which needs no right
// to read it: a user who may only write and search there must not leave a name behind that
// neither a rename nor a removal can take away.
bool directory_keeps_names(const char* path) noexcept {
  const int fd = with_directory(path, [](const char* directory) {
    return open(directory, O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK);
  });
  if (fd < 0) {
    return with_directory(path, [](const char* directory) {
      struct statx attributes {};
      return syscall(SYS_statx, AT_FDCWD, directory, AT_STATX_SYNC_AS_STAT, STATX_TYPE,
                     &attributes) == 0 &&
             (attributes.stx_attributes & attributes.stx_attributes_mask & STATX_ATTR_APPEND) != 0;
    });
  }
  int flags = 0;
  const bool kept = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 && (flags & FS_APPEND_FL) != 0;
  close(fd);
  return kept;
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

namespace {

// Puts what the link that resolved names leads to in its place; returns 0 or the error. Apart,
// so that the room for the link's text is on the stack only while a link is read.
[[gnu::noinline]] int follow_link(std::span<char, max_path_size> resolved) noexcept {
  std::array<char, max_path_size> destination;
  const ssize_t size = readlink(resolved.data(), destination.data(), destination.size());
  if (size < 0) {
    return errno == EINVAL ? name_changed : errno;  // no longer a link
  }
  const std::string_view leads_to(destination.data(), static_cast<std::size_t>(size));
  const std::size_t kept = leads_to.starts_with('/') ? 0 : directory_length(resolved.data());
  if (kept + leads_to.size() >= resolved.size()) {
    return ENAMETOOLONG;
  }
  *std::copy(leads_to.begin(), leads_to.end(), resolved.data() + kept) = '\0';
  return 0;
}

}  // namespace

int resolve_links(const char* path, std::span<char, max_path_size> resolved,
                  int& descriptor) noexcept {
  descriptor = descriptor_reached(path);
  if (descriptor >= 0) {
    return 0;
  }
  if (!copy_path(path, resolved)) {
    return ENAMETOOLONG;
  }
  // Link by link, so that a name of one of the process's descriptors on the way is seen as that
  // (the text of the system's link for it names a file that may no longer be the one open), and
  // a link that leads nowhere yet leads to where a shell redirection would create the file.
  for (int hops = 0; hops < 40; ++hops) {
    struct stat info {};
    if (lstat(resolved.data(), &info) != 0 || !S_ISLNK(info.st_mode)) {
      return 0;
    }
    if (const int error = follow_link(resolved); error != 0) {
      return error;
    }
    descriptor = descriptor_reached(resolved.data());
    if (descriptor >= 0) {
      return 0;
    }
  }
  return ELOOP;
}

int check_writable(int fd) noexcept {
  const int flags = fcntl(fd, F_GETFL);
  if (flags < 0) {
    return errno;
  }
  return (flags & O_ACCMODE) == O_RDONLY ? EBADF : 0;
}

int inspect_file(const char* path, ExistingFile& existing) noexcept {
  existing.forget();
  struct stat info {};
  existing.names_kept = directory_keeps_names(path);
  if (lstat(path, &info) != 0) {
    if (errno != ENOENT) {
      return errno;
    }
    inherit_default_list(path, existing);
    return 0;
  }
  if (S_ISLNK(info.st_mode)) {
    return name_changed;  // a link put there since the name was resolved
  }
  existing.kind = !S_ISREG(info.st_mode) ? FileKind::other
                  : info.st_nlink > 1    ? FileKind::shared
                                         : FileKind::plain;
  existing.device = info.st_dev;
  existing.inode = info.st_ino;
  existing.mode = static_cast<std::uint32_t>(info.st_mode & 07777);
  existing.owner = info.st_uid;
  existing.group = info.st_gid;
  if (existing.kind != FileKind::other) {
    // A file its user made read-only is refused, as by a shell; root may write it.
    if (faccessat(AT_FDCWD, path, W_OK, AT_EACCESS) != 0 && (errno == EACCES || errno == EPERM)) {
      return errno;
    }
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
  if (existing.kind == FileKind::absent && !existing.inherits_default) {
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

namespace {

// The descriptor fd when it has the file that existing looked at open, or -1 with errno set:
// an open by name is trusted only as far as it finds what was looked at.
int checked_open(int fd, const char* path, const ExistingFile& existing) noexcept {
  if (fd < 0) {
    struct stat info {};
    if (errno == ELOOP && lstat(path, &info) == 0 && S_ISLNK(info.st_mode)) {
      errno = name_changed;
    }
    return -1;
  }
  struct stat opened {};
  const int error = fstat(fd, &opened) != 0 ? errno
                    : opened.st_dev != existing.device || opened.st_ino != existing.inode
                        ? name_changed
                        : 0;
  if (error != 0) {
    close(fd);
    errno = error;
    return -1;
  }
  return fd;
}

}  // namespace

int open_output(const char* path, const ExistingFile& existing) noexcept {
  // Nothing is cut: what is not a regular file has nothing to cut, and a regular file put under
  // the name since the look is not the one the user named.
  return checked_open(open(path, output_flags | O_NOFOLLOW), path, existing);
}

int open_in_place(const char* path, const ExistingFile& existing) noexcept {
  if (existing.kind == FileKind::absent) {
    const int fd = open(path, output_flags | O_CREAT | O_EXCL, 0666);
    if (fd < 0 && errno == EEXIST) {
      errno = name_changed;
    }
    return fd;
  }
  return checked_open(open(path, output_flags | O_NOFOLLOW), path, existing);
}

int create_nameless(const char* path) noexcept {
  return with_directory(path, [](const char* directory) {
    return open(directory, O_RDWR | O_CLOEXEC | O_TMPFILE, 0600);
  });
}

int give_name(int fd, const char* path) noexcept {
  constexpr std::string_view own_folder = "/proc/self/fd/";
  std::array<char, own_folder.size() + 12> own_name;
  char* end = std::copy(own_folder.begin(), own_folder.end(), own_name.data());
  *std::to_chars(end, own_name.data() + own_name.size() - 1, fd).ptr = '\0';
  if (syscall(SYS_linkat, AT_FDCWD, own_name.data(), AT_FDCWD, path, AT_SYMLINK_FOLLOW) == 0) {
    return 0;
  }
  // Without the folder of descriptors, only a process that may look up any file may link one.
  struct stat folder {};
  if (errno != ENOENT || stat("/proc/self/fd", &folder) == 0) {
    return errno;
  }
  return syscall(SYS_linkat, fd, "", AT_FDCWD, path, AT_EMPTY_PATH) == 0 ? 0 : errno;
}

int lock_for_writing(int fd) noexcept {
  // Both kinds, since a reader may take either (flock(1), or lockf and fcntl); taken in this
  // order by every run, so that two runs cannot each hold one and wait for the other. A file
  // system that has no locks is written unlocked, as every tool writes it.
  const auto unsupported = [](int error) {
    return error == ENOLCK || error == EOPNOTSUPP || error == ENOSYS || error == EINVAL;
  };
  while (syscall(SYS_flock, fd, LOCK_EX) != 0) {
    if (errno != EINTR) {
      return unsupported(errno) ? 0 : errno;
    }
  }
  struct flock whole {};
  whole.l_type = F_WRLCK;
  whole.l_whence = SEEK_SET;
  while (fcntl(fd, F_OFD_SETLKW, &whole) != 0) {
    if (errno != EINTR) {
      return unsupported(errno) ? 0 : errno;
    }
  }
  return 0;
}

int create_private(const char* path) noexcept {
  return open(path, O_RDWR | O_CLOEXEC | O_NOCTTY | O_CREAT | O_EXCL | O_NOFOLLOW, 0600);
}

int create_new(const char* path) noexcept {
  return open(path, output_flags | O_CREAT | O_EXCL, 0666);
}

namespace {

// Returns error, having given back the room that a reservation kept beyond the end of fd: a
// reservation that failed half-way keeps the blocks it had (ext4), and setting the length the
// file has frees them.
int without_reserved_room(int fd, int error) noexcept {
  struct stat info {};
  if (fstat(fd, &info) == 0) {
    while (ftruncate(fd, info.st_size) != 0 && errno == EINTR) {
    }
  }
  return error;
}

// The bytes of from written over the start of to, which has the room for them.
int write_over(int from, int to, off_t size) noexcept {
  if (lseek(to, 0, SEEK_SET) < 0) {
    return errno;
  }
  std::array<char, 65536> piece;
  for (off_t offset = 0; offset < size;) {
    const ssize_t got = pread(from, piece.data(), piece.size(), offset);
    if (got < 0 && errno == EINTR) {
      continue;
    }
    if (got <= 0) {
      return got == 0 ? EIO : errno;  // the staged file cannot be shorter than it was
    }
    if (const int error = write_all(to, piece.data(), static_cast<std::size_t>(got)); error != 0) {
      return error;
    }
    offset += got;
  }
  return 0;
}

}  // namespace

int copy_over(int from, int to) noexcept {
  struct stat staged {};
  if (fstat(from, &staged) != 0) {
    return errno;
  }
  const off_t size = staged.st_size;
  // Room for every byte, holes of the old file included, is made before the first one changes;
  // kept beyond the end, so that the file's length changes only with the bytes. Where the file
  // system cannot reserve, the old bytes are not risked.
  while (size > 0 && fallocate(to, FALLOC_FL_KEEP_SIZE, 0, size) != 0) {
    if (errno != EINTR) {
      return without_reserved_room(to, errno);
    }
  }
  if (const int error = write_over(from, to, size); error != 0) {
    return without_reserved_room(to, error);
  }
  // The old bytes beyond the new ones go last.
  return ftruncate(to, size) == 0 ? 0 : without_reserved_room(to, errno);
}

const char* temporary_directory() noexcept {
  const char* named = std::getenv("TMPDIR");
  return named != nullptr && named[0] == '/' ? named : "/tmp";
}

bool same_open_file(int one, int other) noexcept {
  struct stat first {};
  struct stat second {};
  return one >= 0 && other >= 0 && fstat(one, &first) == 0 && fstat(other, &second) == 0 &&
         same_inode(first, second);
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
  // A name that cannot go (a directory that keeps its names) at least loses its bytes.
  if (unlink(path) != 0 && errno != ENOENT) {
    const int fd = open(path, O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW | O_NONBLOCK);
    if (fd >= 0) {
      ftruncate(fd, 0);
      close(fd);
    }
  }
}

void fill_random(void* data, std::size_t size) noexcept {
  auto* next = static_cast<char*>(data);
  while (size > 0) {
    // The system call itself: libc's wrapper lies apart from all else of libc a save runs, and
    // calling it would map 64 KiB more of libc.
    const long got = syscall(SYS_getrandom, next, size, 0);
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
  // that whoever started the program ignores stays ignored, as for any tool, and one that a
  // host of this code already catches (a fuzzer's alarm, say) stays the host's: held
  // meanwhile, one that comes while this handler is briefly set goes to the one put back.
  if (!interrupts_handled) {
    interrupts_handled = true;
    sigemptyset(&interrupt_set);
    for (const int interrupt : interrupts) {
      sigaddset(&interrupt_set, interrupt);
    }
    sigprocmask(SIG_BLOCK, &interrupt_set, &held_before);
    struct sigaction action {};
    action.sa_handler = on_interrupt;
    action.sa_mask = interrupt_set;
    for (const int interrupt : interrupts) {
      struct sigaction before {};
      if (sigaction(interrupt, &action, &before) == 0 && before.sa_handler != SIG_DFL) {
        sigaction(interrupt, &before, nullptr);
      }
    }
    return;
  }
  sigprocmask(SIG_BLOCK, &interrupt_set, &held_before);
}

void release_interrupts() noexcept {
  sigprocmask(SIG_SETMASK, &held_before, nullptr);
}

void end_by_broken_pipe() noexcept {
  if (broken_pipe_ignored_from_start) {
    return;
  }
  set_handler(SIGPIPE, SIG_DFL);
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
