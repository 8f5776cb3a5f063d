// The words of the batch modes' messages about a command line and a listing, handed piece by
// piece to whoever shows them: standard error for the program, the message line of the web page,
// which shows them without the program's name and the input's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>
#include <string_view>

#include "cli/options.hpp"
#include "cli/quoted_name.hpp"
#include "cli/target_messages.hpp"
#include "common/decimal.hpp"
#include "listing/read_error.hpp"
#include "targets/packed_text.hpp"
#include "targets/targets.hpp"

namespace offsetdb {

/// What the other syntaxes made of a text in which no listing began in the one read.
struct ReadHint {
  std::optional<Syntax> reads_as;  ///< The first whose reader found the listing.
  bool without_syntax = false;     ///< The reader that finds out the syntax found it.
};

namespace message_text {

// Each syntax's listing, as a message names it.
inline constexpr std::string_view listing_name_views[] = {
    "a MASM listing", "a nasm listing", "a GNU as listing", "a C listing",
    "a SPIM listing", "a ca65 listing", "an sdas listing"};
static_assert(std::size(listing_name_views) == syntax_count, "a syntax's listing has no name");
inline constexpr auto listing_names = pack_texts<listing_name_views>();

/// Why a ';' after GNU as data is refused where the processor is unknown, from the rows.
inline constexpr auto semicolon_reading = make_text([](TextSink& sink) {
  sink.put("data after ';', which GNU as takes for the end of a statement on ");
  target_messages::put_gas_families(sink, true);
  sink.put(", and for a comment on ");
  target_messages::put_gas_families(sink, false);
  sink.put(": name the processor with --cpu, or put the data on a line of its own");
});

/// "; it reads as an sdas listing: try -s sdas, or leave -s out", what reads the text.
template <typename Put>
void put_hint(const ReadHint& hint, Put&& put) noexcept {
  if (hint.reads_as) {
    put("; it reads as ");
    put(listing_names[static_cast<std::size_t>(*hint.reads_as)]);
    put(": try -s ");
    put(name_of(*hint.reads_as));
    if (hint.without_syntax) {
      put(", or leave -s out");
    }
  } else if (hint.without_syntax) {
    put("; it reads as a listing without -s: leave -s out");
  }
}

/// Directives as a message writes them, in lower case.
template <typename Put>
void put_lower(std::string_view word, Put&& put) noexcept {
  char lower[32];
  std::size_t size = 0;
  for (const char c : word.substr(0, sizeof lower)) {
    lower[size++] = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  }
  put(std::string_view(lower, size));
}

}  // namespace message_text

/// True when a message about error names the line and the column where the listing stopped.
constexpr bool has_place(const ReadError& error) noexcept {
  return error.fault != ReadFault::not_found && error.fault != ReadFault::no_listing;
}

/// Gives put why reading a listing for the data under label failed, after the input's name:
/// "LINE:COLUMN: " and what was expected there where the error has a place, else what became of
/// the label; and, where no listing began in it, which syntax reads one there.
template <typename Put>
void put_read_error(const ReadError& error, std::string_view label, const ReadHint& hint,
                    Put&& put) noexcept {
  if (has_place(error)) {
    put(Decimal(error.line).view());
    put(":");
    put(Decimal(error.column).view());
    put(": ");
  }
  switch (error.fault) {
    case ReadFault::unexpected:
      put("expected ");
      put(error.expected);
      message_text::put_hint(hint, put);
      break;
    case ReadFault::not_found:
      put("no listing labelled ");
      put(label);
      message_text::put_hint(hint, put);
      break;
    case ReadFault::defined_again:
      put("a second listing labelled ");
      put(label);
      put(", after the one on line ");
      put(Decimal(error.first_line).view());
      break;
    case ReadFault::no_listing:
      put(error.expected);
      message_text::put_hint(hint, put);
      break;
    case ReadFault::room_only:
      put(label);
      put(" labels no data: ");
      message_text::put_lower(error.expected, put);
      put(" reserves room");
      break;
    case ReadFault::no_data:
      put(label);
      put(" labels no data: a statement that defines none follows it");
      break;
    case ReadFault::semicolon:
      put(view_of(message_text::semicolon_reading));
      break;
  }
}

/// Gives put the line that says what is wrong with a command line, without the program's name
/// before it or a line end after it.
template <typename Put>
void put_usage_error(const UsageError& error, Put&& put) noexcept {
  put(error.problem);
  if (error.has_subject) {
    quote_name(error.subject, true, put);
  }
  put(error.detail);
  for (const std::string_view piece : error.more) {
    put(piece);
  }
  if (!error.possibilities.front().empty()) {
    put("; possibilities:");
    for (const std::string_view name : error.possibilities) {
      if (!name.empty()) {
        put(" '--");
        put(name);
        put("'");
      }
    }
  }
}

}  // namespace offsetdb
