// Helpers for the end-to-end tests, which need POSIX: runs of the built program with its
// standard streams set up as a test needs them, and of the tools that read its output.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

#include "test_files.hpp"

namespace offsetdb::testing {

/// How to start the program.
struct Launch {
  std::string input{};                       ///< Bytes written to a pipe on standard input.
  std::uint64_t flood = 0;                   ///< Further bytes "a" written after input.
  std::vector<std::string> args{};           ///< The arguments after the program's name.
  std::optional<std::string> input_file{};   ///< Standard input is this file instead of a pipe.
  bool close_input = false;                  ///< Standard input is closed.
  std::optional<std::string> output_file{};  ///< Standard output goes to this file.
  bool append_output = false;                ///< It is appended to, as >> does, not cut.
  bool close_output = false;                 ///< Standard output is closed.
  bool output_reader_gone = false;           ///< Standard output is a pipe nobody reads.
  bool close_errors = false;                 ///< Standard error is closed.
  bool ignore_broken_pipe = false;           ///< SIGPIPE is ignored, as some parents do.
  std::optional<std::uint64_t> file_size_limit{};  ///< RLIMIT_FSIZE; SIGXFSZ as by default.
  std::optional<unsigned> umask{};                 ///< The file-creation mask.
  std::optional<unsigned> user{};  ///< Runs as this user and group, from root, a copy of the
                                   ///< program that the user can reach wherever the build is.
};

/// What a run of the program did.
struct Outcome {
  std::string output;            ///< Standard output, when it was a pipe that was read.
  std::string errors;            ///< Standard error.
  bool exited = false;           ///< It ended with an exit status, not killed by a signal.
  int exit_status = -1;          ///< Its exit status.
  int signal = 0;                ///< The signal that ended it, when one did.
  bool timed_out = false;        ///< It had to be killed after 20 s.
  long peak_kib = 0;             ///< Its peak resident memory.
  std::uint64_t input_sent = 0;  ///< Bytes it let the test write to its input pipe.
};

/// Skips the test when what it needs (a tool, a privilege) is not there, or fails it under
/// CI=true, where everything is; returns whether the test can go on.
bool available(bool present, const std::string& what);

/// The names in dir, sorted, so that a test sees any temporary file left behind.
std::vector<std::string> names_in(const TempDir& dir);

/// The inode number of a file.
ino_t inode_of(const std::string& path);

/// The permission bits of a file.
mode_t mode_of(const std::string& path);

/// Runs the built program in dir.
Outcome run_program(const TempDir& dir, const Launch& launch);

/// A tmpfs of its own mounted at a new folder, unmounted when the test is done; mounted() is
/// false where it could not be made.
class SmallFileSystem {
 public:
  SmallFileSystem(const std::string& at, const std::string& options);
  SmallFileSystem(const SmallFileSystem&) = delete;
  SmallFileSystem& operator=(const SmallFileSystem&) = delete;
  ~SmallFileSystem();
  [[nodiscard]] bool mounted() const { return mounted_; }

 private:
  std::string at_;
  bool mounted_ = false;
};

/// Expects the run to have ended by itself, in time, with status.
void expect_status(const Outcome& run, int status);

/// The built program's path.
const char* program_path();

/// The full path of a command found on PATH, or nothing when there is none.
std::optional<std::string> find_on_path(std::string_view command);

/// What a run of another command printed and how it ended.
struct ToolRun {
  int exit_status = -1;  ///< Its exit status, or -1 when it did not exit by itself.
  std::string output;    ///< Standard output and standard error together.
};

/// Runs a command found on PATH with the given arguments and waits for it; its output passes
/// through a file in dir.
ToolRun run_tool(const TempDir& dir, const std::vector<std::string>& argv);

}  // namespace offsetdb::testing
