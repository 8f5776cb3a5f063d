// The descriptor layer on Windows, over the C runtime's descriptors and the Windows API.
#define _CRT_RAND_S  // rand_s, the system's random source through the C runtime
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <sys/stat.h>

#include "common/fd_io.hpp"

namespace offsetdb {
namespace {

// Errors of the Windows API travel as this plus their number, beside errno's small values.
constexpr int windows_error_base = 1 << 20;

int last_windows_error() noexcept {
  return windows_error_base + static_cast<int>(GetLastError());
}

constexpr int output_flags = _O_WRONLY | _O_BINARY | _O_NOINHERIT;

// The errno values the C runtime gives the commonest of the system's errors.
int errno_of(DWORD error) noexcept {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_NETPATH:
      return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return EACCES;
    case ERROR_TOO_MANY_OPEN_FILES:
      return EMFILE;
    case ERROR_FILENAME_EXCED_RANGE:
      return ENAMETOOLONG;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return EEXIST;
    default:
      return EIO;
  }
}

HANDLE handle_of(int fd) noexcept {
  return reinterpret_cast<HANDLE>(_get_osfhandle(fd));
}

bool is_directory(const char* path) noexcept {
  const DWORD attributes = GetFileAttributesA(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// Opens path with the Windows API, shared for reading, writing and deletion, and gives the
// handle a descriptor of the C runtime; returns it, or -1 with errno set.
int descriptor_of(DWORD access, DWORD disposition, const char* path, int flags) noexcept {
  const HANDLE file =
      CreateFileA(path, access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                  disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    errno = errno_of(GetLastError());
    return -1;
  }
  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(file), flags);
  if (fd < 0) {
    CloseHandle(file);
  }
  return fd;
}

bool same_file(HANDLE one, HANDLE other) noexcept {
  BY_HANDLE_FILE_INFORMATION first{};
  BY_HANDLE_FILE_INFORMATION second{};
  return GetFileInformationByHandle(one, &first) != 0 &&
         GetFileInformationByHandle(other, &second) != 0 &&
         first.dwVolumeSerialNumber == second.dwVolumeSerialNumber &&
         first.nFileIndexHigh == second.nFileIndexHigh &&
         first.nFileIndexLow == second.nFileIndexLow;
}

// The console's control handler runs on a thread of its own; the lock keeps it from removing
// the temporary file while the program renames or removes it.
std::atomic<const char*> interrupt_removes{nullptr};
SRWLOCK interrupt_lock = SRWLOCK_INIT;

BOOL WINAPI on_console_interrupt(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT && event != CTRL_CLOSE_EVENT) {
    return FALSE;
  }
  // Kept taken: the program is ending, and nothing may change the file meanwhile; a copy into
  // the target that holds it ends first. Opened to be shared for deletion, the file goes when
  // the ending process closes it.
  AcquireSRWLockExclusive(&interrupt_lock);
  if (const char* path = interrupt_removes.load(); path != nullptr) {
    DeleteFileA(path);
  }
  return FALSE;  // the system's own handler then ends the program, as it would have
}

}  // namespace

void prepare_process() noexcept {
  // A file opened later would otherwise be given a closed stream's number and receive what is
  // meant for that stream. Opened the wrong way round, NUL keeps the number taken and fails
  // every use, as the closed stream would.
  for (int fd = standard_input; fd <= standard_error; ++fd) {
    if (_get_osfhandle(fd) == -1 || _get_osfhandle(fd) == -2) {
      const int null = _open("NUL", fd == standard_input ? _O_WRONLY : _O_RDONLY);
      if (null >= 0 && null != fd) {
        _dup2(null, fd);
        _close(null);
      }
    }
  }
}

void use_binary_standard_streams() noexcept {
  _setmode(standard_input, _O_BINARY);
  _setmode(standard_output, _O_BINARY);
}

std::ptrdiff_t read_some(int fd, void* data, std::size_t size) noexcept {
  const int got = _read(fd, data, static_cast<unsigned>(std::min<std::size_t>(size, INT_MAX)));
  if (got < 0 && errno == EPIPE) {
    return 0;  // the writer of a pipe has gone: the input has ended
  }
  return got;
}

