// Helpers for the end-to-end tests of output files.
#include "replacement_support.hpp"

#include <fcntl.h>
#include <grp.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <sys/stat.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include "test_support.hpp"

namespace offsetdb::testing {

std::vector<std::string> names_at(const std::string& path) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(path)) {
    names.push_back(entry.path().filename());
  }
  // directory_iterator gives no fixed order, so comparing with an expected list needs this sort.
  std::sort(names.begin(), names.end());
  return names;
}

// path_ is built from dir_, which is declared before it and so exists by then. Mode 0755 lets
// another user pass through the directory to the copy.
ReachableProgram::ReachableProgram() : path_(dir_.file("offsetdb")) {
  std::filesystem::copy_file(program_path(), path_);
  EXPECT_EQ(chmod(dir_.path().c_str(), 0755), 0);
}

SharedDir::SharedDir() {
  // The sticky bit, 01000, lets everybody add files but keeps one user from removing another's.
  EXPECT_EQ(chmod(dir_.path().c_str(), 01777), 0);
}

pid_t start(const TempDir& dir, const std::string& program, const Start& how, int errors) {
  std::vector<std::string> words = {"offsetdb"};
  words.insert(words.end(), how.args.begin(), how.args.end());
  // argv points into words, as envp does into variables, so neither list may change once the
  // pointers are taken.
  std::vector<char*> argv;
  argv.reserve(words.size() + 1);
  for (std::string& word : words) {
    argv.push_back(word.data());
  }
  argv.push_back(nullptr);
  // The child gets these variables alone, so nothing set in the tester's own environment reaches
  // it.
  std::vector<std::string> variables = {"PATH=/usr/bin:/bin"};
  if (!how.tmpdir.empty()) {
    variables.push_back("TMPDIR=" + how.tmpdir);
  }
  std::vector<char*> envp;
  envp.reserve(variables.size() + 1);
  for (std::string& variable : variables) {
    envp.push_back(variable.data());
  }
  envp.push_back(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    // An ignored signal stays ignored across execve, and so does the mask of held ones below.
    for (int signal_number = 1; signal_number < NSIG; ++signal_number) {
      signal(signal_number, SIG_DFL);
    }
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    const int output = how.output >= 0 ? how.output : open("/dev/null", O_WRONLY);
    // The groups go first and the user last: after setuid the process would no longer have the
    // right to change the others.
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

Look look_at(const std::string& path) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) {
    return {};
  }
  return {info.st_size, info.st_blocks, info.st_ctim};
}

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

Finished run_started(const TempDir& dir, const std::string& program, const Start& how) {
  // The errors go to a directory of their own, so the file does not turn up among the names in
  // dir.
  const TempDir aside;
  const int errors = open(aside.file("errors").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
  const int status = wait_for(start(dir, program, how, errors));
  close(errors);
  return {status, read_file(aside.file("errors")).value_or("")};
}

AppendOnlyDir::AppendOnlyDir(const TempDir& dir, const std::string& path, unsigned mode)
    : dir_(dir), path_(path) {
  // The mode is set before the attribute, since an append-only directory refuses chmod. A failure
  // at any step leaves set_ false.
  set_ = mkdir(path.c_str(), 0755) == 0 && chmod(path.c_str(), mode) == 0 &&
         run_tool(dir, {"chattr", "+a", path}).exit_status == 0;
}

AppendOnlyDir::~AppendOnlyDir() {
  // Until the attribute is off again, nothing in the directory can be removed, so dir must outlive
  // this object.
  if (set_) {
    run_tool(dir_, {"chattr", "-a", path_});
  }
}

}  // namespace offsetdb::testing
