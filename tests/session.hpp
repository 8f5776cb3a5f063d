// What the program shows and saves in a run, built from the parts of its dialogue, for the
// end-to-end tests to compare with exactly.
#pragma once

#include <string>
#include <string_view>

namespace offsetdb::testing {

inline constexpr std::string_view banner =
    "Program by Hollowmere\nType your text here (finish with @ character):\n";
inline constexpr std::string_view question = "\n\nDo you want to save results [Y/N]";
inline constexpr std::string_view confirmation = "\nData saved to 'Wenlowe.txt'.";

/// The codes of the text "Hello" on the screen.
inline constexpr std::string_view hello_codes = "72, 100, 106, 105, 107";

/// The listing of the text "Hello".
inline const std::string hello_listing = "VarName\tDB\t72,100,106,105,107";

/// The console output of a run: banner, count line, code list, question and what follows it.
inline std::string screen(std::size_t consumed, std::string_view codes,
                          std::string_view after_question = {}) {
  return std::string(banner) + "You typed " + std::to_string(consumed) + " characters\n\n" +
         std::string(codes) + std::string(question) + std::string(after_question);
}

/// The codes of text, as the screen shows them (separator ", ") or the listing (separator ","),
/// worked out with plain integer arithmetic.
inline std::string codes_of(std::string_view text, std::string_view separator) {
  std::string codes;
  for (std::size_t i = 0; i < text.size(); ++i) {
    int code = (static_cast<unsigned char>(text[i]) - static_cast<int>(i % 256) + 256) % 256;
    if (code > 127) {
      code -= 256;
    }
    codes += std::to_string(code);
    if (i + 1 < text.size()) {
      codes += separator;
    }
  }
  return codes;
}

/// The listing file of text: label, directive and the codes, with a carriage return after the
/// comma that follows every 100th code, or after the last code.
inline std::string listing_of(std::string_view text) {
  std::string listing = "VarName\tDB\t";
  std::size_t commas = 0;
  for (const char c : codes_of(text, ",")) {
    listing += c;
    if (c == ',' && ++commas % 100 == 0) {
      listing += '\r';
    }
  }
  if (!text.empty() && text.size() % 100 == 0) {
    listing += '\r';
  }
  return listing;
}

}  // namespace offsetdb::testing