int write_all(int fd, const void* data, std::size_t size) noexcept {
  const auto* next = static_cast<const char*>(data);
  while (size > 0) {
    const int put = _write(fd, next, static_cast<unsigned>(std::min<std::size_t>(size, INT_MAX)));
    if (put > 0) {
      next += put;
      size -= static_cast<std::size_t>(put);
    } else if (put == 0) {
      return ENOSPC;  // what the C runtime reports for a write that made no progress
    } else {
      return errno;
    }
  }
  return 0;
}

// Text mode turns two bytes into one as it reads, so there a count of bytes read ahead cannot
// be given back; the input left unread stays with the program.
bool seek_back(int fd, std::size_t count) noexcept {
  const int mode = _setmode(fd, _O_BINARY);  // the only way to learn the mode
  if (mode == -1) {
    return false;
  }
  _setmode(fd, mode);
  return (mode & _O_TEXT) == 0 && _lseeki64(fd, -static_cast<long long>(count), SEEK_CUR) >= 0;
}

// Opened so that the file may be replaced while it is read, as -o FILE FILE does.
int open_input(const char* path) noexcept {
  if (is_directory(path)) {
    errno = EISDIR;
    return -1;
  }
  return descriptor_of(GENERIC_READ, OPEN_EXISTING, path, _O_RDONLY | _O_BINARY);
}

int close_descriptor(int fd) noexcept {
  return _close(fd) == 0 ? 0 : errno;
}

const char* error_text(int error) noexcept {
  if (error < windows_error_base) {
    return std::strerror(error);
  }
  static char text[512];
  const DWORD size =
      FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                     static_cast<DWORD>(error - windows_error_base),
                     MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), text, sizeof text, nullptr);
  std::size_t end = size;
  // The system's sentence ends in a full stop and a line break; the program adds its own.
  while (end > 0 && (text[end - 1] == '\n' || text[end - 1] == '\r' || text[end - 1] == '.' ||
                     text[end - 1] == ' ')) {
    --end;
  }
  if (end == 0) {
    return "Unknown error";
  }
  text[end] = '\0';
  return text;
}

int resolve_links(const char* path, std::span<char, max_path_size> resolved,
                  int& descriptor) noexcept {
  descriptor = -1;  // the system has no names for a process's descriptors
  const std::string_view whole(path);
  if (whole.size() >= resolved.size()) {
    return ENAMETOOLONG;
  }
  // Links are reparse points, written through as they stand.
  *std::copy(whole.begin(), whole.end(), resolved.data()) = '\0';
  return 0;
}

