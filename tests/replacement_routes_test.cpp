// The routes of an output file other than a temporary file renamed over the target, run with the
// built program: the copy into a target that keeps its inode, interrupted and on a full disk; a
// directory that keeps every name; names of the program's own descriptors; the access list a
// new file gets from its directory; a target its user made read-only. After each: the target
// byte for byte, and nothing left in the folder or in $TMPDIR.
#include <fcntl.h>
#include <grp.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "session.hpp"
#include "test_support.hpp"

namespace offsetdb::testing {
namespace {

using namespace std::string_literals;

constexpr unsigned nobody = 65534;
const std::string previous = "precious";

// The names in a directory, sorted.
std::vector<std::string> names_at(const std::string& path) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(path)) {
    names.push_back(entry.path().filename());
  }
  std::sort(names.begin(), names.end());
  return names;
}

void expect_status(const Outcome& run, int status) {
  EXPECT_FALSE(run.timed_out);
  EXPECT_TRUE(run.exited) << "ended by signal " << run.signal;
  EXPECT_EQ(run.exit_status, status);
}

// The program copied where another user can run it, as under a private temporary folder.
class ReachableProgram {
 public:
  ReachableProgram() : path_(dir_.file("offsetdb")) {
    std::filesystem::copy_file(program_path(), path_);
    EXPECT_EQ(chmod(dir_.path().c_str(), 0755), 0);
  }
  [[nodiscard]] const std::string& path() const { return path_; }

 private:
  TempDir dir_;
  std::string path_;
};

// A directory any user may write in, as $TMPDIR.
class SharedDir {
 public:
  SharedDir() { EXPECT_EQ(chmod(dir_.path().c_str(), 01777), 0); }
  [[nodiscard]] const TempDir& dir() const { return dir_; }

 private:
  TempDir dir_;
};

// How to start the program without waiting for it.
struct Start {
  std::vector<std::string> args;
  std::optional<unsigned> user{};
  int output = -1;          // standard output; /dev/null when -1
  std::string tmpdir = "";  // $TMPDIR when not empty
};

// Starts the program in dir, every signal as by default and none held, its errors into errors.
pid_t start(const TempDir& dir, const std::string& program, const Start& how, int errors) {
  std::vector<std::string> words = {"offsetdb"};
  words.insert(words.end(), how.args.begin(), how.args.end());
  std::vector<char*> argv;
  for (std::string& word : words) {
    argv.push_back(word.data());
  }
  argv.push_back(nullptr);
  std::vector<std::string> variables = {"PATH=/usr/bin:/bin"};
  if (!how.tmpdir.empty()) {
    variables.push_back("TMPDIR=" + how.tmpdir);
  }
  std::vector<char*> envp;
  for (std::string& variable : variables) {
    envp.push_back(variable.data());
  }
  envp.push_back(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    for (int signal_number = 1; signal_number < NSIG; ++signal_number) {
      signal(signal_number, SIG_DFL);
    }
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    const int output = how.output >= 0 ? how.output : open("/dev/null", O_WRONLY);
    if (dup2(output, STDOUT_FILENO) < 0 || dup2(errors, STDERR_FILENO) < 0 ||
        chdir(dir.path().c_str()) != 0 ||
        (how.user &&
         (setgroups(0, nullptr) != 0 || setgid(*how.user) != 0 || setuid(*how.user) != 0))) {
      _exit(126);
    }
    execve(program.c_str(), argv.data(), envp.data());
    _exit(127);
  }
  return child;
}

// The state of a file that any write, reservation or cut changes.
struct Look {
  off_t size = -1;
  blkcnt_t blocks = -1;
  timespec changed{};
  bool operator==(const Look& other) const {
    return size == other.size && blocks == other.blocks && changed.tv_sec == other.changed.tv_sec &&
           changed.tv_nsec == other.changed.tv_nsec;
  }
};

Look look_at(const std::string& path) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) {
    return {};
  }
  return {info.st_size, info.st_blocks, info.st_ctim};
}

// Waits until the file at path is no longer as it was, or the child has ended.
bool changes(const std::string& path, const Look& before, pid_t child) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < deadline) {
    if (!(look_at(path) == before)) {
      return true;
    }
    if (waitpid(child, nullptr, WNOHANG | WNOWAIT) == child) {
      return false;
    }
  }
  return false;
}

int wait_for(pid_t child) {
  int status = 0;
  EXPECT_EQ(waitpid(child, &status, 0), child);
  return status;
}

