// The dialogue.
#include "dialogue/dialogue.hpp"

#include "common/decimal.hpp"
#include "common/fd_io.hpp"
#include "dialogue/capture.hpp"
#include "dialogue/code_list.hpp"
#include "encoding/offset_code.hpp"

namespace offsetdb {
namespace {

void write_count_line(ConsoleOutput& output, std::size_t consumed) noexcept {
  output.write("You typed ");
  output.write(Decimal(consumed).view());
  output.write(" characters\n\n");
}

void write_save_failure(ConsoleOutput& output, const char* target, int error) noexcept {
  output.write("\nData not saved to '");
  output.write(target);
  output.write("': ");
  output.write(error_text(error));
  output.write(".");
}

}  // namespace

int run_dialogue(ConsoleInput& input, ConsoleOutput& output,
                 const SaveSettings& settings) noexcept {
  output.write("Program by Hollowmere\nType your text here (finish with @ character):\n");
  TextBuffer text{};
  const CaptureResult captured = capture_text(input, text);
  write_count_line(output, captured.consumed);
  // The text becomes its codes here, once, for the list and the save alike.
  TextBuffer& codes = text;
  encode_in_place({codes.data(), captured.length}, 0);
  write_code_list(output, codes, captured.length);
  const SaveOutcome save = offer_save(input, output, codes, captured.length, settings);
  if (save.failed()) {
    write_save_failure(output, settings.target, save.error);
  }
  // The closing pauses: the first usually takes the line break after the answer, the second
  // waits for Enter.
  input.get();
  input.get();
  input.give_back_unread();
  output.flush();
  return 0;
}

int run_dialogue(const SaveSettings& settings) noexcept {
  ConsoleOutput output(standard_output);
  ConsoleInput input(standard_input, output);
  return run_dialogue(input, output, settings);
}

}  // namespace offsetdb
