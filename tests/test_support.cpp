// Helpers for the tests.
#include "test_support.hpp"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <spawn.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <system_error>

#include <gtest/gtest.h>

namespace offsetdb::testing {
namespace {

// Runs the built program or another tool as a child process and reports its output and how it
// ended. For the program, run_program makes three pipes and forks, start_child applies the Launch
// settings, and Exchange moves the data until the pipes are closed or 20 seconds pass; the exit
// details then join the output in the Outcome. run_tool needs no pipes, as it sends both outputs
// to one log file. The remaining helpers look up files and commands, mount a small file system,
// and skip or fail tests whose needs aren't met.
[[noreturn]] void fail_with_errno(const char* what) {
  throw std::system_error(errno, std::generic_category(), what);
}

// A blocking write to a full input pipe would stop the parent from draining output, and a child
// blocked on its own full output pipe would then never read: both would hang. The other status
// flags are kept.
void set_nonblocking(int fd) {
  if (fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK) < 0) {
    fail_with_errno("fcntl");
  }
}

// Runs in the child between fork and exec: only async-signal-safe calls.
[[noreturn]] void start_child(const TempDir& dir, const Launch& launch, const char* program,
                              char* const argv[], int input, int output, int errors) {
  // An ignored signal stays ignored across exec, and run_program ignores SIGPIPE in the parent, so
  // the disposition has to be set explicitly here.
  signal(SIGPIPE, launch.ignore_broken_pipe ? SIG_IGN : SIG_DFL);
  signal(SIGXFSZ, SIG_DFL);
  if (launch.file_size_limit) {
    const rlimit limit{*launch.file_size_limit, *launch.file_size_limit};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) {
      _exit(126);
    }
  }
  if (launch.umask) {
    ::umask(*launch.umask);
  }
  // Groups and group ID go first, because after setuid the process no longer has the privilege to
  // change them. The one number serves as both user and group ID. Everything below, from chdir to
  // opening files, is then checked against that user's rights.
  if (launch.user &&
      (setgroups(0, nullptr) != 0 || setgid(*launch.user) != 0 || setuid(*launch.user) != 0)) {
    _exit(126);
  }
  if (chdir(dir.path().c_str()) != 0) {
    _exit(126);
  }
  // dup2 leaves its copy without close-on-exec, so descriptors 0 to 2 survive exec while the
  // original pipe ends close.
  if (launch.close_input) {
    close(STDIN_FILENO);
  } else if (launch.input_file) {
    const int fd = open(launch.input_file->c_str(), O_RDONLY);
    if (fd < 0 || dup2(fd, STDIN_FILENO) < 0) {
      _exit(126);
    }
  } else if (dup2(input, STDIN_FILENO) < 0) {
    _exit(126);
  }
  if (launch.close_output) {
    close(STDOUT_FILENO);
  } else if (launch.output_file) {
    // A relative path is resolved in the test directory, since chdir came first. The umask set
    // above applies too: with 027, a new file gets mode 0640.
    const int fd = open(launch.output_file->c_str(),
                        O_WRONLY | O_CREAT | (launch.append_output ? O_APPEND : O_TRUNC), 0666);
    if (fd < 0 || dup2(fd, STDOUT_FILENO) < 0) {
      _exit(126);
    }
  } else if (dup2(output, STDOUT_FILENO) < 0) {
    _exit(126);
  }
  if (launch.close_errors) {
    close(STDERR_FILENO);
  } else if (dup2(errors, STDERR_FILENO) < 0) {
    _exit(126);
  }
  execv(program, argv);
  // Reached only when execv fails; 127 sets that apart from 126 for failed setup. _exit avoids
  // running exit handlers and flushing stdio buffers copied from the parent.
  _exit(127);
}

// Owns both ends of a pipe. An end of -1 is closed, which makes closing repeatable and tells
// Exchange that this direction is finished.
struct Pipe {
  int read_end = -1;
  int write_end = -1;

  Pipe() {
    int ends[2];
    // Without close-on-exec the program would inherit the write end of its own input pipe and
    // never see end of input.
    if (pipe2(ends, O_CLOEXEC) != 0) {
      fail_with_errno("pipe2");
    }
    read_end = ends[0];
    write_end = ends[1];
  }
  Pipe(const Pipe&) = delete;
  Pipe& operator=(const Pipe&) = delete;
  ~Pipe() {
    close_read();
    close_write();
  }
  void close_read() {
    if (read_end >= 0) {
      close(read_end);
    }
    read_end = -1;
  }
  void close_write() {
    if (write_end >= 0) {
      close(write_end);
    }
    write_end = -1;
  }
};

// Feeds the input pipe and drains the output pipes until the child has closed them all.
class Exchange {
 public:
  Exchange(const Launch& launch, Pipe& input, Pipe& output, Pipe& errors, Outcome& outcome)
      : launch_(launch), input_(input), output_(output), errors_(errors), outcome_(outcome) {}

