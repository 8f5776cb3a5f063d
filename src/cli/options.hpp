// The command line: which mode the program runs in, and the options that shape its listing.
// Parsed with getopt_long, as the platform's own tools parse theirs.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "listing/listing_writer.hpp"

namespace offsetdb {

/// What the program is asked to do.
enum class Mode : std::uint8_t {
  dialogue,
  encode,
  decode,
  help,
  version,
  list_targets,
  usage_error
};

/// A usage error, printed as problem, then 'subject' when there is one, then detail and the
/// pieces that follow it, then the long options that an ambiguous one could be.
struct UsageError {
  std::string_view problem;
  std::string_view subject;
  std::string_view detail;
  bool has_subject = false;
  std::array<std::string_view, 10> more{};  ///< After detail, in order; empty ones write nothing.
  std::array<std::string_view, 12>
      possibilities{};  ///< Names without "--", the first empty for none.
};

/// The parsed command line.
struct Options {
  Mode mode = Mode::dialogue;
  ListingStyle style{};
  const char* output = nullptr;  ///< -o FILE, "-" for standard output; nullptr when not given.
  const char* input = nullptr;   ///< The FILE operand, "-" for standard input; nullptr when none.
  bool syntax_given = false;     ///< -s named the syntax, which decoding then need not find out.
  bool label_given = false;      ///< -n named the label, which decoding then looks for.
  bool cpu_given = false;        ///< --cpu named the processor, whose GNU as decoding then reads.
  UsageError error{};            ///< What is wrong, for Mode::usage_error.
};

/// Parses the command line; argv's strings must outlive the result.
[[nodiscard]] Options parse_options(int argc, char* argv[]) noexcept;

/// True when name is a label every assembler and C accept: a letter or "_" first, then letters,
/// digits and "_", at most max_label_length in all.
[[nodiscard]] bool is_valid_label(std::string_view name) noexcept;

/// The text of --help.
extern const std::string_view usage_text;

/// The text of --list-targets: a line for each processor, "NAME (ALIAS, ALIAS): SYNTAX ...",
/// with the syntaxes of its decoder units in the order of --help, and where --const takes any,
/// "; --const: SYNTAX ..." after them.
extern const std::string_view target_table;

}  // namespace offsetdb
