// What the batch modes say on standard error: one line, "offsetdb: " and what went wrong.
#pragma once

#include <string_view>

#include "cli/message_text.hpp"
#include "cli/options.hpp"
#include "listing/listing_reader.hpp"

namespace offsetdb {

/// Says that name failed for reason.
void report(std::string_view name, std::string_view reason) noexcept;

/// Writes "offsetdb: cannot create temporary file in 'DIRECTORY': REASON" on standard error,
/// for the directory of temporary files that an output written in place needed.
void report_temporary_directory(std::string_view directory, std::string_view reason) noexcept;

/// Says why reading the listing name, for the data under label, failed: where it stopped making
/// sense and what was expected there, or what became of the label, and where no listing began
/// in it, which syntax reads one there.
void report_read_error(std::string_view name, const ReadError& error, std::string_view label,
                       const ReadHint& hint = {}) noexcept;

/// Says what is wrong with the command line and where to learn more.
void report_usage(const UsageError& error) noexcept;

}  // namespace offsetdb