TEST(replacement_routes_test, interrupted_copy_leaves_the_old_bytes_or_the_whole_listing) {
  const bool root = geteuid() == 0;
  struct Case {
    std::string what;
    std::string target;  // the name given to -o, in dir
    void (*prepare)(const TempDir&);
    std::optional<unsigned> user{};
  };
  std::vector<Case> cases = {
      {"a file of two names", "second.inc",
       [](const TempDir& dir) {
         write_file(dir.file("real.inc"), previous);
         ASSERT_EQ(link(dir.file("real.inc").c_str(), dir.file("second.inc").c_str()), 0);
       }},
      {"a directory that refuses new files", "locked/out.inc",
       [](const TempDir& dir) {
         ASSERT_EQ(mkdir(dir.file("locked").c_str(), 0755), 0);
         write_file(dir.file("locked/out.inc"), previous);
         if (geteuid() == 0) {  // root may write anywhere: the run is nobody's
           ASSERT_EQ(chown(dir.file("locked/out.inc").c_str(), nobody, nobody), 0);
         }
         ASSERT_EQ(chmod(dir.file("locked").c_str(), 0555), 0);
       },
       root ? std::optional(nobody) : std::nullopt},
  };
  if (available(root, "root, to give a file to another owner")) {
    cases.push_back({"a file of another owner", "theirs.inc", [](const TempDir& dir) {
                       write_file(dir.file("theirs.inc"), previous);
                       ASSERT_EQ(chown(dir.file("theirs.inc").c_str(), 12345, 12345), 0);
                     }});
  }
  const ReachableProgram program;
  const TempDir inputs;
  ASSERT_EQ(chmod(inputs.path().c_str(), 0755), 0);
  const std::string text = random_bytes(6'000'000, 22);
  write_file(inputs.file("big.bin"), text);
  const std::string listing = listing_of(text);
  // Moments once the target has begun to change, when the copy has started, and one before.
  const std::chrono::microseconds delays[] = {std::chrono::microseconds(0),
                                              std::chrono::microseconds(300),
                                              std::chrono::microseconds(2000)};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    int held_copies = 0;
    for (const int interrupt : {SIGINT, SIGTERM, SIGHUP}) {
      for (std::size_t moment = 0; moment <= std::size(delays); ++moment) {
        SCOPED_TRACE(std::string(strsignal(interrupt)) + ", moment " + std::to_string(moment));
        const TempDir dir;
        ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
        const SharedDir tmp;
        const TempDir aside;
        c.prepare(dir);
        const std::string target = dir.file(c.target);
        const std::string folder = target.substr(0, target.rfind('/'));
        const std::vector<std::string> names = names_at(folder);
        const Look before = look_at(target);
        const int errors = open(aside.file("errors").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        const pid_t child = start(dir, program.path(),
                                  {.args = {"-o", c.target, inputs.file("big.bin")},
                                   .user = c.user,
                                   .tmpdir = tmp.dir().path()},
                                  errors);
        close(errors);
        if (moment < std::size(delays)) {
          ASSERT_TRUE(changes(target, before, child)) << "the target never changed";
          std::this_thread::sleep_for(delays[moment]);
        } else {
          std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        kill(child, interrupt);
        const int status = wait_for(child);
        const std::optional<std::string> now = read_file(target);
        ASSERT_TRUE(now);
        if (*now == listing) {
          held_copies += WIFSIGNALED(status) ? 1 : 0;
        } else {
          EXPECT_EQ(now->size(), previous.size()) << "cut at " << now->size() << " bytes";
          EXPECT_TRUE(*now == previous);
        }
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == interrupt) << "status " << status;
        EXPECT_EQ(read_file(aside.file("errors")), ""s);
        EXPECT_EQ(names_at(folder), names);
        EXPECT_EQ(names_in(tmp.dir()), std::vector<std::string>{});
        chmod(dir.file("locked").c_str(), 0755);  // for the removal
      }
    }
    EXPECT_GT(held_copies, 0) << "no interrupt came during a copy";
  }
}

// A small file system of its own, unmounted when the test is done.
class SmallFileSystem {
 public:
  SmallFileSystem(const std::string& at, const std::string& options) : at_(at) {
    mounted_ = mkdir(at.c_str(), 0755) == 0 &&
               mount("offsetdb-test", at.c_str(), "tmpfs", 0, options.c_str()) == 0;
  }
  SmallFileSystem(const SmallFileSystem&) = delete;
  SmallFileSystem& operator=(const SmallFileSystem&) = delete;
  ~SmallFileSystem() {
    if (mounted_) {
      umount(at_.c_str());
    }
  }
  [[nodiscard]] bool mounted() const { return mounted_; }

 private:
  std::string at_;
  bool mounted_ = false;
};

// 9 MiB hold the target and the staged listing beside it, but not the listing's growth on top.
TEST(replacement_routes_test, copy_that_would_not_fit_leaves_the_target_whole) {
  if (!available(geteuid() == 0, "root, to mount a small tmpfs")) {
    return;
  }
  const std::string old_text = random_bytes(1'000'000, 1);
  const std::string new_text = random_bytes(1'420'000, 2);
  struct Case {
    std::string what;
    std::string old_content;
    std::string input;  // in the file system
  };
  const Case cases[] = {
      {"a file of two names", listing_of(old_text), "../new.bin"},
      {"its own input, of two names", new_text, "x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const TempDir dir;
    write_file(dir.file("new.bin"), new_text);
    const SmallFileSystem small(dir.file("fs"), "size=9m");
    ASSERT_TRUE(small.mounted());
    write_file(dir.file("fs/x"), c.old_content);
    ASSERT_EQ(link(dir.file("fs/x").c_str(), dir.file("fs/y").c_str()), 0);
    const Outcome run = run_program(dir, {.args = {"-o", "fs/x", "fs/" + c.input}});
    expect_status(run, 1);
    EXPECT_EQ(run.errors, "offsetdb: fs/x: No space left on device\n");
    EXPECT_TRUE(read_file(dir.file("fs/y")) == c.old_content);
    EXPECT_EQ(std::filesystem::file_size(dir.file("fs/x")), c.old_content.size());
    EXPECT_EQ(names_at(dir.file("fs")), (std::vector<std::string>{"x", "y"}));
  }
}

}  // namespace
}  // namespace offsetdb::testing
