// The save offer.
#include "dialogue/save_offer.hpp"

#include "common/char_class.hpp"

namespace offsetdb {

char read_answer(ConsoleInput& input) noexcept {
  // Peeking before each get leaves the first non-blank character unread, so the get after the loop
  // takes it.
  while (is_space(input.peek())) {
    input.get();
  }
  const int answer = input.get();
  // A negative result becomes '\0', which offer_save treats as a no.
  return answer < 0 ? '\0' : static_cast<char>(answer);
}

SaveOutcome offer_save(ConsoleInput& input, ConsoleOutput& output, const TextBuffer& codes,
                       std::size_t length, const SaveSettings& settings) noexcept {
  output.write("\n\nDo you want to save results [Y/N]");
  const char answer = read_answer(input);
  // Only one character is read: "yes" saves too, and its "es" stays for run_dialogue's closing
  // pauses.
  if (answer != 'Y' && answer != 'y') {
    return {};
  }
  const ListingResult saved = write_listing_file(codes, length, settings.target, settings.style);
  if (saved) {
    output.write("\nData saved to '");
    output.write(settings.target);
    output.write("'.");
  }
  // The error goes back unreported; run_dialogue writes the failure message.
  return {true, saved.error};
}

}  // namespace offsetdb
