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

#include "replacement_support.hpp"
#include "session.hpp"
#include "test_support.hpp"

namespace offsetdb::testing {
namespace {

using namespace std::string_literals;

const std::string previous = "precious";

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

// No temporary file can be renamed or removed there, so none is made there: the bytes are
// staged in $TMPDIR and copied in, and a new name is made only once they are complete.
TEST(replacement_routes_test, directory_that_keeps_every_name_gets_the_copy) {
  if (!available(geteuid() == 0 && find_on_path("chattr").has_value(), "root and chattr")) {
    return;
  }
  const TempDir dir;
  const SharedDir tmp;
  write_file(dir.file("text"), "Hello");
  write_file(dir.file("bad.inc"), "V DB 1,2\nV DB x\n");
  const AppendOnlyDir kept(dir, dir.file("kept"));
  ASSERT_TRUE(kept.set());
  write_file(dir.file("kept/t"), previous);
  const ino_t inode = inode_of(dir.file("kept/t"));
  const auto run_with = [&](const std::vector<std::string>& args) {
    const Start how{.args = args, .tmpdir = tmp.dir().path()};
    const TempDir aside;
    const int errors = open(aside.file("errors").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    const int status = wait_for(start(dir, program_path(), how, errors));
    close(errors);
    EXPECT_EQ(names_in(tmp.dir()), std::vector<std::string>{});
    return std::pair(status, read_file(aside.file("errors")).value_or(""));
  };
  for (const std::string& target : {"kept/t"s, "kept/new"s}) {
    SCOPED_TRACE(target);
    const auto [status, errors] = run_with({"-d", "-o", target, "bad.inc"});
    EXPECT_EQ(status, 1 << 8);
    EXPECT_EQ(errors, "offsetdb: bad.inc:2:1: expected DB\n");
    EXPECT_EQ(names_at(dir.file("kept")), std::vector<std::string>{"t"});
    EXPECT_EQ(read_file(dir.file("kept/t")), previous);
  }
  for (const std::string& target : {"kept/t"s, "kept/new"s}) {
    SCOPED_TRACE(target);
    const auto [status, errors] = run_with({"-o", target, "text"});
    EXPECT_EQ(status, 0);
    EXPECT_EQ(errors, "");
    EXPECT_EQ(read_file(dir.file(target)), hello_listing);
  }
  EXPECT_EQ(inode_of(dir.file("kept/t")), inode);
  const mode_t mask = umask(0);
  umask(mask);
  EXPECT_EQ(mode_of(dir.file("kept/new")), 0666 & ~mask);  // as a shell's redirection makes it
  EXPECT_EQ(names_at(dir.file("kept")), (std::vector<std::string>{"new", "t"}));
}

// A file mounted over the target's name cannot be renamed over (EBUSY): the run says so, and
// the temporary file, complete by then, goes.
TEST(replacement_routes_test, failed_rename_leaves_no_temporary_file) {
  if (!available(geteuid() == 0, "root, to mount a file over another")) {
    return;
  }
  const TempDir dir;
  write_file(dir.file("text"), "Hello");
  write_file(dir.file("out.inc"), "");
  const TempDir elsewhere;
  write_file(elsewhere.file("mounted"), previous);
  ASSERT_EQ(mount(elsewhere.file("mounted").c_str(), dir.file("out.inc").c_str(), nullptr, MS_BIND,
                  nullptr),
            0);
  const Outcome run = run_program(dir, {.args = {"-o", "out.inc", "text"}});
  umount(dir.file("out.inc").c_str());
  expect_status(run, 1);
  EXPECT_EQ(run.errors, "offsetdb: out.inc: Device or resource busy\n");
  EXPECT_EQ(read_file(elsewhere.file("mounted")), previous);
  EXPECT_EQ(names_in(dir), (std::vector<std::string>{"out.inc", "text"}));
}

// /dev/stdout and its kin name a descriptor the program holds, which it writes as it is.
// However the way there is spelt: what counts is the folder the system finds the name in.
TEST(replacement_routes_test, names_of_held_descriptors_are_those_descriptors) {
  const std::string names[] = {"/dev/stdout",       "/dev/fd/1",         "/proc/self/fd/1",
                               "link-to-stdout",    "/proc/self/./fd/1", "//proc/self/fd/1",
                               "/dev/fd/./1",       "/proc/self/fd//1",  "fd/1",
                               "relative-to-stdout"};
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    const TempDir dir;
    write_file(dir.file("text"), "Hello");
    ASSERT_EQ(symlink("/dev/stdout", dir.file("link-to-stdout").c_str()), 0);
    ASSERT_EQ(symlink("/proc/self/fd", dir.file("fd").c_str()), 0);
    std::string to_root;
    for (const char c : dir.path().substr(1)) {
      to_root += c == '/' ? "../" : "";
    }
    ASSERT_EQ(symlink(("../" + to_root + "proc/self/fd/1").c_str(),
                      dir.file("relative-to-stdout").c_str()),
              0);
    write_file(dir.file("log"), "earlier\n");
    const ino_t inode = inode_of(dir.file("log"));
    const Outcome appended = run_program(
        dir, {.args = {"-o", name, "text"}, .output_file = dir.file("log"), .append_output = true});
    expect_status(appended, 0);
    EXPECT_EQ(appended.errors, "");
    EXPECT_EQ(read_file(dir.file("log")), "earlier\n" + hello_listing);
    EXPECT_EQ(inode_of(dir.file("log")), inode);
    EXPECT_EQ(names_in(dir), (std::vector<std::string>{"fd", "link-to-stdout", "log",
                                                       "relative-to-stdout", "text"}));

    const Outcome piped = run_program(dir, {.args = {"-o", name, "text"}});
    expect_status(piped, 0);
    EXPECT_EQ(piped.output, hello_listing);

    const Outcome gone =
        run_program(dir, {.args = {"-o", name, "/dev/zero"}, .output_reader_gone = true});
    EXPECT_FALSE(gone.exited);
    EXPECT_EQ(gone.signal, SIGPIPE);
    EXPECT_EQ(gone.errors, "");

    const Outcome own_input = run_program(
        dir, {.args = {"-o", name, "log"}, .output_file = dir.file("log"), .append_output = true});
    expect_status(own_input, 1);
    EXPECT_EQ(own_input.errors, "offsetdb: " + name + ": input file is output file\n");
    EXPECT_EQ(read_file(dir.file("log")), "earlier\n" + hello_listing);
  }
}

// The system's link for a descriptor of a deleted file reads "NAME (deleted)", a name anybody
// who may write in the directory can give a file of their own.
void output_to_a_deleted_file_stays_that_file(const std::string& name) {
  const TempDir dir;
  write_file(dir.file("text"), "Hello");
  const int output = open(dir.file("out").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  ASSERT_GE(output, 0);
  ASSERT_EQ(unlink(dir.file("out").c_str()), 0);
  write_file(dir.file("out (deleted)"), "theirs");
  ASSERT_EQ(chown(dir.file("out (deleted)").c_str(), nobody, nobody), 0);
  const TempDir aside;
  const int errors = open(aside.file("errors").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
  const int status = wait_for(
      start(dir, program_path(), {.args = {"-o", name, "text"}, .output = output}, errors));
  close(errors);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(read_file(aside.file("errors")), ""s);
  EXPECT_EQ(read_file(dir.file("out (deleted)")), "theirs");
  struct stat planted {};
  ASSERT_EQ(stat(dir.file("out (deleted)").c_str(), &planted), 0);
  EXPECT_EQ(planted.st_uid, nobody);
  std::string written(hello_listing.size() + 1, '\0');
  EXPECT_EQ(pread(output, written.data(), written.size(), 0),
            static_cast<ssize_t>(hello_listing.size()));
  written.resize(hello_listing.size());
  EXPECT_EQ(written, hello_listing);
  close(output);
  EXPECT_EQ(names_in(dir), (std::vector<std::string>{"out (deleted)", "text"}));
}

TEST(replacement_routes_test, standard_output_to_a_deleted_file_stays_that_file) {
  if (!available(geteuid() == 0, "root, to plant another user's file")) {
    return;
  }
  for (const std::string& name : {"/dev/stdout"s, "/proc/self/./fd/1"s}) {
    SCOPED_TRACE(name);
    output_to_a_deleted_file_stays_that_file(name);
  }
}

std::string access_list_of(const TempDir& dir, const std::string& path) {
  const ToolRun run = run_tool(dir, {"getfacl", "-c", "-p", path});
  EXPECT_EQ(run.exit_status, 0) << run.output;
  return run.output;
}

// A list that denies the group and others, and lets many users read.
std::string many_users_may_read() {
  std::string list = "u::rw,g::-,o::-,m::rw";
  for (unsigned user = 20000; user <= 20130; ++user) {
    list += ",u:" + std::to_string(user) + ":r";
  }
  return list;
}

// Where the directory has a default list, the umask does not apply: the file gets the list as
// the kernel makes it for a file opened with mode 0666, as the shell's file beside it does.
TEST(replacement_routes_test, new_file_gets_what_the_directory_gives_a_shell_redirection) {
  if (!available(find_on_path("setfacl") && find_on_path("getfacl"), "setfacl and getfacl")) {
    return;
  }
  struct Case {
    std::string default_list;
    unsigned umask;
  };
  const Case cases[] = {
      {"u:nobody:r", 077},
      {"u::rwx,g::rwx,o::r,m::rwx,u:nobody:rwx", 022},
      {"u::rw,g::r,o::-", 027},      // no mask: the group's entry takes its place
      {many_users_may_read(), 022},  // a list larger than 1 KiB
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.default_list);
    const TempDir dir;
    write_file(dir.file("text"), "Hello");
    ASSERT_EQ(run_tool(dir, {"setfacl", "-d", "-m", c.default_list, dir.path()}).exit_status, 0);
    const ToolRun shell =
        run_tool(dir, {"sh", "-c", "umask " + std::to_string(c.umask) + R"(; cat "$0" > "$1")",
                       dir.file("text"), dir.file("shell.inc")});
    ASSERT_EQ(shell.exit_status, 0) << shell.output;
    const Outcome run = run_program(dir, {.args = {"-o", "new.inc", "text"}, .umask = c.umask});
    expect_status(run, 0);
    EXPECT_EQ(read_file(dir.file("new.inc")), hello_listing);
    EXPECT_EQ(access_list_of(dir, dir.file("new.inc")), access_list_of(dir, dir.file("shell.inc")));
    EXPECT_EQ(mode_of(dir.file("new.inc")), mode_of(dir.file("shell.inc")));
    EXPECT_EQ(names_in(dir), (std::vector<std::string>{"new.inc", "shell.inc", "text"}));
  }
}

// A user who made a file read-only meant it: a shell's redirection refuses it, and so does
// every save. Root may write it, as a shell lets root.
TEST(replacement_routes_test, read_only_target_is_refused_to_its_owner) {
  const bool root = geteuid() == 0;
  const std::optional<unsigned> user = root ? std::optional(nobody) : std::nullopt;
  const unsigned owner = root ? nobody : geteuid();
  struct Case {
    std::string what;
    Launch launch;
    std::string target;
    std::string output;
    std::string errors;
  };
  const Case cases[] = {
      {"encode",
       {.args = {"-o", "ro.inc", "text"}},
       "ro.inc",
       "",
       "offsetdb: ro.inc: Permission denied\n"},
      {"decode",
       {.input = hello_listing, .args = {"-d", "-o", "ro.inc"}},
       "ro.inc",
       "",
       "offsetdb: ro.inc: Permission denied\n"},
      {"a file of two names",
       {.args = {"-o", "second.inc", "text"}},
       "second.inc",
       "",
       "offsetdb: second.inc: Permission denied\n"},
      {"the dialogue's save",
       {.input = "Hello@y\n\n"},
       "Wenlowe.txt",
       screen(6, hello_codes, "\nData not saved to 'Wenlowe.txt': Permission denied."),
       ""},
  };
  for (Case c : cases) {
    SCOPED_TRACE(c.what);
    const TempDir dir;
    write_file(dir.file("text"), "Hello");
    write_file(dir.file(c.target), previous);
    if (c.target == "second.inc") {
      ASSERT_EQ(link(dir.file("second.inc").c_str(), dir.file("first.inc").c_str()), 0);
    }
    ASSERT_EQ(chmod(dir.file(c.target).c_str(), 0444), 0);
    ASSERT_EQ(chown(dir.file(c.target).c_str(), owner, owner), 0);
    ASSERT_EQ(chown(dir.path().c_str(), owner, owner), 0);  // the folder is no obstacle
    const std::vector<std::string> names = names_in(dir);
    c.launch.user = user;
    const Outcome run = run_program(dir, c.launch);
    EXPECT_EQ(run.output, c.output);
    EXPECT_EQ(run.errors, c.errors);
    expect_status(run, c.errors.empty() ? 0 : 1);
    EXPECT_EQ(read_file(dir.file(c.target)), previous);
    EXPECT_EQ(mode_of(dir.file(c.target)), 0444U);
    EXPECT_EQ(names_in(dir), names);
    if (root) {
      c.launch.user.reset();
      const Outcome as_root = run_program(dir, c.launch);
      EXPECT_EQ(as_root.errors, "");
      EXPECT_TRUE(read_file(dir.file(c.target)) != previous);
      EXPECT_EQ(mode_of(dir.file(c.target)), 0444U);
    }
  }
}

}  // namespace
}  // namespace offsetdb::testing