  // Returns false when the deadline passed first.
  bool run(std::chrono::steady_clock::time_point deadline) {
    while (input_.write_end >= 0 || output_.read_end >= 0 || errors_.read_end >= 0) {
      // poll skips negative descriptors and reports no events for them, so closed ends can stay in
      // the array.
      pollfd watched[3] = {{input_.write_end, POLLOUT, 0},
                           {output_.read_end, POLLIN, 0},
                           {errors_.read_end, POLLIN, 0}};
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) {
        return false;
      }
      // After an interruption revents is still zero, so nothing is moved and the next round works
      // out the remaining time afresh.
      if (poll(watched, 3, static_cast<int>(left.count())) < 0 && errno != EINTR) {
        fail_with_errno("poll");
      }
      // Any event counts, not just POLLOUT or POLLIN: a hangup or error must reach feed or drain,
      // whose failed write or empty read closes the end. Otherwise poll would keep returning at
      // once and the loop would spin.
      if (watched[0].revents != 0) {
        feed();
      }
      if (watched[1].revents != 0) {
        drain(output_, outcome_.output);
      }
      if (watched[2].revents != 0) {
        drain(errors_, outcome_.errors);
      }
    }
    return true;
  }

 private:
  // Makes at most one write a call, first from the input, then from the flood of 'a' bytes, and
  // advances by what the pipe accepted. With 10 input bytes and a flood of 70000, once 65546 are
  // sent the last offer is 4464 bytes. With nothing to send, the first call just closes the pipe,
  // giving the program end of input.
  void feed() {
    static const std::string flood_chunk(65536, 'a');
    const std::uint64_t total = launch_.input.size() + launch_.flood;
    const std::uint64_t sent = outcome_.input_sent;
    ssize_t put = 0;
    if (sent < launch_.input.size()) {
      put = write(input_.write_end, launch_.input.data() + sent, launch_.input.size() - sent);
    } else if (sent < total) {
      put = write(
          input_.write_end, flood_chunk.data(),
          static_cast<std::size_t>(std::min<std::uint64_t>(flood_chunk.size(), total - sent)));
    }
    if (put > 0) {
      outcome_.input_sent += static_cast<std::uint64_t>(put);
    } else if (put < 0 && errno != EAGAIN && errno != EINTR) {
      input_.close_write();  // the program has gone, or closed its input
      return;
    }
    if (outcome_.input_sent == total) {
      input_.close_write();
    }
  }

  static void drain(Pipe& pipe, std::string& into) {
    char chunk[65536];
    // A single read after poll has reported an event doesn't block, though this end is in blocking
    // mode; a second one might.
    const ssize_t got = read(pipe.read_end, chunk, sizeof chunk);
    if (got > 0) {
      into.append(chunk, static_cast<std::size_t>(got));
    } else if (got == 0 || (errno != EAGAIN && errno != EINTR)) {
      pipe.close_read();
    }
  }

  const Launch& launch_;
  Pipe& input_;
  Pipe& output_;
  Pipe& errors_;
  Outcome& outcome_;
};

}  // namespace

// Outside CI a missing need skips the test, while with CI set to "true" it is a failure, so it
// can't go unnoticed there. Neither leaves the calling test, which must return by itself on false.
bool available(bool present, const std::string& what) {
  if (!present) {
    const char* ci = std::getenv("CI");
    if (ci != nullptr && std::string_view(ci) == "true") {
      ADD_FAILURE() << "needs " << what;
    } else {
      [&what] { GTEST_SKIP() << "needs " << what; }();  // a skip returns from its function
    }
  }
  return present;
}

std::vector<std::string> names_in(const TempDir& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    names.push_back(entry.path().filename());
  }
  // Directory iteration has no specified order; sorting lets tests compare with a fixed list.
  std::sort(names.begin(), names.end());
  return names;
}

ino_t inode_of(const std::string& path) {
  struct stat info {};
  EXPECT_EQ(stat(path.c_str(), &info), 0) << path;
  return info.st_ino;
}

mode_t mode_of(const std::string& path) {
  struct stat info {};
  EXPECT_EQ(stat(path.c_str(), &info), 0) << path;
  // Drops the file type but keeps the set-ID and sticky bits: 0100644 becomes 0644.
  return info.st_mode & 07777;
}

