// Output files written by the built program as a careful user and an attacker would try them:
// what others could see of a file while it is written, the protection a replaced file keeps,
// targets that no rename can replace, failures to make the temporary file, and interrupts. After
// each: the target byte for byte, and no temporary file left behind.
#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <sstream>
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

// What a target holds before each run. Finding exactly these eight bytes afterwards shows that a
// failed run changed nothing.
const std::string previous = "precious";
constexpr unsigned nobody = 65534;

// The line ends are dropped, a last line without one still counts, and an empty text gives an
// empty list, on which the searches below find nothing.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    lines.push_back(line);
  }
  return lines;
}

bool contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// The system calls of a run of the program that touch its output, one a line.
std::optional<std::string> trace_of(const TempDir& dir, const std::vector<std::string>& args,
                                    const std::vector<std::string>& wrapper = {}) {
  // LeakSanitizer, in a build that has it, cannot work under a tracer.
  std::vector<std::string> command = {"env", "ASAN_OPTIONS=detect_leaks=0"};
  // The wrapper stands before strace, so what it sets for its process is passed on to strace and
  // from there to the program.
  command.insert(command.end(), wrapper.begin(), wrapper.end());
  // With -f the calls of child processes are traced too, and -o keeps the trace out of the output
  // that is shown when the run fails.
  for (const std::string& word :
       {"strace"s, "-f"s, "-qq"s, "-e"s, "trace=openat,write,fchmod,fsetxattr,fremovexattr,rename"s,
        "-o"s, dir.file("trace"), std::string(program_path())}) {
    command.push_back(word);
  }
  command.insert(command.end(), args.begin(), args.end());
  const ToolRun run = run_tool(dir, command);
  EXPECT_EQ(run.exit_status, 0) << run.output;
  std::optional<std::string> trace = read_file(dir.file("trace"));
  // The trace lies in the directory under test, so it is removed before a caller compares the
  // names there.
  unlink(dir.file("trace").c_str());
  return trace;
}

// The temporary file's creation in a trace: its name and descriptor.
struct Creation {
  std::size_t line = 0;
  std::string call;
  std::string name;
  std::string fd;
};

// Looks for the first call that names a temporary file and has O_EXCL. The name is 16 characters,
// the ten of ".offsetdb-" and six more, and the descriptor is what follows the last "= ". A call
// ending in `.offsetdb-ffffff", O_WRONLY|O_CREAT|O_EXCL, 0600) = 4` gives the name
// .offsetdb-ffffff and the descriptor "4".
std::optional<Creation> temporary_creation(const std::vector<std::string>& trace) {
  for (std::size_t i = 0; i < trace.size(); ++i) {
    const std::string& call = trace[i];
    const std::size_t name = call.find("/.offsetdb-");
    if (name != std::string::npos && contains(call, "O_EXCL")) {
      return Creation{i, call, call.substr(name + 1, 16), call.substr(call.rfind("= ") + 2)};
    }
  }
  return std::nullopt;
}

