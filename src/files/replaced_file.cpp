// File replacement, over the descriptor layer's primitives.
#include "files/replaced_file.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <span>
#include <string_view>

namespace offsetdb {
namespace {

// Writes "<directory>/.offsetdb-XXXXXX" into path, the Xs drawn from the system's random source
// so that no other run and no other user can foresee them; false when it does not fit.
bool make_temp_name(std::string_view directory, std::span<char, max_path_size> path) noexcept {
  constexpr std::string_view stem = ".offsetdb-";
  constexpr std::size_t suffix_length = 6;
  const bool needs_separator =
      !directory.empty() && directory.back() != '/' && directory.back() != '\\';
  if (directory.size() + (needs_separator ? 1 : 0) + stem.size() + suffix_length >= path.size()) {
    return false;
  }
  char* out = std::copy(directory.begin(), directory.end(), path.data());
  if (needs_separator) {
    *out++ = '/';
  }
  out = std::copy(stem.begin(), stem.end(), out);
  std::array<unsigned char, suffix_length> random{};
  fill_random(random.data(), random.size());
  constexpr std::string_view digits = "abcdefghijklmnopqrstuvwxyz0123456789";
  for (const unsigned char value : random) {
    *out++ = digits[value % digits.size()];
  }
  *out = '\0';
  return true;
}

}  // namespace

int ReplacedFile::open(const char* target, int guarded_fd) noexcept {
  // A name that another process changes between the look and the open is looked at again from
  // its first link, so that what is done is what was looked at; one that keeps changing fails.
  constexpr int attempts = 40;
  for (int attempt = 0; attempt < attempts; ++attempt) {
    const int error = open_as_looked(target, guarded_fd);
    if (error != name_changed) {
      return error;
    }
    abandon();
  }
  return name_changed;
}

int ReplacedFile::open_as_looked(const char* target, int guarded_fd) noexcept {
  int held = -1;
  if (const int error = resolve_links(target, target_room(), held); error != 0) {
    return error;
  }
  if (held >= 0) {
    // Written as -o - writes standard output: an append stays an append, a pipe a pipe.
    if (guarded_fd >= 0 && reads_own_output(guarded_fd, held)) {
      return replacement_is_input;
    }
    if (const int error = check_writable(held); error != 0) {
      return error;
    }
    fd_ = held;
    route_ = Route::held;
    return 0;
  }
  if (const int error = inspect_file(target_path(), existing_); error != 0) {
    return error;
  }
  if (existing_.kind == FileKind::other) {
    fd_ = open_output(target_path(), existing_);
    if (fd_ < 0) {
      return errno;
    }
    route_ = Route::direct;
    return same_open_file(fd_, guarded_fd) ? replacement_is_input : 0;
  }
  if (existing_.names_kept) {
    return open_copy();  // a temporary file there could neither take the name nor go
  }
  const int error = create_temporary(target_path(), directory_length(target_path()));
  if (error == 0 && existing_.kind != FileKind::shared && existing_.access_list_kept &&
      owned_as(fd_, existing_)) {
    route_ = Route::replace;
    return 0;
  }
  // Any error but a directory that refuses new files is reported before the target is touched.
  if (error != 0 && error != EACCES && error != EPERM) {
    return error;
  }
  return open_copy();
}

int ReplacedFile::open_copy() noexcept {
  if (existing_.kind == FileKind::absent && existing_.names_kept) {
    // A new name in a directory that keeps its names is made only for complete bytes, which
    // wait where the name will be, so that a disk that fills there leaves no name behind.
    fd_ = create_nameless(target_path());
    if (fd_ >= 0) {
      route_ = Route::name;
      return 0;
    }
    if (errno != EOPNOTSUPP && errno != EISDIR) {  // EISDIR: a system without nameless files
      return errno;
    }
  } else {
    target_fd_ = open_in_place(target_path(), existing_);
    if (target_fd_ < 0) {
      return errno;
    }
  }
  if (fd_ < 0) {
    const char* directory = temporary_directory();
    if (const int error = create_temporary(directory, std::strlen(directory)); error != 0) {
      temporary_directory_failed_ = true;
      return error;
    }
  }
  forget_temporary_name();  // nobody else can open the file now, nor find it after a crash
  route_ = Route::copy;
  return 0;
}

int ReplacedFile::create_temporary(const char* directory, std::size_t directory_size) noexcept {
  // From the moment the file exists its name is the interrupt's to remove.
  const HeldInterrupts held;
  const std::size_t at = std::strlen(target_path()) + 1;
  char* const name = paths_.data() + at;
  for (unsigned attempt = 0; attempt < 100; ++attempt) {
    if (!make_temp_name({directory, directory_size},
                        std::span<char, max_path_size>(name, max_path_size))) {
      return ENAMETOOLONG;
    }
    fd_ = create_private(name);
    if (fd_ >= 0) {
      temp_at_ = at;
      remove_on_interrupt(name);
      return 0;
    }
    if (errno != EEXIST) {
      break;
    }
  }
  return errno;  // the name tried last is somebody else's
}

int ReplacedFile::commit() noexcept {
  int error = 0;
  switch (route_) {
    case Route::none:
      error = EBADF;
      break;
    case Route::held:
      fd_ = -1;  // not this run's to close
      break;
    case Route::direct:
      error = close_descriptor(fd_);
      fd_ = -1;
      break;
    case Route::name:
      error = set_protection(fd_, existing_);
      if (error == 0) {
        error = give_name(fd_, target_path());
      }
      if (const int closed = close_descriptor(fd_); error == 0) {
        error = closed;
      }
      fd_ = -1;
      break;
    case Route::copy:
      if (target_fd_ >= 0) {
        error = copy_into_target();
      } else if (target_fd_ = create_new(target_path()); target_fd_ < 0) {
        error = errno;
      } else if (error = copy_into_target(); error != 0) {
        remove_file(target_path());
      }
      break;
    case Route::replace:
      // Only complete bytes get the target's protection, which may open them to others.
      if (set_protection(fd_, existing_) != 0) {
        // What the new file cannot have, the target keeps by being written in place.
        forget_temporary_name();
        target_fd_ = open_in_place(target_path(), existing_);
        error = target_fd_ < 0 ? errno : copy_into_target();
        break;
      }
      // No sync before the rename, as with the compilers and other tools a build runs: on a
      // file system that commits a rename before the data (ext4 and btrfs do not, for a rename
      // over a file), a crash of the whole system right after a save could leave it empty.
      error = close_descriptor(fd_);
      fd_ = -1;
      if (error == 0) {
        const HeldInterrupts held;
        error = rename_over(temp_path(), target_path());
        if (error == 0) {
          remove_on_interrupt(nullptr);
          temp_at_ = 0;  // it is the target now
        }
      }
      break;
  }
  abandon();
  return error;
}

int ReplacedFile::copy_into_target() noexcept {
  // Another run's copy into the same file, and a reader that locks it, are waited for, so that
  // two copies do not mix and such a reader sees one whole listing.
  int error = lock_for_writing(target_fd_);
  if (error == 0) {
    // Once the first byte changes, the target is whole only when the copy ends.
    const HeldInterrupts held;
    error = copy_over(fd_, target_fd_);
  }
  const int closed = close_descriptor(target_fd_);
  target_fd_ = -1;
  return error != 0 ? error : closed;
}

void ReplacedFile::forget_temporary_name() noexcept {
  if (temp_at_ != 0) {
    const HeldInterrupts held;
    remove_file(temp_path());
    remove_on_interrupt(nullptr);
    temp_at_ = 0;
  }
}

void ReplacedFile::abandon() noexcept {
  if (route_ == Route::held) {
    fd_ = -1;
  }
  for (int* fd : {&fd_, &target_fd_}) {
    if (*fd >= 0) {
      close_descriptor(*fd);
      *fd = -1;
    }
  }
  forget_temporary_name();
  route_ = Route::none;
  temporary_directory_failed_ = false;
}

}  // namespace offsetdb
