// Searches over a range, for the standard libraries the program is built with that lack
// <algorithm>'s ranges: the libc++ of Debian's emscripten has neither std::ranges::find nor its
// kin. The loops are those the ranges' forms inline to.
#pragma once

namespace offsetdb {

/// The first element of range for which pred holds, or range.end().
template <typename Range, typename Pred>
[[nodiscard]] constexpr auto find_where(const Range& range, Pred pred) noexcept {
  auto at = range.begin();
  const auto end = range.end();
  while (at != end && !pred(*at)) {
    ++at;
  }
  return at;
}

/// The first element of range equal to value, or range.end().
template <typename Range, typename Value>
[[nodiscard]] constexpr auto find_equal(const Range& range, const Value& value) noexcept {
  return find_where(range, [&value](const auto& each) { return each == value; });
}

/// True when pred holds for an element of range.
template <typename Range, typename Pred>
[[nodiscard]] constexpr bool holds_for_any(const Range& range, Pred pred) noexcept {
  return find_where(range, pred) != range.end();
}

/// True when pred holds for every element of range.
template <typename Range, typename Pred>
[[nodiscard]] constexpr bool holds_for_all(const Range& range, Pred pred) noexcept {
  return find_where(range, [&pred](const auto& each) { return !pred(each); }) == range.end();
}

}  // namespace offsetdb