TEST(replacement_test, temporary_file_is_private_until_its_bytes_are_complete) {
  if (!available(find_on_path("strace").has_value(), "strace")) {
    return;
  }
  // The umask can be read through this call only by setting it, so it is put back at once.
  const mode_t umask_now = umask(022);
  umask(umask_now);
  struct Case {
    std::string what;
    // Without a value the target does not exist before the run.
    std::optional<mode_t> existing_mode;
    mode_t final_mode;
    std::string default_list;  // of the directory, which is then rwxr-xr-x
  };
  // The default list opens a new file to others: that too only once its bytes are complete.
  const bool lists = find_on_path("setfacl").has_value();
  // With a umask of 022 the new file ends as 0666 & ~022 = 0644. Under a default list the umask
  // does not count: 0666 is cut by the directory's own rwx, r-x and r-x, which gives 0644 whatever
  // the umask.
  for (const Case& c :
       {Case{"a private file", 0600, 0600, ""},
        Case{"a new file", std::nullopt, 0666 & ~umask_now, ""},
        Case{"a new file under a default list", std::nullopt, 0644, "u:nobody:r"}}) {
    SCOPED_TRACE(c.what);
    const TempDir dir;
    if (!c.default_list.empty()) {
      if (!available(lists, "setfacl")) {
        continue;
      }
      // setfacl fills the default entries it is not given from the directory's mode, so the 0644
      // expected above rests on this 0755.
      ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
      ASSERT_EQ(run_tool(dir, {"setfacl", "-d", "-m", c.default_list, dir.path()}).exit_status, 0);
    }
    const std::string text = random_bytes(100'000, 3);
    write_file(dir.file("text"), text);
    if (c.existing_mode) {
      write_file(dir.file("secret.inc"), previous);
      ASSERT_EQ(chmod(dir.file("secret.inc").c_str(), *c.existing_mode), 0);
    }
    const auto trace =
        lines_of(trace_of(dir, {"-o", dir.file("secret.inc"), dir.file("text")}).value_or(""));
    const std::optional<Creation> created = temporary_creation(trace);
    ASSERT_TRUE(created) << "no temporary file created";
    // The mode in the creating call itself must be 0600. A wider one narrowed later would leave a
    // moment in which others could open the file.
    EXPECT_TRUE(created->call.ends_with(", 0600) = " + created->fd)) << created->call;
    // Its final mode and list come after the last write, before it takes the target's name.
    std::size_t last_write = 0;
    // Zero stands for a call not seen. The chain of comparisons below then fails, so a missing
    // write, chmod or rename is caught as well as one in the wrong order.
    std::size_t first_protection = 0;
    std::size_t chmod_line = 0;
    std::size_t rename_line = 0;
    char mode[8];
    // Written as strace prints a mode, with a leading zero: 0600 becomes the text "0600".
    std::snprintf(mode, sizeof mode, "0%o", c.final_mode);
    for (std::size_t i = created->line; i < trace.size(); ++i) {
      // The comma after the descriptor keeps 4 from matching a call on 41. The search starts at
      // the creation, because the same number may have served another file before it.
      if (contains(trace[i], "write(" + created->fd + ",")) {
        last_write = i;
      } else if ((contains(trace[i], "fsetxattr(" + created->fd + ",") ||
                  contains(trace[i], "fchmod(" + created->fd + ",")) &&
                 first_protection == 0) {
        first_protection = i;
      }
      if (contains(trace[i], "fchmod(" + created->fd + ", " + mode + ")")) {
        chmod_line = i;
      } else if (contains(trace[i], "rename(") && contains(trace[i], created->name)) {
        rename_line = i;
      }
    }
    EXPECT_LT(created->line, last_write);
    EXPECT_LT(last_write, first_protection);
    // Equality is allowed here because the fchmod may itself be the first call that changes the
    // protection, as when no access list is touched.
    EXPECT_LE(first_protection, chmod_line);
    EXPECT_LT(chmod_line, rename_line);
    EXPECT_EQ(mode_of(dir.file("secret.inc")), c.final_mode);
    EXPECT_TRUE(read_file(dir.file("secret.inc")) == listing_of(text));
    EXPECT_EQ(names_in(dir), (std::vector<std::string>{"secret.inc", "text"}));
  }
}

// With every name it tries taken by somebody else, the run fails and removes none of them.
TEST(replacement_test, names_taken_by_others_stay_theirs) {
  const TempDir dir;
  write_file(dir.file("text"), "Hello");
  write_file(dir.file("out.inc"), previous);
  // 'q' is digit 113 % 36 of the names' alphabet: the one name every attempt makes.
  write_file(dir.file(".offsetdb-ffffff"), "theirs");
  // 113 % 36 is 5, and counted from a as 0 that is f, hence the six f's in the name taken above.
  // Both variables are set in the test's own environment and taken out again right after the run,
  // so that no later program gets them.
  setenv("LD_PRELOAD", FIXED_RANDOM, 1);
  setenv("ASAN_OPTIONS", "verify_asan_link_order=0", 1);  // for a sanitized build
  const Outcome run = run_program(dir, {.args = {"-o", "out.inc", "text"}});
  unsetenv("LD_PRELOAD");
  unsetenv("ASAN_OPTIONS");
  expect_status(run, 1);
  // The message names the target the user asked for, not the temporary file on which the creation
  // failed.
  EXPECT_EQ(run.errors, "offsetdb: out.inc: File exists\n");
  EXPECT_EQ(read_file(dir.file("out.inc")), previous);
  EXPECT_EQ(read_file(dir.file(".offsetdb-ffffff")), "theirs");
  EXPECT_EQ(names_in(dir), (std::vector<std::string>{".offsetdb-ffffff", "out.inc", "text"}));
}

TEST(replacement_test, temporary_names_come_from_the_random_source) {
  if (!available(find_on_path("strace") && find_on_path("setarch"), "strace and setarch")) {
    return;
  }
  const TempDir dir;
  write_file(dir.file("text"), "Hello");
  std::vector<std::string> names;
  // Both runs have the same directory and arguments, and setarch -R fixes the address layout. A
  // name made from addresses would therefore come out the same twice.
  for (int run = 0; run < 2; ++run) {
    const auto trace =
        lines_of(trace_of(dir, {"-o", dir.file("out.inc"), dir.file("text")}, {"setarch", "-R"})
                     .value_or(""));
    const std::optional<Creation> created = temporary_creation(trace);
    ASSERT_TRUE(created);
    names.push_back(created->name);
  }
  EXPECT_NE(names[0], names[1]) << "the same name with address randomisation off";
}

std::string access_list_of(const TempDir& dir, const std::string& path) {
  // -c leaves out the header with the file's name and owner, and -p keeps getfacl from remarking
  // on the leading slash, so the output can be compared as it is.
  const ToolRun run = run_tool(dir, {"getfacl", "-c", "-p", path});
  EXPECT_EQ(run.exit_status, 0) << run.output;
  return run.output;
}

TEST(replacement_test, replaced_file_keeps_its_access_list_and_no_wider_one) {
  if (!available(find_on_path("setfacl") && find_on_path("getfacl"), "setfacl and getfacl")) {
    return;
  }
  struct Case {
    std::string what;
    std::vector<std::string> on_target;
    std::vector<std::string> on_directory;
  };
  // In the first case the target has an entry that a new file would lack. In the second -b leaves
  // the target no extra entries, while a file created beside it inherits one for nobody, which
  // must be gone before it takes the target's place.
  const Case cases[] = {
      {"a user more may read it", {"-m", "user:nobody:r"}, {}},
      {"the directory's default would grant more", {"-b"}, {"-d", "-m", "user:nobody:rw"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const TempDir dir;
    write_file(dir.file("text"), "Hello");
    write_file(dir.file("out.inc"), previous);
    ASSERT_EQ(chmod(dir.file("out.inc").c_str(), 0600), 0);
    std::vector<std::string> set_target = {"setfacl"};
    set_target.insert(set_target.end(), c.on_target.begin(), c.on_target.end());
    set_target.push_back(dir.file("out.inc"));
    ASSERT_EQ(run_tool(dir, set_target).exit_status, 0);
    if (!c.on_directory.empty()) {
      std::vector<std::string> set_directory = {"setfacl"};
      set_directory.insert(set_directory.end(), c.on_directory.begin(), c.on_directory.end());
      set_directory.push_back(dir.path());
      ASSERT_EQ(run_tool(dir, set_directory).exit_status, 0);
    }
    const std::string before = access_list_of(dir, dir.file("out.inc"));
    // The mode is read back rather than taken as 0600: with an extra entry the group bits show the
    // list's mask, so user:nobody:r turns 0600 into 0640.
    const mode_t mode = mode_of(dir.file("out.inc"));
    expect_status(run_program(dir, {.args = {"-o", "out.inc", "text"}}), 0);
    EXPECT_EQ(read_file(dir.file("out.inc")), hello_listing);
    EXPECT_EQ(access_list_of(dir, dir.file("out.inc")), before);
    EXPECT_EQ(mode_of(dir.file("out.inc")), mode);
    EXPECT_EQ(names_in(dir), (std::vector<std::string>{"out.inc", "text"}));
  }
}

// Inputs that fail part way or at once, against which a target must stay as it was.
struct BadInput {
  std::string what;
  std::vector<std::string> args;  // the target's name is put after -o
  std::string message;
};

const BadInput bad_inputs[] = {
    {"unreadable", {"."}, "offsetdb: .: Is a directory\n"},
    {"a listing with a fault after two codes",
     {"-d", "bad.inc"},
     "offsetdb: bad.inc:2:1: expected DB\n"},
};

void write_inputs(const TempDir& dir) {
  write_file(dir.file("text"), "Hello");
  write_file(dir.file("bad.inc"), "V DB 1,2\nV DB x\n");
}

Outcome run_with_output(const TempDir& dir, const std::vector<std::string>& args,
                        const std::string& target, std::optional<unsigned> user = {}) {
  // Without a user the program runs as the one running the tests.
  std::vector<std::string> all = {"-o", target};
  all.insert(all.end(), args.begin(), args.end());
  return run_program(dir, {.args = all, .user = user});
}

TEST(replacement_test, target_no_rename_can_replace_changes_only_when_the_bytes_are_complete) {
  struct Case {
    std::string what;
    std::string target;   // the name given to -o
    std::string written;  // the file whose content changes
    void (*prepare)(const TempDir&);
    std::optional<unsigned> user;
    bool same_inode;  // written in place rather than replaced beside itself
  };
  const bool root = geteuid() == 0;
  // The link must go on pointing to real.inc, which is itself replaced. A file of two names is
  // written in place, since a rename would part them and leave one with the old bytes. In the
  // locked directory no temporary file can be made, so there too the target is written in place.
  const Case cases[] = {
      {"a symbolic link",
       "link.inc",
       "real.inc",
       [](const TempDir& dir) {
         write_file(dir.file("real.inc"), previous);
         ASSERT_EQ(symlink("real.inc", dir.file("link.inc").c_str()), 0);
       },
       {},
       false},
      {"a file of two names",
       "second.inc",
       "real.inc",
       [](const TempDir& dir) {
         write_file(dir.file("real.inc"), previous);
         ASSERT_EQ(link(dir.file("real.inc").c_str(), dir.file("second.inc").c_str()), 0);
       },
       {},
       true},
      {"a directory that refuses new files", "locked/out.inc", "locked/out.inc",
       [](const TempDir& dir) {
         ASSERT_EQ(mkdir(dir.file("locked").c_str(), 0755), 0);
         write_file(dir.file("locked/out.inc"), previous);
         if (geteuid() == 0) {  // root may write anywhere: the run is nobody's
           ASSERT_EQ(chown(dir.file("locked/out.inc").c_str(), nobody, nobody), 0);
         }
         // This comes last, as nothing can be created in the directory afterwards by a user other
         // than root.
         ASSERT_EQ(chmod(dir.file("locked").c_str(), 0555), 0);
       },
       root ? std::optional(nobody) : std::nullopt, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const TempDir dir;
    write_inputs(dir);
    c.prepare(dir);
    // Taken after prepare, so that the names include the link or second name it made and the inode
    // is that of the old file.
    const std::vector<std::string> names = names_in(dir);
    const ino_t inode = inode_of(dir.file(c.written));
    // The failing inputs come before the good one, because they are checked against the previous
    // content, which the good run replaces.
    for (const BadInput& input : bad_inputs) {
      SCOPED_TRACE(input.what);
      const Outcome run = run_with_output(dir, input.args, c.target, c.user);
      expect_status(run, 1);
      EXPECT_EQ(run.errors, input.message);
      EXPECT_EQ(read_file(dir.file(c.written)), previous);
      EXPECT_EQ(names_in(dir), names);
    }
    expect_status(run_with_output(dir, {"text"}, c.target, c.user), 0);
    EXPECT_EQ(read_file(dir.file(c.written)), hello_listing);
    EXPECT_EQ(read_file(dir.file(c.target)), hello_listing);
    // The old file still holds its inode while the temporary one is made, so a replaced file has
    // another number and an equal one means writing in place.
    EXPECT_EQ(inode_of(dir.file(c.written)) == inode, c.same_inode);
    EXPECT_EQ(names_in(dir), names);
    struct stat info {};
    // lstat looks at the link itself, where stat would follow it and miss that a plain file had
    // taken its place.
    ASSERT_EQ(lstat(dir.file(c.target).c_str(), &info), 0);
    EXPECT_EQ(S_ISLNK(info.st_mode), c.target == "link.inc");
    // The result is not checked, since one case alone has this directory.
    chmod(dir.file("locked").c_str(), 0755);  // for the removal
  }
}

TEST(replacement_test, file_of_another_owner_changes_only_when_the_bytes_are_complete) {
  if (!available(geteuid() == 0, "root, to give a file to another owner")) {
    return;
  }
  const TempDir dir;
  write_inputs(dir);
  write_file(dir.file("theirs.inc"), previous);
  ASSERT_EQ(chown(dir.file("theirs.inc").c_str(), 12345, 12345), 0);
  // The same inode after the good run shows that the bytes went into the old file, which is how it
  // keeps its owner.
  const ino_t inode = inode_of(dir.file("theirs.inc"));
  for (const BadInput& input : bad_inputs) {
    SCOPED_TRACE(input.what);
    const Outcome run = run_with_output(dir, input.args, "theirs.inc");
    expect_status(run, 1);
    EXPECT_EQ(run.errors, input.message);
    EXPECT_EQ(read_file(dir.file("theirs.inc")), previous);
  }
  expect_status(run_with_output(dir, {"text"}, "theirs.inc"), 0);
  EXPECT_EQ(read_file(dir.file("theirs.inc")), hello_listing);
  struct stat info {};
  ASSERT_EQ(stat(dir.file("theirs.inc").c_str(), &info), 0);
  EXPECT_EQ(info.st_uid, 12345U);
  EXPECT_EQ(info.st_ino, inode);
  EXPECT_EQ(names_in(dir), (std::vector<std::string>{"bad.inc", "text", "theirs.inc"}));
}

TEST(replacement_test, no_free_inode_for_the_temporary_file_leaves_the_target_alone) {
  if (!available(geteuid() == 0, "root, to mount a small tmpfs")) {
    return;
  }
  const TempDir dir;
  write_inputs(dir);
  const SmallFileSystem full(dir.file("full"), "size=64k,nr_inodes=4");
  ASSERT_TRUE(full.mounted());
  // The target needs an inode of its own, so it is made before the loop uses up the rest.
  write_file(dir.file("full/out.inc"), previous);
  // Empty files take inodes until creation fails. Any error other than ENOSPC stops the test, as
  // the runs below would then not meet a full file system.
  for (int i = 0;; ++i) {
    const int fd =
        open(dir.file("full/f" + std::to_string(i)).c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
    if (fd < 0) {
      ASSERT_EQ(errno, ENOSPC);
      break;
    }
    close(fd);
  }
  // All three inputs give the same message, the bad ones too: the lack of an inode is reported
  // before any fault in the input. Unlike in a locked directory, the program does not turn to
  // writing in place.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"text"}, bad_inputs[0].args, bad_inputs[1].args}) {
    SCOPED_TRACE(::testing::PrintToString(args));
    const Outcome run = run_with_output(dir, args, "full/out.inc");
    expect_status(run, 1);
    EXPECT_EQ(run.errors, "offsetdb: full/out.inc: No space left on device\n");
    EXPECT_EQ(read_file(dir.file("full/out.inc")), previous);
  }
}

TEST(replacement_test, temporary_name_too_long_for_the_system_leaves_the_target_alone) {
  // Sixteen levels of 254 characters: the target's name fits the system's limit of 4096 bytes,
  // the temporary file's beside it does not.
  const TempDir dir;
  write_inputs(dir);
  const std::string level(254, 'd');
  std::string target;
  // levels[0] is the test directory and levels[i] the directory i levels down. Working from
  // descriptors keeps each name short, where a full path would pass the limit.
  std::vector<int> levels = {open(dir.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
  for (int i = 0; i < 16; ++i) {
    ASSERT_EQ(mkdirat(levels.back(), level.c_str(), 0755), 0);
    levels.push_back(openat(levels.back(), level.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    ASSERT_GE(levels.back(), 0);
    target += level + "/";
  }
  // Sixteen times 255 bytes, slashes included, and this x make 4081, which fits in 4096 with the
  // closing null. A temporary name of 16 characters in place of x makes 4096, and the null is one
  // too many.
  target += "x";
  const int file = openat(levels.back(), "x", O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
  ASSERT_EQ(write(file, previous.data(), previous.size()), static_cast<ssize_t>(previous.size()));
  close(file);

  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"text"}, bad_inputs[1].args}) {
    const Outcome run = run_with_output(dir, args, target);
    expect_status(run, 1);
    EXPECT_EQ(run.errors, "offsetdb: " + target + ": File name too long\n");
    // Zeroed and longer than the content, so the eight bytes read are followed by a null that ends
    // the string.
    char kept[64] = {};
    // Opened anew by name after each run, so that a file put in place of x would be the one read.
    const int reread = openat(levels.back(), "x", O_RDONLY | O_CLOEXEC);
    EXPECT_EQ(read(reread, kept, sizeof kept), static_cast<ssize_t>(previous.size()));
    close(reread);
    EXPECT_EQ(std::string(kept), previous);
  }
  // Too deep for a removal by path: each level is removed from the one above.
  ASSERT_EQ(unlinkat(levels.back(), "x", 0), 0);
  // Goes from the deepest level up to the first, since a directory must be empty to be removed. It
  // leaves the test directory in a state its own removal can deal with.
  for (std::size_t i = levels.size() - 1; i > 0; --i) {
    close(levels[i]);
    ASSERT_EQ(unlinkat(levels[i - 1], level.c_str(), AT_REMOVEDIR), 0);
  }
  close(levels[0]);
}

TEST(replacement_test, output_appended_to_the_input_is_refused) {
  struct Case {
    std::string what;
    Launch launch;
    std::string file;
    std::string content;
    std::string message;
  };
  const std::string listing = hello_listing;
  const Case cases[] = {
      {"encode",
       {.args = {"in.txt"}},
       "in.txt",
       "Hello",
       "offsetdb: in.txt: input file is output file\n"},
      {"decode",
       {.args = {"-d", "in.inc"}},
       "in.inc",
       listing,
       "offsetdb: in.inc: input file is output file\n"},
      {"from standard input",
       {.args = {"-"}, .input_file = "in.txt"},
       "in.txt",
       "Hello",
       "offsetdb: standard input: input file is output file\n"},
  };
  // Each case is copied because its launch is completed below with paths that are known once the
  // directory exists.
  for (Case c : cases) {
    SCOPED_TRACE(c.what);
    const TempDir dir;
    write_file(dir.file(c.file), c.content);
    if (c.launch.input_file) {
      c.launch.input_file = dir.file(*c.launch.input_file);
    }
    c.launch.output_file = dir.file(c.file);
    // Appending matters here: the shared file keeps its content when it is opened, so the check at
    // the end can tell whether the program added anything before it refused.
    c.launch.append_output = true;
    const Outcome run = run_program(dir, c.launch);
    expect_status(run, 1);
    EXPECT_EQ(run.errors, c.message);
    EXPECT_EQ(read_file(dir.file(c.file)), c.content);
  }
}

// Starts the program in dir with its standard input from input and its errors into a file.
pid_t start_program(const TempDir& dir, const std::vector<std::string>& args, int input) {
  // Returns as soon as the program is started, so that the caller can watch its temporary file and
  // interrupt it. The caller must wait for the child.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, input, STDIN_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, dir.file("errors").c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults;
  sigemptyset(&defaults);
  // A signal ignored by the test, as SIGPIPE is below, would stay ignored in the program, so all
  // are put back to their default action.
  for (int signal_number = 1; signal_number < NSIG; ++signal_number) {
    sigaddset(&defaults, signal_number);
  }
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
  // The target is given by its full path, because the child is started in the test's own working
  // directory and not in dir.
  std::vector<std::string> words = {"offsetdb", "-o", dir.file("out.inc")};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  argv.reserve(words.size() + 1);
  for (std::string& word : words) {
    argv.push_back(word.data());
  }
  argv.push_back(nullptr);
  pid_t child = -1;
  EXPECT_EQ(posix_spawn(&child, program_path(), &actions, &attributes, argv.data(), environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  return child;
}

// Waits until the program's temporary file in dir holds some bytes.
bool temporary_file_grows(const TempDir& dir) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < deadline) {
    for (const std::string& name : names_in(dir)) {
      struct stat info {};
      // The file may go between the listing and stat, so a failed stat is just passed over. Size
      // zero does not count: the interrupt is meant to come when there are bytes to clean up.
      if (name.starts_with(".offsetdb-") && stat(dir.file(name).c_str(), &info) == 0 &&
          info.st_size > 0) {
        return true;
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return false;
}

// Every signal that ends a program by default and can come from outside it, but the two the
// program ignores (SIGPIPE, SIGXFSZ) and SIGKILL; SIGXCPU by a real limit on processor time.
TEST(replacement_test, interrupt_removes_the_temporary_file_and_ends_the_run_by_itself) {
  signal(SIGPIPE, SIG_IGN);  // the feeder's write fails once the program has gone
  const rlimit no_core{0, 0};
  ASSERT_EQ(setrlimit(RLIMIT_CORE, &no_core), 0);  // SIGQUIT's and SIGXCPU's would be left
  // Twelve signals, each while encoding and while decoding except SIGXCPU, make 23 runs.
  for (const int interrupt : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGALRM, SIGUSR1, SIGUSR2, SIGXCPU,
                              SIGVTALRM, SIGPROF, SIGPOLL, SIGPWR}) {
    for (const bool decode : {false, true}) {
      if (interrupt == SIGXCPU && decode) {
        continue;  // a second of processor time is enough for one
      }
      SCOPED_TRACE(std::string(strsignal(interrupt)) + (decode ? ", decoding" : ", encoding"));
      const TempDir dir;
      write_file(dir.file("out.inc"), previous);
      int ends[2];
      ASSERT_EQ(pipe2(ends, O_CLOEXEC), 0);
      // Neither input comes to an end by itself: /dev/zero gives bytes without limit, and the
      // feeder goes on adding values to one DB line. The signal is thus what ends the run.
      const pid_t child = start_program(
          dir, decode ? std::vector<std::string>{"-d"} : std::vector<std::string>{"/dev/zero"},
          ends[0]);
      // With the test's copy closed, the program holds the last reading end. Once it is gone the
      // feeder's write fails; otherwise the feeder would block on a full pipe and the join would
      // not return.
      close(ends[0]);
      std::thread feeder([writer = ends[1], decode] {
        const std::string head = "V DB 0";
        const std::string more(65536, ',');
        std::string values;
        // 65536 / 2 = 32768 turns of ",0" make a block of 65536 bytes. After the head it can be
        // repeated at will and the listing stays well formed.
        for (std::size_t i = 0; i < more.size() / 2; ++i) {
          values += ",0";
        }
        if (decode && write(writer, head.data(), head.size()) > 0) {
          while (write(writer, values.data(), values.size()) > 0) {
          }
        }
        close(writer);
      });
      // Kept for a check further down, because the child must be ended and the feeder joined
      // whether or not the file grew.
      const bool grew = temporary_file_grows(dir);
      if (interrupt == SIGXCPU) {
        // Passing the soft limit of one second sends SIGXCPU. The hard limit stays infinite, since
        // reaching that one would bring SIGKILL, which no program can handle.
        const rlimit one_second{1, RLIM_INFINITY};
        EXPECT_EQ(prlimit(child, RLIMIT_CPU, &one_second, nullptr), 0);
      } else {
        kill(child, interrupt);
      }
      int status = 0;
      ASSERT_EQ(waitpid(child, &status, 0), child);
      feeder.join();
      EXPECT_TRUE(grew);
      // The program has to clean up and still die of the signal itself, so that its parent sees an
      // interrupt. An ordinary exit, whatever its code, fails here.
      EXPECT_TRUE(WIFSIGNALED(status));
      EXPECT_EQ(WTERMSIG(status), interrupt);
      EXPECT_EQ(read_file(dir.file("out.inc")), previous);
      EXPECT_EQ(read_file(dir.file("errors")), ""s);
      // The errors file is the one start_program made, so the target is the program's only trace.
      EXPECT_EQ(names_in(dir), (std::vector<std::string>{"errors", "out.inc"}));
    }
  }
}

}  // namespace
}  // namespace offsetdb::testing
