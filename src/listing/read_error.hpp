// Why and where the listing reader found that a listing does not make sense.
#pragma once

#include <cstdint>
#include <string_view>

namespace offsetdb {

/// Why a reading failed.
enum class ReadFault : std::uint8_t {
  unexpected,     ///< The listing stops making sense at line and column.
  not_found,      ///< No data is defined under the label.
  defined_again,  ///< The label defines data a second time, at line and column.
  no_listing,     ///< The text defines no data at all; expected says what was looked for.
  room_only,      ///< The label, at line and column, reserves room; expected names how.
  no_data,        ///< The label, at line and column, marks no data but code or the like.
  semicolon,      ///< Data follows a ';' at line and column, which ends a statement or not.
};

/// Where a listing stops making sense, and what was expected there.
struct ReadError {
  ReadFault fault = ReadFault::unexpected;
  std::uint64_t line = 0;        ///< From 1.
  std::uint64_t column = 0;      ///< From 1, in bytes.
  std::string_view expected;     ///< For instance "a value"; for room_only the directive.
  std::uint64_t first_line = 0;  ///< For defined_again, where the label's data is first.
};

}  // namespace offsetdb
