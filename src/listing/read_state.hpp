// What the listing reader's front shares with its grammars: where it is in the text, the bytes
// it has written, how it failed, and in a whole program, whose data it has found.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "listing/read_error.hpp"
#include "targets/packed_text.hpp"

namespace offsetdb::reader {

/// The reading so far, as every grammar sees it.
struct ReadState {
  std::uint64_t line = 1;
  std::uint64_t column = 0;    ///< Of the byte last read.
  std::uint64_t values = 0;    ///< Read, and written or held.
  unsigned char position = 0;  ///< Of the next byte, modulo 256.
  unsigned char* out = nullptr;
  bool failed = false;
  ReadError error;
  // A whole program's lines, with a label or after the directive that opens a unit.
  bool program = false;
  std::string_view wanted;  ///< The label of the data to take; empty to take the one there is.
  /// What a unit's names may begin with before the wanted label: "_" for cc65's C names.
  TextList decorations;
  bool found = false;
  std::uint64_t found_line = 0;
  std::size_t spelling = 0;        ///< Of the label last taken for the wanted one: 0 as given.
  std::size_t found_spelling = 0;  ///< Of the one found.
  /// sdcc's: the wanted label written with ram before it may be found with initializer.
  std::string_view ram;
  std::string_view initializer;
  bool listed = false;  ///< Outside a whole program: a label, data or an initializer began it.
  std::string_view no_listing;  ///< What the error says when no data is found.
  ReadError unlisted = {ReadFault::not_found, 0, 0, {}, 0};  ///< Why the wanted label held none.

  /// The byte value stands for at the next position.
  unsigned char code(std::uint32_t value) noexcept {
    ++values;
    return static_cast<unsigned char>(value + position++);
  }

  void fail(std::uint64_t at_column, std::string_view expected) noexcept {
    failed = true;
    error = {ReadFault::unexpected, line, at_column, expected, 0};
  }

  /// Without a label to look for, the first name that defines data is the listing's. With one,
  /// the name is it, or it after a decoration; once found, only as it was found, so that a
  /// unit's other names for the same data (sdas's _NAME beside __xinit__NAME) are others'.
  [[nodiscard]] bool is_wanted(std::string_view name) noexcept {
    if (wanted.empty()) {
      return !found;
    }
    for (std::size_t i = 0; i <= decorations.size(); ++i) {
      const std::string_view decoration = i == 0 ? std::string_view() : decorations[i - 1];
      if (name.size() == decoration.size() + wanted.size() && name.starts_with(decoration) &&
          name.ends_with(wanted) && (!found || found_spelling == i)) {
        spelling = i;
        return true;
      }
    }
    const std::size_t initialized = decorations.size() + 1;
    if (!ram.empty() && wanted.size() > ram.size() && wanted.starts_with(ram) &&
        name.size() == initializer.size() + wanted.size() - ram.size() &&
        name.starts_with(initializer) && name.ends_with(wanted.substr(ram.size())) &&
        (!found || found_spelling == initialized)) {
      spelling = initialized;
      return true;
    }
    return false;
  }

  /// The wanted label, at line and column, holds no data: room that directive reserves, or
  /// with no directive, code or the like. Said when the label is found nowhere else.
  void hold_none(std::uint64_t at_line, std::uint64_t at_column,
                 std::string_view directive) noexcept {
    if (!wanted.empty() && unlisted.fault == ReadFault::not_found) {
      unlisted = {directive.empty() ? ReadFault::no_data : ReadFault::room_only, at_line, at_column,
                  directive, 0};
    }
  }

  /// The text has ended outside a whole program: it must have begun a listing.
  void finish_listing() noexcept {
    if (!failed && !listed) {
      failed = true;
      error = {ReadFault::no_listing, line, column, no_listing, 0};
    }
  }

  /// The data of a label begins at line and column: the wanted one's only once, and without a
  /// label to look for, only one at all.
  void define(bool wanted_label, std::uint64_t at_line, std::uint64_t at_column) noexcept {
    if (wanted_label) {
      if (found) {
        failed = true;
        error = {ReadFault::defined_again, at_line, at_column, {}, found_line};
        return;
      }
      found = true;
      found_line = at_line;
      found_spelling = spelling;
    } else if (wanted.empty() && found) {
      line = at_line;
      fail(at_column, "no second data definition (-n NAME takes one of several)");
    }
  }

  /// A whole program has ended: it must have defined the data.
  void finish_program() noexcept {
    if (failed || found) {
      return;
    }
    failed = true;
    if (wanted.empty()) {
      error = {ReadFault::no_listing, line, column, no_listing, 0};
    } else {
      error = unlisted;
    }
  }
};

}  // namespace offsetdb::reader