int inspect_file(const char* path, ExistingFile& existing) noexcept {
  existing.forget();
  const HANDLE file = CreateFileA(
      path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
      FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND ? 0 : errno_of(error);
  }
  // Links, directories and devices are written through, and fail there as they should.
  BY_HANDLE_FILE_INFORMATION info{};
  const bool regular =
      GetFileType(file) == FILE_TYPE_DISK && GetFileInformationByHandle(file, &info) != 0 &&
      (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0;
  CloseHandle(file);
  // A read-only file is refused, as the system's own redirection refuses it.
  if (regular && (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0) {
    return EACCES;
  }
  existing.kind = !regular                  ? FileKind::other
                  : info.nNumberOfLinks > 1 ? FileKind::shared
                                            : FileKind::plain;
  return 0;
}

int check_writable(int fd) noexcept {
  return _get_osfhandle(fd) == -1 ? EBADF : 0;
}

bool owned_as(int /*fd*/, const ExistingFile& /*existing*/) noexcept {
  return true;  // a new file takes what the system gives it in the directory
}

int set_protection(int /*fd*/, const ExistingFile& /*existing*/) noexcept {
  return 0;
}

int open_output(const char* path, const ExistingFile& /*existing*/) noexcept {
  if (is_directory(path)) {
    errno = EISDIR;  // the C runtime would say only that access is denied
    return -1;
  }
  return _open(path, output_flags | _O_CREAT | _O_TRUNC, _S_IREAD | _S_IWRITE);
}

int open_in_place(const char* path, const ExistingFile& /*existing*/) noexcept {
  if (is_directory(path)) {
    errno = EISDIR;
    return -1;
  }
  return _open(path, output_flags | _O_CREAT, _S_IREAD | _S_IWRITE);
}

int create_nameless(const char* /*path*/) noexcept {
  errno = EOPNOTSUPP;  // a file without a name cannot be given one later
  return -1;
}

int give_name(int /*fd*/, const char* /*path*/) noexcept {
  return EOPNOTSUPP;
}

int lock_for_writing(int /*fd*/) noexcept {
  return 0;  // the file was opened shared for writing, as a redirection opens it
}

// Shared for deletion, so that the file can lose its name while it is open.
int create_private(const char* path) noexcept {
  return descriptor_of(GENERIC_READ | GENERIC_WRITE | DELETE, CREATE_NEW, path,
                       _O_RDWR | _O_BINARY);
}

int create_new(const char* path) noexcept {
  return _open(path, output_flags | _O_CREAT | _O_EXCL, _S_IREAD | _S_IWRITE);
}

int copy_over(int from, int to) noexcept {
  const long long size = _filelengthi64(from);
  const long long old_size = _filelengthi64(to);
  if (size < 0 || old_size < 0) {
    return errno;
  }
  // The room for the growth is had before the first byte changes, by setting the new length
  // first, which NTFS allocates at once; the old clusters are written over where they are.
  if (size > old_size && _chsize_s(to, size) != 0) {
    return errno;
  }
  if (_lseeki64(to, 0, SEEK_SET) < 0 || _lseeki64(from, 0, SEEK_SET) < 0) {
    return errno;
  }
  std::array<char, 65536> piece;
  for (long long done = 0; done < size;) {
    const int got = _read(from, piece.data(), static_cast<unsigned>(piece.size()));
    if (got <= 0) {
      return got == 0 ? EIO : errno;  // the staged file cannot be shorter than it was
    }
    if (const int error = write_all(to, piece.data(), static_cast<std::size_t>(got)); error != 0) {
      return error;
    }
    done += got;
  }
  return _chsize_s(to, size) == 0 ? 0 : errno;
}

const char* temporary_directory() noexcept {
  static char directory[MAX_PATH + 1];
  const DWORD size = GetTempPathA(sizeof directory, directory);
  return size > 0 && size < sizeof directory ? directory : ".";
}

bool same_open_file(int one, int other) noexcept {
  return one >= 0 && other >= 0 && same_file(handle_of(one), handle_of(other));
}

bool reads_own_output(int input, int output) noexcept {
  if (GetFileType(handle_of(output)) != FILE_TYPE_DISK ||
      !same_file(handle_of(input), handle_of(output))) {
    return false;
  }
  const long long position = _lseeki64(input, 0, SEEK_CUR);
  return position >= 0 && position < _filelengthi64(input);
}

int rename_over(const char* from, const char* to) noexcept {
  return MoveFileExA(from, to, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0
             ? 0
             : last_windows_error();
}

void remove_file(const char* path) noexcept {
  DeleteFileA(path);
}

void fill_random(void* data, std::size_t size) noexcept {
  auto* next = static_cast<unsigned char*>(data);
  for (std::size_t i = 0; i < size; ++i) {
    unsigned int value = 0;
    if (rand_s(&value) == 0) {
      next[i] = static_cast<unsigned char>(value);
    }
  }
}

void remove_on_interrupt(const char* path) noexcept {
  interrupt_removes.store(path);
}

void hold_interrupts() noexcept {
  // Only a run that makes a temporary file has one for an interrupt to remove.
  static bool handled = false;
  if (!handled) {
    handled = SetConsoleCtrlHandler(on_console_interrupt, TRUE) != 0;
  }
  AcquireSRWLockExclusive(&interrupt_lock);
}

void release_interrupts() noexcept {
  ReleaseSRWLockExclusive(&interrupt_lock);
}

void end_by_broken_pipe() noexcept {}  // no signal ends a Windows program: the error is reported

std::size_t directory_length(const char* path) noexcept {
  const std::string_view whole(path);
  const std::size_t separator = whole.find_last_of("/\\:");
  return separator == std::string_view::npos ? 0 : separator + 1;
}

}  // namespace offsetdb
