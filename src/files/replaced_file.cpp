// File replacement, over the descriptor layer's primitives.
#include "files/replaced_file.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <string_view>

#include "common/fd_io.hpp"

namespace offsetdb {
namespace {

// Writes "<directory of target>.offsetdb-XXXXXX" into path; false when it does not fit.
bool make_temp_name(const char* target, std::array<char, 4200>& path, unsigned attempt) noexcept {
  const std::string_view directory(target, directory_length(target));
  constexpr std::string_view stem = ".offsetdb-";
  constexpr std::size_t suffix_length = 6;
  if (directory.size() + stem.size() + suffix_length + 1 > path.size()) {
    return false;
  }
  char* out = std::copy(directory.begin(), directory.end(), path.data());
  out = std::copy(stem.begin(), stem.end(), out);
  // Unpredictable enough with the stack's randomised address; an exclusive create makes any
  // name safe, and a name that is taken only costs another attempt.
  auto seed = (reinterpret_cast<std::uintptr_t>(&path) >> 4) * 0x9E3779B97F4A7C15ULL +
              attempt * 0xD1B54A32D192ED03ULL;
  constexpr std::string_view digits = "abcdefghijklmnopqrstuvwxyz0123456789";
  for (std::size_t i = 0; i < suffix_length; ++i) {
    *out++ = digits[seed % digits.size()];
    seed /= digits.size();
  }
  *out = '\0';
  return true;
}

}  // namespace

int ReplacedFile::open(const char* target, int guarded_fd) noexcept {
  target_ = target;
  if (open_temporary(target)) {
    return 0;
  }
  if (names_file_of(target, guarded_fd)) {
    return replacement_is_input;
  }
  fd_ = open_output(target);
  return fd_ < 0 ? errno : 0;
}

bool ReplacedFile::open_temporary(const char* target) noexcept {
  ExistingFile existing;
  if (!may_replace(target, existing)) {
    return false;
  }
  for (unsigned attempt = 0; attempt < 100 && make_temp_name(target, temp_path_, attempt);
       ++attempt) {
    fd_ = create_output(temp_path_.data());
    if (fd_ >= 0) {
      if (take_over(fd_, existing)) {
        return true;
      }
      break;
    }
    if (errno != EEXIST) {
      break;  // a directory that takes no new file
    }
  }
  abandon();
  return false;
}

int ReplacedFile::commit() noexcept {
  const bool in_place = temp_path_[0] == '\0';
  // No sync before the rename, as with the compilers and other tools a build runs: on a file
  // system that commits a rename before the data (ext4 and btrfs do not, for a rename over a
  // file), a crash of the whole system right after a save could leave the file empty.
  int error = close_descriptor(fd_);
  fd_ = -1;
  if (error == 0 && !in_place) {
    error = rename_over(temp_path_.data(), target_);
  }
  if (error == 0) {
    temp_path_[0] = '\0';  // it is the target now
  }
  abandon();
  return error;
}

void ReplacedFile::abandon() noexcept {
  if (fd_ >= 0) {
    close_descriptor(fd_);
    fd_ = -1;
  }
  if (temp_path_[0] != '\0') {
    remove_file(temp_path_.data());
    temp_path_[0] = '\0';
  }
}

}  // namespace offsetdb