Outcome run_program(const TempDir& dir, const Launch& launch) {
  signal(SIGPIPE, SIG_IGN);  // a program that stops reading must not end the test
  Pipe input;
  Pipe output;
  Pipe errors;
  // Closed before the fork, so no process holds a read end and the program's first write to
  // standard output meets a broken pipe.
  if (launch.output_reader_gone) {
    output.close_read();
  }
  // The argument array is built before the fork because allocating isn't async-signal-safe in the
  // child. Its pointers lead into words, which must stay unchanged until then.
  std::vector<std::string> words = launch.args;
  words.insert(words.begin(), "offsetdb");
  std::vector<char*> argv;
  argv.reserve(words.size() + 1);
  for (std::string& word : words) {
    argv.push_back(word.data());
  }
  argv.push_back(nullptr);
  // The build may lie where another user cannot reach it, as under a private temporary folder.
  std::optional<TempDir> reachable;
  std::string program = program_path();
  if (launch.user) {
    reachable.emplace();
    program = reachable->file("offsetdb");
    std::filesystem::copy_file(program_path(), program);
    std::filesystem::permissions(reachable->path(), std::filesystem::perms::owner_all |
                                                        std::filesystem::perms::group_read |
                                                        std::filesystem::perms::group_exec |
                                                        std::filesystem::perms::others_read |
                                                        std::filesystem::perms::others_exec);
  }
  const pid_t child = fork();
  if (child < 0) {
    fail_with_errno("fork");
  }
  if (child == 0) {
    start_child(dir, launch, program.c_str(), argv.data(), input.read_end, output.write_end,
                errors.write_end);
  }
  // While the parent held these copies, drain would never reach end of file, and writes to a
  // program that has gone wouldn't fail.
  input.close_read();
  output.close_write();
  errors.close_write();
  // Nothing will read this pipe, so closing it keeps Exchange from feeding it, and input_sent
  // stays 0.
  if (launch.input_file || launch.close_input) {
    input.close_write();
  } else {
    set_nonblocking(input.write_end);
  }
  if (launch.output_file || launch.close_output) {
    output.close_read();
  }

  Outcome outcome;
  Exchange exchange(launch, input, output, errors, outcome);
  if (!exchange.run(std::chrono::steady_clock::now() + std::chrono::seconds(20))) {
    outcome.timed_out = true;
    kill(child, SIGKILL);
  }
  int status = 0;
  rusage usage{};
  while (wait4(child, &status, 0, &usage) < 0) {
    if (errno != EINTR) {
      fail_with_errno("wait4");
    }
  }
  outcome.exited = WIFEXITED(status);
  outcome.exit_status = outcome.exited ? WEXITSTATUS(status) : -1;
  outcome.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  // wait4 reports the usage of this child alone; Linux gives the peak in KiB.
  outcome.peak_kib = usage.ru_maxrss;
  return outcome;
}

const char* program_path() {
  return OFFSETDB_PROGRAM;
}

std::optional<std::string> find_on_path(std::string_view command) {
  const char* path = std::getenv("PATH");
  std::string_view directories = path != nullptr ? path : "";
  while (!directories.empty()) {
    // Without a further colon the entry runs to the end. "/a:/b" gives "/a", drops 3 characters,
    // then gives "/b" and leaves nothing. Empty entries are passed over.
    const std::size_t colon = std::min(directories.find(':'), directories.size());
    std::string candidate = std::string(directories.substr(0, colon)) + "/" + std::string(command);
    if (colon > 0 && access(candidate.c_str(), X_OK) == 0) {
      return candidate;
    }
    directories.remove_prefix(std::min(colon + 1, directories.size()));
  }
  return std::nullopt;
}

ToolRun run_tool(const TempDir& dir, const std::vector<std::string>& argv) {
  const std::string log = dir.file(".tool-output");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0666);
  // Actions run in order, so standard error joins the log already opened; sharing one offset, the
  // two outputs don't overwrite each other.
  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  std::vector<char*> args;
  args.reserve(argv.size() + 1);
  for (const std::string& arg : argv) {
    args.push_back(const_cast<char*>(arg.c_str()));
  }
  args.push_back(nullptr);
  pid_t child = 0;
  const int error = posix_spawnp(&child, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) {
    // posix_spawnp returns its error instead of setting errno, which fail_with_errno reads.
    errno = error;
    fail_with_errno("posix_spawnp");
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) {
      fail_with_errno("waitpid");
    }
  }
  ToolRun run{.exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1,
              .output = read_file(log).value_or("")};
  // Removed so that names_in doesn't list the log among the files of the test.
  unlink(log.c_str());
  return run;
}

void expect_status(const Outcome& run, int status) {
  EXPECT_FALSE(run.timed_out);
  EXPECT_TRUE(run.exited) << "ended by signal " << run.signal;
  EXPECT_EQ(run.exit_status, status);
}

SmallFileSystem::SmallFileSystem(const std::string& at, const std::string& options) : at_(at) {
  // Mounting needs privileges, so failure is recorded rather than thrown, and the destructor
  // unmounts only what was mounted. If the mount point lies in a TempDir, this object must be
  // destroyed first.
  mounted_ = mkdir(at.c_str(), 0755) == 0 &&
             mount("offsetdb-test", at.c_str(), "tmpfs", 0, options.c_str()) == 0;
}

SmallFileSystem::~SmallFileSystem() {
  if (mounted_) {
    umount(at_.c_str());
  }
}

}  // namespace offsetdb::testing
