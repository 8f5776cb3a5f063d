// The command line's front end.
#include "cli/command_line.hpp"

#include "cli/batch.hpp"
#include "cli/diagnostics.hpp"
#include "cli/options.hpp"
#include "common/fd_io.hpp"
#include "dialogue/dialogue.hpp"

#ifndef OFFSETDB_VERSION
#error "OFFSETDB_VERSION must name the program's version"
#endif

namespace offsetdb {
namespace {

// A failed write becomes exit status 1, so --help or --version sent to a full disk does not end as
// a success.
int write_text(std::string_view text) noexcept {
  const int error = write_all(standard_output, text.data(), text.size());
  if (error != 0) {
    report("standard output", error_text(error));
  }
  return error == 0 ? 0 : 1;
}

}  // namespace

int run_command_line(int argc, char* argv[]) noexcept {
  prepare_process();
  const Options options = parse_options(argc, argv);
  switch (options.mode) {
    case Mode::dialogue:
      return run_dialogue(
          {options.output != nullptr ? options.output : listing_file_name, options.style});
    case Mode::encode:
      // Only the batch modes set the standard streams to binary, and they do so before the first
      // read or write, since what they carry is bytes rather than text.
      use_binary_standard_streams();
      return run_encode(options);
    case Mode::decode:
      use_binary_standard_streams();
      return run_decode(options);
    case Mode::help:
      return write_text(usage_text);
    case Mode::version:
      return write_text("offsetdb " OFFSETDB_VERSION "\n");
    case Mode::list_targets:
      return write_text(target_table);
    case Mode::usage_error:
      report_usage(options.error);
      return 2;
  }
  // Every mode above returns from its own case; a value that is none of them ends here with the
  // status of a wrong command line.
  return 2;
}

}  // namespace offsetdb
