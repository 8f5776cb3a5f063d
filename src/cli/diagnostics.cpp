// Messages on standard error, each line written whole so that it reaches a terminal or log in
// one piece.
#include "cli/diagnostics.hpp"

#include "cli/message_text.hpp"
#include "cli/quoted_name.hpp"
#include "common/console.hpp"
#include "common/fd_io.hpp"

namespace offsetdb {
namespace {

void write_name(ConsoleOutput& errors, std::string_view name, bool always_quoted) noexcept {
  // The pieces go to the caller's ConsoleOutput by reference, so the name joins the line already
  // begun there.
  quote_name(name, always_quoted, [&errors](std::string_view piece) { errors.write(piece); });
}

// "offsetdb: PREFIXNAME: REASON", the one shape of a message about a file.
void report_on(std::string_view prefix, std::string_view name, bool always_quoted,
               std::string_view reason) noexcept {
  ConsoleOutput errors(standard_error);
  errors.write("offsetdb: ");
  errors.write(prefix);
  write_name(errors, name, always_quoted);
  errors.write(": ");
  errors.write(reason);
  errors.write("\n");
}

}  // namespace

void report(std::string_view name, std::string_view reason) noexcept {
  report_on("", name, false, reason);
}

void report_temporary_directory(std::string_view directory, std::string_view reason) noexcept {
  // The directory is quoted whatever its name holds; report passes false and leaves that to
  // quote_name.
  report_on("cannot create temporary file in ", directory, true, reason);
}

void report_read_error(std::string_view name, const ReadError& error, std::string_view label,
                       const ReadHint& hint) noexcept {
  ConsoleOutput errors(standard_error);
  errors.write("offsetdb: ");
  write_name(errors, name, false);
  // With a place, the name runs straight into the position, as in "msg.s:12:5: expected ...";
  // without one, put_read_error starts with the reason itself, so the space after the colon has to
  // come from here.
  errors.write(has_place(error) ? ":" : ": ");
  put_read_error(error, label, hint, [&errors](std::string_view piece) { errors.write(piece); });
  errors.write("\n");
}

void report_usage(const UsageError& error) noexcept {
  ConsoleOutput errors(standard_error);
  errors.write("offsetdb: ");
  put_usage_error(error, [&errors](std::string_view piece) { errors.write(piece); });
  // put_usage_error gives no line end, so the first newline closes its line before the pointer to
  // --help.
  errors.write("\nTry 'offsetdb --help' for more information.\n");
}

}  // namespace offsetdb
