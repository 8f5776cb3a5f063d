// The built program on a pseudo-terminal, typed at as a person would: each prompt is on the
// screen before the program waits, it waits where a person answers, and ends by itself where
// there is nothing left to wait for.
#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <string>
#include <string_view>
#include <sys/wait.h>
#include <vector>

#include <gtest/gtest.h>

#include "session.hpp"
#include "test_support.hpp"

namespace offsetdb::testing {
namespace {

using std::chrono::milliseconds;

// The terminal turns each line break the program writes into a carriage return and a line feed.
std::string as_shown(std::string_view text) {
  std::string shown;
  for (const char c : text) {
    if (c == '\n') {
      shown += '\r';
    }
    shown += c;
  }
  return shown;
}

class Terminal {
 public:
  explicit Terminal(const TempDir& dir) {
    child_ = forkpty(&master_, nullptr, nullptr, nullptr);
    if (child_ == 0) {
      signal(SIGPIPE, SIG_DFL);
      if (chdir(dir.path().c_str()) == 0) {
        execl(program_path(), "offsetdb", static_cast<char*>(nullptr));
      }
      _exit(127);
    }
  }
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;
  ~Terminal() {
    if (child_ > 0 && !ended_) {
      kill(child_, SIGKILL);
      waitpid(child_, nullptr, 0);
    }
    if (master_ >= 0) {
      close(master_);
    }
  }

  [[nodiscard]] bool started() const { return child_ > 0 && master_ >= 0; }

  /// Sends keys as typed; Enter is "\r".
  void type(std::string_view keys) {  // NOLINT(readability-make-member-function-const): it types
    ASSERT_EQ(write(master_, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
  }

  /// Everything shown so far, once the screen has shown size bytes or 5 s have passed.
  const std::string& screen_once(std::size_t size) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (screen_.size() < size && std::chrono::steady_clock::now() < deadline) {
      read_for(milliseconds(50));
    }
    return screen_;
  }

  /// True when, for a while, the program shows nothing more and has not ended: it is waiting.
  bool waiting() {
    const std::size_t before = screen_.size();
    read_for(milliseconds(300));
    return screen_.size() == before && !has_ended();
  }

  /// The exit status once the program has ended by itself within 5 s, or -1.
  int exit_status() {
    wait_for_end();
    return ended_ && WIFEXITED(status_) ? WEXITSTATUS(status_) : -1;
  }

  /// The signal that ended the program within 5 s, or 0.
  int ending_signal() {
    wait_for_end();
    return ended_ && WIFSIGNALED(status_) ? WTERMSIG(status_) : 0;
  }

 private:
  void wait_for_end() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!has_ended() && std::chrono::steady_clock::now() < deadline) {
      read_for(milliseconds(50));
    }
    read_for(milliseconds(0));  // what the program wrote last
  }

  void read_for(milliseconds wait) {
    pollfd watched{master_, POLLIN, 0};
    while (poll(&watched, 1, static_cast<int>(wait.count())) > 0) {
      char chunk[4096];
      const ssize_t got = read(master_, chunk, sizeof chunk);
      if (got <= 0) {
        return;  // EIO once the program has ended and closed the terminal
      }
      screen_.append(chunk, static_cast<std::size_t>(got));
      wait = milliseconds(0);
    }
  }

  bool has_ended() {
    if (!ended_ && waitpid(child_, &status_, WNOHANG) == child_) {
      ended_ = true;
    }
    return ended_;
  }

  int master_ = -1;
  pid_t child_ = -1;
  int status_ = 0;
  bool ended_ = false;
  std::string screen_;
};

const std::string banner_shown = as_shown(banner);
const std::string question_shown = as_shown(question);

// A session started, with the banner and prompt on the screen.
class terminal_test : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(terminal.started());
    ASSERT_EQ(terminal.screen_once(banner_shown.size()), banner_shown);
  }

  const TempDir dir;
  Terminal terminal{dir};
};

