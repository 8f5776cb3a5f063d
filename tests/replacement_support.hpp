// Helpers for the end-to-end tests of output files: the program started without waiting for
// it, as another user or with its own $TMPDIR, and the directories and files those tests set up.
#pragma once

#include <ctime>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

#include "test_files.hpp"

namespace offsetdb::testing {

/// The user and group nobody.
inline constexpr unsigned nobody = 65534;

/// The names in a directory, sorted.
std::vector<std::string> names_at(const std::string& path);

/// The program copied where another user can run it, as under a private temporary folder.
class ReachableProgram {
 public:
  ReachableProgram();
  [[nodiscard]] const std::string& path() const { return path_; }

 private:
  TempDir dir_;
  std::string path_;
};

/// A directory any user may write in, as $TMPDIR.
class SharedDir {
 public:
  SharedDir();
  [[nodiscard]] const TempDir& dir() const { return dir_; }

 private:
  TempDir dir_;
};

/// How to start the program without waiting for it.
struct Start {
  std::vector<std::string> args;
  std::optional<unsigned> user{};
  int output = -1;       ///< Standard output; /dev/null when -1.
  std::string tmpdir{};  ///< $TMPDIR when not empty.
};

/// Starts the program in dir, every signal as by default and none held, its errors into errors.
pid_t start(const TempDir& dir, const std::string& program, const Start& how, int errors);

/// Waits for the child; returns its status as waitpid gives it.
int wait_for(pid_t child);

/// What a run started with start did: its status as waitpid gives it, and its standard error.
struct Finished {
  int status = -1;
  std::string errors;
};

/// Starts the program as start does and waits for it.
Finished run_started(const TempDir& dir, const std::string& program, const Start& how);

/// The state of a file that any write, reservation or cut changes.
struct Look {
  off_t size = -1;
  blkcnt_t blocks = -1;
  timespec changed{};
  bool operator==(const Look& other) const {
    return size == other.size && blocks == other.blocks && changed.tv_sec == other.changed.tv_sec &&
           changed.tv_nsec == other.changed.tv_nsec;
  }
};

/// The state of the file at path, all -1 when there is none.
Look look_at(const std::string& path);

/// Waits until the file at path is no longer as it was, or the child has ended.
bool changes(const std::string& path, const Look& before, pid_t child);

/// A directory made append-only for the life of the object: names are added, never removed.
class AppendOnlyDir {
 public:
  AppendOnlyDir(const TempDir& dir, const std::string& path, unsigned mode = 0755);
  AppendOnlyDir(const AppendOnlyDir&) = delete;
  AppendOnlyDir& operator=(const AppendOnlyDir&) = delete;
  ~AppendOnlyDir();
  [[nodiscard]] bool set() const { return set_; }

 private:
  const TempDir& dir_;
  std::string path_;
  bool set_ = false;
};

}  // namespace offsetdb::testing
