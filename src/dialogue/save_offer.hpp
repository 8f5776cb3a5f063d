// The save offer: the question, the one-character answer and, on yes, the listing file and its
// confirmation.
#pragma once

#include <cstddef>

#include "common/console.hpp"
#include "common/types.hpp"
#include "listing/listing_file.hpp"

namespace offsetdb {

/// The listing's file name when no other is given, in the current working directory.
inline constexpr char listing_file_name[] = "Wenlowe.txt";

/// Where the dialogue saves its listing, and how it looks.
struct SaveSettings {
  const char* target = listing_file_name;  ///< The file the listing replaces.
  ListingStyle style{};
};

/// What came of the save offer.
struct SaveOutcome {
  bool requested = false;  ///< The answer was Y or y.
  int error = 0;           ///< The errno of a save that failed, or 0.

  /// True when the user asked for a save and the listing was not written.
  [[nodiscard]] bool failed() const noexcept { return requested && error != 0; }
};

/// Skips blanks and takes the next character; returns 0 when the input gives none.
[[nodiscard]] char read_answer(ConsoleInput& input) noexcept;

/// Asks whether to save the first length codes in codes and, on Y or y, writes the listing file
/// and confirms it; writes no message when the save fails.
SaveOutcome offer_save(ConsoleInput& input, ConsoleOutput& output, const TextBuffer& codes,
                       std::size_t length, const SaveSettings& settings) noexcept;

}  // namespace offsetdb