TEST_F(terminal_test, waits_at_the_prompt_the_question_and_the_last_pause) {
  std::string expected = banner_shown;
  EXPECT_TRUE(terminal.waiting());

  terminal.type("Hello@\r");
  expected += as_shown("Hello@\n") + as_shown("You typed 6 characters\n\n72, 100, 106, 105, 107") +
              question_shown;
  EXPECT_EQ(terminal.screen_once(expected.size()), expected);
  EXPECT_TRUE(terminal.waiting());

  terminal.type("y\r");
  expected += as_shown("y\n") + as_shown(confirmation);
  EXPECT_EQ(terminal.screen_once(expected.size()), expected);
  EXPECT_TRUE(terminal.waiting());
  EXPECT_EQ(read_file(dir.file("Wenlowe.txt")), hello_listing);

  terminal.type("\r");
  EXPECT_EQ(terminal.exit_status(), 0);
  EXPECT_EQ(terminal.screen_once(0), expected + "\r\n");
}

TEST_F(terminal_test, text_over_several_lines_waits_for_the_at) {
  terminal.type("Hi\r");
  std::string expected = banner_shown + as_shown("Hi\n");
  EXPECT_EQ(terminal.screen_once(expected.size()), expected);
  EXPECT_TRUE(terminal.waiting());

  terminal.type("there@\r");
  expected += as_shown("there@\n") +
              as_shown("You typed 9 characters\n\n72, 104, 8, 113, 100, 96, 108, 94") +
              question_shown;
  EXPECT_EQ(terminal.screen_once(expected.size()), expected);
  EXPECT_TRUE(terminal.waiting());

  terminal.type("n\r");
  expected += as_shown("n\n");
  EXPECT_EQ(terminal.screen_once(expected.size()), expected);
  EXPECT_TRUE(terminal.waiting());
  terminal.type("\r");
  EXPECT_EQ(terminal.exit_status(), 0);
  EXPECT_EQ(read_file(dir.file("Wenlowe.txt")), std::nullopt);
}

TEST_F(terminal_test, ends_by_itself_after_yes) {
  terminal.type("abc@\r");
  const std::string asked = banner_shown + as_shown("abc@\n") +
                            as_shown("You typed 4 characters\n\n97, 97, 97") + question_shown;
  EXPECT_EQ(terminal.screen_once(asked.size()), asked);
  terminal.type("yes\r");
  EXPECT_EQ(terminal.exit_status(), 0);
  EXPECT_EQ(terminal.screen_once(0), asked + as_shown("yes\n") + as_shown(confirmation));
}

// Ctrl-C at the question: the program ends as interrupted programs do, by the signal, which a
// shell reports as 130, and saves nothing.
TEST_F(terminal_test, ctrl_c_at_the_question_ends_it_by_the_signal) {
  terminal.type("Hello@\r");
  const std::string asked = banner_shown + as_shown("Hello@\n") +
                            as_shown("You typed 6 characters\n\n72, 100, 106, 105, 107") +
                            question_shown;
  EXPECT_EQ(terminal.screen_once(asked.size()), asked);
  EXPECT_TRUE(terminal.waiting());
  terminal.type("\x03");
  EXPECT_EQ(terminal.ending_signal(), SIGINT);
  EXPECT_EQ(names_in(dir), std::vector<std::string>{});
}

TEST(terminal_end_test, ends_by_itself_at_end_of_input_and_after_an_over_long_text) {
  struct Case {
    const char* what;
    std::string keys;
    std::string shown;
  };
  const std::string long_line(2000, 'a');
  std::string codes;
  for (int i = 0; i < 1999; ++i) {
    codes += std::to_string(static_cast<signed char>(static_cast<unsigned char>('a' - i)));
    codes += i < 1998 ? ", " : "";
  }
  const Case cases[] = {
      {"end of input at the prompt", "\x04",
       as_shown("You typed 0 characters\n\n") + question_shown},
      {"end of input after some text", "Hello\r\x04",
       as_shown("Hello\n") + as_shown("You typed 6 characters\n\n72, 100, 106, 105, 107, 5") +
           question_shown},
      {"over-long text", long_line + "\r",
       as_shown(long_line + "\n") + as_shown("You typed 1999 characters\n\n" + codes) +
           question_shown},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const TempDir dir;
    Terminal terminal(dir);
    ASSERT_TRUE(terminal.started());
    terminal.screen_once(banner_shown.size());
    terminal.type(c.keys);
    EXPECT_EQ(terminal.exit_status(), 0);
    EXPECT_EQ(terminal.screen_once(0), banner_shown + c.shown);
  }
}

}  // namespace
}  // namespace offsetdb::testing
