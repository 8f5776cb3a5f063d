// The dialogue.
#include "dialogue/dialogue.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

#include "common/decimal.hpp"
#include "dialogue/capture.hpp"
#include "encoding/offset_code.hpp"
#include "listing/db_listing.hpp"
#include "listing/save_offer.hpp"

namespace offsetdb {
namespace {

void write_count_line(ConsoleOutput& output, std::size_t consumed) noexcept {
  output.write("You typed ");
  output.write(Decimal(consumed).view());
  output.write(" characters\n\n");
}

void write_save_failure(ConsoleOutput& output, int error) noexcept {
  output.write("\nData not saved to '");
  output.write(listing_file_name);
  output.write("': ");
  output.write(std::strerror(error));
  output.write(".");
}

// A reader of the output that goes away must not end the run: the write fails instead.
void ignore_broken_pipes() noexcept {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, nullptr);
}

// With a standard descriptor closed, the listing file would be opened in its place and receive
// what is meant for the console.
void open_missing_standard_descriptors() noexcept {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (fcntl(fd, F_GETFD) < 0 && errno == EBADF &&
        open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY) != fd) {
      return;
    }
  }
}

}  // namespace

int run_dialogue(ConsoleInput& input, ConsoleOutput& output) noexcept {
  output.write("Program by Hollowmere\nType your text here (finish with @ character):\n");
  TextBuffer text{};
  const CaptureResult captured = capture_text(input, text);
  write_count_line(output, captured.consumed);
  write_code_list(output, text, captured.length);
  const SaveOutcome save = offer_save(input, output, text, captured.length);
  if (save.failed()) {
    write_save_failure(output, save.error);
  }
  // The closing pauses: the first usually takes the line break after the answer, the second
  // waits for Enter.
  input.get();
  input.get();
  input.give_back_unread();
  output.flush();
  return 0;
}

int run_dialogue() noexcept {
  ignore_broken_pipes();
  open_missing_standard_descriptors();
  ConsoleOutput output(STDOUT_FILENO);
  ConsoleInput input(STDIN_FILENO, output);
  return run_dialogue(input, output);
}

}  // namespace offsetdb
