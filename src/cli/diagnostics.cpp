// Messages on standard error, each line written whole so that it reaches a terminal or log in
// one piece.
#include "cli/diagnostics.hpp"

#include "common/console.hpp"
#include "common/decimal.hpp"
#include "common/fd_io.hpp"

namespace offsetdb {

void report(std::string_view name, std::string_view reason) noexcept {
  ConsoleOutput errors(standard_error);
  errors.write("offsetdb: ");
  errors.write(name);
  errors.write(": ");
  errors.write(reason);
  errors.write("\n");
}

void report_at(std::string_view name, std::uint64_t line, std::uint64_t column,
               std::string_view expected) noexcept {
  ConsoleOutput errors(standard_error);
  errors.write("offsetdb: ");
  errors.write(name);
  errors.write(":");
  errors.write(Decimal(line).view());
  errors.write(":");
  errors.write(Decimal(column).view());
  errors.write(": expected ");
  errors.write(expected);
  errors.write("\n");
}

void report_read_error(std::string_view name, const ReadError& error,
                       std::string_view label) noexcept {
  if (error.fault == ReadFault::unexpected) {
    report_at(name, error.line, error.column, error.expected);
    return;
  }
  ConsoleOutput errors(standard_error);
  errors.write("offsetdb: ");
  errors.write(name);
  if (error.fault == ReadFault::not_found) {
    errors.write(": no listing labelled ");
    errors.write(label);
  } else {
    errors.write(":");
    errors.write(Decimal(error.line).view());
    errors.write(":");
    errors.write(Decimal(error.column).view());
    errors.write(": a second listing labelled ");
    errors.write(label);
    errors.write(", after the one on line ");
    errors.write(Decimal(error.first_line).view());
  }
  errors.write("\n");
}

void report_usage(const UsageError& error) noexcept {
  ConsoleOutput errors(standard_error);
  errors.write("offsetdb: ");
  errors.write(error.problem);
  if (error.has_subject) {
    errors.write("'");
    errors.write(error.subject);
    errors.write("'");
  }
  errors.write(error.detail);
  errors.write("\nTry 'offsetdb --help' for more information.\n");
}

}  // namespace offsetdb
