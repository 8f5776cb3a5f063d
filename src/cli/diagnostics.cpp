// Messages on standard error, each line written whole so that it reaches a terminal or log in
// one piece.
#include "cli/diagnostics.hpp"

#include "cli/quoted_name.hpp"
#include "common/console.hpp"
#include "common/decimal.hpp"
#include "common/fd_io.hpp"

namespace offsetdb {
namespace {

void write_name(ConsoleOutput& errors, std::string_view name, bool always_quoted) noexcept {
  quote_name(name, always_quoted, [&errors](std::string_view piece) { errors.write(piece); });
}

}  // namespace

void report(std::string_view name, std::string_view reason) noexcept {
  ConsoleOutput errors(standard_error);
  errors.write("offsetdb: ");
  write_name(errors, name, false);
  errors.write(": ");
  errors.write(reason);
  errors.write("\n");
}

void report_temporary_directory(std::string_view directory, std::string_view reason) noexcept {
  ConsoleOutput errors(standard_error);
  errors.write("offsetdb: cannot create temporary file in ");
  write_name(errors, directory, true);
  errors.write(": ");
  errors.write(reason);
  errors.write("\n");
}

namespace {

// "offsetdb: NAME:LINE:COLUMN: ", where a listing stops.
void write_place(ConsoleOutput& errors, std::string_view name, std::uint64_t line,
                 std::uint64_t column) noexcept {
  errors.write("offsetdb: ");
  write_name(errors, name, false);
  errors.write(":");
  errors.write(Decimal(line).view());
  errors.write(":");
  errors.write(Decimal(column).view());
  errors.write(": ");
}

}  // namespace

void report_read_error(std::string_view name, const ReadError& error,
                       std::string_view label) noexcept {
  ConsoleOutput errors(standard_error);
  switch (error.fault) {
    case ReadFault::unexpected:
      write_place(errors, name, error.line, error.column);
      errors.write("expected ");
      errors.write(error.expected);
      break;
    case ReadFault::not_found:
      errors.write("offsetdb: ");
      write_name(errors, name, false);
      errors.write(": no listing labelled ");
      errors.write(label);
      break;
    case ReadFault::defined_again:
      write_place(errors, name, error.line, error.column);
      errors.write("a second listing labelled ");
      errors.write(label);
      errors.write(", after the one on line ");
      errors.write(Decimal(error.first_line).view());
      break;
  }
  errors.write("\n");
}

void report_usage(const UsageError& error) noexcept {
  ConsoleOutput errors(standard_error);
  errors.write("offsetdb: ");
  errors.write(error.problem);
  if (error.has_subject) {
    write_name(errors, error.subject, true);
  }
  errors.write(error.detail);
  for (const std::string_view piece : error.more) {
    errors.write(piece);
  }
  if (!error.possibilities.front().empty()) {
    errors.write("; possibilities:");
    for (const std::string_view name : error.possibilities) {
      if (!name.empty()) {
        errors.write(" '--");
        errors.write(name);
        errors.write("'");
      }
    }
  }
  errors.write("\nTry 'offsetdb --help' for more information.\n");
}

}  // namespace offsetdb
