// The console layer: prompts shown before a read, failed writes, and reads that outlast
// interruptions and non-blocking descriptors.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "common/console.hpp"
#include "common/decimal.hpp"
#include "memory_console.hpp"
#include "test_support.hpp"

namespace offsetdb {
namespace {

using testing::MemoryConsole;
using testing::MemoryFile;

TEST(common_test, output_is_flushed_before_the_input_is_read) {
  MemoryConsole console("xy");
  auto& [keyboard, screen, output, input] = console;

  output.write("prompt: ");
  EXPECT_EQ(screen.content(), "");
  EXPECT_EQ(input.get(), 'x');
  EXPECT_EQ(screen.content(), "prompt: ");
}

TEST(common_test, input_that_left_good_stays_so) {
  MemoryConsole console("");
  auto& [keyboard, screen, output, input] = console;

  EXPECT_EQ(input.get(), -1);
  EXPECT_EQ(input.state(), InputState::ended);
  // pwrite leaves the file position alone, so a fresh read would find 'l' here; the -1 below shows
  // that the end is remembered and nothing is read again.
  ASSERT_EQ(pwrite(keyboard.fd(), "late", 4, 0), 4);  // more input arrives after the end
  EXPECT_EQ(input.peek(), -1);
  EXPECT_EQ(input.get(), -1);
  EXPECT_EQ(input.state(), InputState::ended);

  const MemoryFile other("abc");
  ConsoleInput failing(other.fd(), output);
  // The file still holds abc, so the -1 comes from the state alone.
  failing.fail();
  EXPECT_EQ(failing.get(), -1);
  EXPECT_EQ(failing.state(), InputState::failed);
}

TEST(common_test, read_error_fails_the_input) {
  const MemoryFile screen;
  ConsoleOutput output(screen.fd());
  // Reading a descriptor that is open for writing only fails with EBADF. get returns -1 for this
  // as for the end of input, so state has to tell them apart.
  const int write_only = open("/dev/null", O_WRONLY | O_CLOEXEC);
  ASSERT_GE(write_only, 0);
  ConsoleInput input(write_only, output);

  EXPECT_EQ(input.get(), -1);
  EXPECT_EQ(input.state(), InputState::failed);
  close(write_only);
}

TEST(common_test, non_blocking_input_waits_for_its_data_instead_of_failing) {
  int ends[2];
  ASSERT_EQ(pipe2(ends, O_CLOEXEC | O_NONBLOCK), 0);
  const MemoryFile screen;
  ConsoleOutput output(screen.fd());
  ConsoleInput input(ends[0], output);
  // While the typist sleeps the pipe is empty but its writing end is open, so a read fails with
  // EAGAIN rather than reporting the end.
  std::thread typist([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(write(ends[1], "k", 1), 1);
  });

  EXPECT_EQ(input.get(), 'k');
  EXPECT_EQ(input.state(), InputState::good);
  // Joined before the ends close, so that the typist cannot write to a closed descriptor.
  typist.join();
  close(ends[0]);
  close(ends[1]);
}

TEST(common_test, non_blocking_output_waits_for_its_reader_instead_of_failing) {
  int ends[2];
  ASSERT_EQ(pipe2(ends, O_CLOEXEC), 0);
  // Only the writing end is non-blocking. The reader's loop stops at the first read that returns
  // no data, so its end has to block.
  ASSERT_EQ(fcntl(ends[1], F_SETFL, O_NONBLOCK), 0);
  const std::string text(300000, 'w');  // several times what the pipe holds
  std::string received;
  std::thread reader([&] {
    char chunk[4096];
    ssize_t got = 0;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    while ((got = read(ends[0], chunk, sizeof chunk)) > 0) {
      received.append(chunk, static_cast<std::size_t>(got));
    }
  });
  {
    ConsoleOutput output(ends[1]);
    output.write(text);
    output.flush();
    EXPECT_EQ(output.error(), 0);
  }
  // With no writer left the reader's read returns 0 and its loop ends; joining first would wait
  // forever.
  close(ends[1]);
  reader.join();
  close(ends[0]);
  EXPECT_EQ(received, text);
}

TEST(common_test, failed_write_is_kept_and_later_text_dropped) {
  const int full = open("/dev/full", O_WRONLY | O_CLOEXEC);
  ASSERT_GE(full, 0);
  ConsoleOutput output(full);
  output.write("lost");
  output.flush();
  EXPECT_EQ(output.error(), ENOSPC);
  output.write(std::string(40000, 'x'));  // past the buffer, so writes are tried again
  output.flush();
  EXPECT_EQ(output.error(), ENOSPC);
  close(full);
}

TEST(common_test, long_output_arrives_whole_and_in_order) {
  std::string text;
  for (int i = 0; i < 5000; ++i) {
    text += std::to_string(i) + ' ';
  }
  const MemoryFile screen;
  {
    // No flush is called: the destructor at the end of this block has to write what is still
    // buffered, before the screen is compared.
    ConsoleOutput output(screen.fd());
    for (std::size_t at = 0; at < text.size(); at += 7) {
      output.write(std::string_view(text).substr(at, 7));
    }
  }
  EXPECT_EQ(screen.content(), text);
}

TEST(common_test, unread_bytes_go_back_to_a_seekable_input) {
  MemoryConsole console("abcdef");
  auto& [keyboard, screen, output, input] = console;

  EXPECT_EQ(input.get(), 'a');
  // A byte peeked at still counts as unread, so the b goes back with the rest.
  EXPECT_EQ(input.peek(), 'b');
  input.give_back_unread();
  EXPECT_EQ(keyboard.rest(), "bcdef");
}

TEST(common_test, decimal_forms_of_counts) {
  EXPECT_EQ(Decimal(std::size_t{0}).view(), "0");
  EXPECT_EQ(Decimal(std::size_t{1999}).view(), "1999");
  // Written as a subtraction because 9223372036854775808 does not fit a long. The lowest value has
  // no positive counterpart, so a conversion cannot simply negate it.
  EXPECT_EQ(Decimal(-9223372036854775807L - 1).view(), "-9223372036854775808");
}

}  // namespace
}  // namespace offsetdb
