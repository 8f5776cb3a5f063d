// What the batch modes say on standard error: one line, "offsetdb: " and what went wrong.
#pragma once

#include <cstdint>
#include <string_view>

#include "cli/options.hpp"
#include "listing/listing_reader.hpp"

namespace offsetdb {

/// Says that name failed for reason.
void report(std::string_view name, std::string_view reason) noexcept;

/// Says where in the listing name the reading stopped and what it expected there.
void report_at(std::string_view name, std::uint64_t line, std::uint64_t column,
               std::string_view expected) noexcept;

/// Says why reading the listing name for the data under label failed.
void report_read_error(std::string_view name, const ReadError& error,
                       std::string_view label) noexcept;

/// Says what is wrong with the command line and where to learn more.
void report_usage(const UsageError& error) noexcept;

}  // namespace offsetdb
