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

int open_in_place(const char* target, Replacement& replacement) noexcept {
  replacement.in_place = true;
  replacement.temp_path[0] = '\0';
  if (names_file_of(target, replacement.guarded_fd)) {
    return replacement_is_input;
  }
  if (is_directory(target)) {
    return EISDIR;  // the C runtime would say only that access is denied
  }
  replacement.fd = _open(target, output_flags | _O_CREAT | _O_TRUNC, _S_IREAD | _S_IWRITE);
  return replacement.fd < 0 ? errno : 0;
}

// Writes "<directory of target>\.offsetdb-XXXXXX" into path; false when it does not fit.
bool make_temp_name(const char* target, std::array<char, 4200>& path, unsigned attempt) noexcept {
  const std::string_view whole(target);
  const std::size_t slash = whole.find_last_of("/\\:");
  const std::string_view directory =
      slash == std::string_view::npos ? std::string_view() : std::string_view(target, slash + 1);
  constexpr std::string_view stem = ".offsetdb-";
  constexpr std::size_t suffix_length = 6;
  if (directory.size() + stem.size() + suffix_length + 1 > path.size()) {
    return false;
  }
  char* out = std::copy(directory.begin(), directory.end(), path.data());
  out = std::copy(stem.begin(), stem.end(), out);
  auto seed = ((static_cast<unsigned long long>(GetCurrentProcessId()) << 20) ^
               static_cast<unsigned long long>(GetTickCount64()) ^
               (reinterpret_cast<std::uintptr_t>(&path) >> 4)) +
              attempt * 0xD1B54A32D192ED03ULL;
  constexpr std::string_view digits = "abcdefghijklmnopqrstuvwxyz0123456789";
  for (std::size_t i = 0; i < suffix_length; ++i) {
    *out++ = digits[seed % digits.size()];
    seed /= digits.size();
  }
  *out = '\0';
  return true;
}

// A plain file of one name may be replaced; links, devices and the rest are written in place.
bool may_replace(const char* target) noexcept {
  const HANDLE file = CreateFileA(target, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                  nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    return GetLastError() == ERROR_FILE_NOT_FOUND;
  }
  BY_HANDLE_FILE_INFORMATION info{};
  const bool plain =
      GetFileType(file) == FILE_TYPE_DISK && GetFileInformationByHandle(file, &info) != 0 &&
      (info.dwFileAttributes &
       (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_READONLY)) == 0 &&
      info.nNumberOfLinks == 1;
  CloseHandle(file);
  return plain;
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

int begin_replacement(const char* target, Replacement& replacement) noexcept {
  replacement.target = target;
  if (!may_replace(target)) {
    return open_in_place(target, replacement);
  }
  for (unsigned attempt = 0; attempt < 100; ++attempt) {
    if (!make_temp_name(target, replacement.temp_path, attempt)) {
      break;
    }
    replacement.fd = _open(replacement.temp_path.data(), output_flags | _O_CREAT | _O_EXCL,
                           _S_IREAD | _S_IWRITE);
    if (replacement.fd >= 0) {
      replacement.in_place = false;
      return 0;
    }
    if (errno != EEXIST) {
      break;
    }
  }
  return open_in_place(target, replacement);
}

int finish_replacement(Replacement& replacement) noexcept {
  // A file renamed before its data is on the disk can turn up empty after a crash.
  int error = !replacement.in_place && _commit(replacement.fd) != 0 ? errno : 0;
  const int close_error = close_descriptor(replacement.fd);
  replacement.fd = -1;
  error = error != 0 ? error : close_error;
  if (error == 0 && !replacement.in_place &&
      MoveFileExA(replacement.temp_path.data(), replacement.target,
                  MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) == 0) {
    error = last_windows_error();
  }
  if (error != 0) {
    abandon_replacement(replacement);
  }
  replacement.temp_path[0] = '\0';
  return error;
}

void abandon_replacement(Replacement& replacement) noexcept {
  if (replacement.fd >= 0) {
    _close(replacement.fd);
    replacement.fd = -1;
  }
  if (!replacement.in_place && replacement.temp_path[0] != '\0') {
    DeleteFileA(replacement.temp_path.data());
    replacement.temp_path[0] = '\0';
  }
}

}  // namespace offsetdb
