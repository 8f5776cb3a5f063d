// The descriptor layer on Windows, over the C runtime's descriptors and the Windows API.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <climits>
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
  const HANDLE file =
      CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    errno = errno_of(GetLastError());
    return -1;
  }
  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(file), _O_RDONLY | _O_BINARY);
  if (fd < 0) {
    CloseHandle(file);
  }
  return fd;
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

bool may_replace(const char* target, ExistingFile& existing) noexcept {
  existing = {};
  const HANDLE file = CreateFileA(
      target, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
      FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    return GetLastError() == ERROR_FILE_NOT_FOUND;
  }
  existing.exists = true;
  // Links, directories, devices and read-only files are written in place, and fail there as
  // they should.
  BY_HANDLE_FILE_INFORMATION info{};
  const bool plain =
      GetFileType(file) == FILE_TYPE_DISK && GetFileInformationByHandle(file, &info) != 0 &&
      (info.dwFileAttributes &
       (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_READONLY)) == 0 &&
      info.nNumberOfLinks == 1;
  CloseHandle(file);
  return plain;
}

bool take_over(int /*fd*/, const ExistingFile& /*existing*/) noexcept {
  return true;  // a plain file that is not read-only has nothing more to keep
}

int open_output(const char* path) noexcept {
  if (is_directory(path)) {
    errno = EISDIR;  // the C runtime would say only that access is denied
    return -1;
  }
  return _open(path, output_flags | _O_CREAT | _O_TRUNC, _S_IREAD | _S_IWRITE);
}

int create_output(const char* path) noexcept {
  return _open(path, output_flags | _O_CREAT | _O_EXCL, _S_IREAD | _S_IWRITE);
}

bool names_file_of(const char* path, int fd) noexcept {
  if (fd < 0) {
    return false;
  }
  const HANDLE named = CreateFileA(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                   nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (named == INVALID_HANDLE_VALUE) {
    return false;
  }
  BY_HANDLE_FILE_INFORMATION one{};
  BY_HANDLE_FILE_INFORMATION two{};
  const bool same = GetFileInformationByHandle(named, &one) != 0 &&
                    GetFileInformationByHandle(handle_of(fd), &two) != 0 &&
                    one.dwVolumeSerialNumber == two.dwVolumeSerialNumber &&
                    one.nFileIndexHigh == two.nFileIndexHigh &&
                    one.nFileIndexLow == two.nFileIndexLow;
  CloseHandle(named);
  return same;
}

int rename_over(const char* from, const char* to) noexcept {
  return MoveFileExA(from, to, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0
             ? 0
             : last_windows_error();
}

void remove_file(const char* path) noexcept {
  DeleteFileA(path);
}

std::size_t directory_length(const char* path) noexcept {
  const std::string_view whole(path);
  const std::size_t separator = whole.find_last_of("/\\:");
  return separator == std::string_view::npos ? 0 : separator + 1;
}

}  // namespace offsetdb
