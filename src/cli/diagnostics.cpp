// Messages on standard error, each line written whole so that it reaches a terminal or log in
// one piece.
#include "cli/diagnostics.hpp"

#include <iterator>

#include "cli/quoted_name.hpp"
#include "cli/target_messages.hpp"
#include "common/console.hpp"
#include "common/decimal.hpp"
#include "common/fd_io.hpp"
#include "targets/packed_text.hpp"
#include "targets/targets.hpp"

namespace offsetdb {
namespace {

void write_name(ConsoleOutput& errors, std::string_view name, bool always_quoted) noexcept {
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
  report_on("cannot create temporary file in ", directory, true, reason);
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

// Each syntax's listing, as a message names it.
constexpr std::string_view listing_name_views[] = {
    "a MASM listing", "a nasm listing", "a GNU as listing", "a C listing",
    "a SPIM listing", "a ca65 listing", "an sdas listing"};
static_assert(std::size(listing_name_views) == syntax_count, "a syntax's listing has no name");
constexpr auto listing_names = pack_texts<listing_name_views>();

// Why a ';' after GNU as data is refused where the processor is unknown, from the rows.
constexpr auto semicolon_reading = make_text([](TextSink& sink) {
  sink.put("data after ';', which GNU as takes for the end of a statement on ");
  target_messages::put_gas_families(sink, true);
  sink.put(", and for a comment on ");
  target_messages::put_gas_families(sink, false);
  sink.put(": name the processor with --cpu, or put the data on a line of its own");
});

// "; it reads as an sdas listing: try -s sdas, or leave -s out", what reads the text.
void write_hint(ConsoleOutput& errors, const ReadHint& hint) noexcept {
  if (hint.reads_as) {
    errors.write("; it reads as ");
    errors.write(listing_names[static_cast<std::size_t>(*hint.reads_as)]);
    errors.write(": try -s ");
    errors.write(name_of(*hint.reads_as));
    if (hint.without_syntax) {
      errors.write(", or leave -s out");
    }
  } else if (hint.without_syntax) {
    errors.write("; it reads as a listing without -s: leave -s out");
  }
}

// Directives as a message writes them, in lower case.
void write_lower(ConsoleOutput& errors, std::string_view word) noexcept {
  char lower[32];
  std::size_t size = 0;
  for (const char c : word.substr(0, sizeof lower)) {
    lower[size++] = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  }
  errors.write({lower, size});
}

}  // namespace

void report_read_error(std::string_view name, const ReadError& error, std::string_view label,
                       const ReadHint& hint) noexcept {
  ConsoleOutput errors(standard_error);
  switch (error.fault) {
    case ReadFault::unexpected:
      write_place(errors, name, error.line, error.column);
      errors.write("expected ");
      errors.write(error.expected);
      write_hint(errors, hint);
      break;
    case ReadFault::not_found:
      errors.write("offsetdb: ");
      write_name(errors, name, false);
      errors.write(": no listing labelled ");
      errors.write(label);
      write_hint(errors, hint);
      break;
    case ReadFault::defined_again:
      write_place(errors, name, error.line, error.column);
      errors.write("a second listing labelled ");
      errors.write(label);
      errors.write(", after the one on line ");
      errors.write(Decimal(error.first_line).view());
      break;
    case ReadFault::no_listing:
      errors.write("offsetdb: ");
      write_name(errors, name, false);
      errors.write(": ");
      errors.write(error.expected);
      write_hint(errors, hint);
      break;
    case ReadFault::room_only:
      write_place(errors, name, error.line, error.column);
      errors.write(label);
      errors.write(" labels no data: ");
      write_lower(errors, error.expected);
      errors.write(" reserves room");
      break;
    case ReadFault::no_data:
      write_place(errors, name, error.line, error.column);
      errors.write(label);
      errors.write(" labels no data: a statement that defines none follows it");
      break;
    case ReadFault::semicolon:
      write_place(errors, name, error.line, error.column);
      errors.write(view_of(semicolon_reading));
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
