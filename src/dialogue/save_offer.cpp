// The save offer.
#include "dialogue/save_offer.hpp"

namespace offsetdb {
namespace {

constexpr bool is_blank(int c) noexcept {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

}  // namespace

char read_answer(ConsoleInput& input) noexcept {
  while (is_blank(input.peek())) {
    input.get();
  }
  const int answer = input.get();
  return answer < 0 ? '\0' : static_cast<char>(answer);
}

SaveOutcome offer_save(ConsoleInput& input, ConsoleOutput& output, const TextBuffer& codes,
                       std::size_t length, const SaveSettings& settings) noexcept {
  output.write("\n\nDo you want to save results [Y/N]");
  const char answer = read_answer(input);
  if (answer != 'Y' && answer != 'y') {
    return {};
  }
  const ListingResult saved = write_db_listing(codes, length, settings.target, settings.style);
  if (saved) {
    output.write("\nData saved to '");
    output.write(settings.target);
    output.write("'.");
  }
  return {true, saved.error};
}

}  // namespace offsetdb
