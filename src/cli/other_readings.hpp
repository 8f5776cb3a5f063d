// What the readers of the other syntaxes make of a listing that the one asked for could not read:
// the hint of a decoding's message.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

#include "cli/message_text.hpp"
#include "cli/options.hpp"
#include "common/range_search.hpp"
#include "listing/listing_reader.hpp"

namespace offsetdb {

/// The readers of the other syntaxes, and of the one found out, over the same text while the
/// reader asked for has read no data in it: where it finds none, or stops making sense first,
/// the message names one that reads a listing there.
class OtherReadings {
 public:
  OtherReadings(const Options& options, std::optional<Cpu> cpu) noexcept {
    for (std::size_t i = 0; i <= syntax_count; ++i) {
      const bool found_out = i == syntax_count;
      // Without -s, the reader asked for is the one that finds out the syntax.
      if ((found_out && options.syntax_given) ||
          (!found_out &&
           !(options.syntax_given && i == static_cast<std::size_t>(options.style.syntax)))) {
        readers_[i].emplace(found_out ? std::nullopt : std::optional(static_cast<Syntax>(i)),
                            label_of(options), ListingReader::fastest_value_path(), cpu);
      }
    }
  }

  /// Reads the next piece, or the end for an empty one, writing the bytes at scratch.
  void read(std::string_view piece, unsigned char* scratch) noexcept {
    for (std::optional<ListingReader>& reader : readers_) {
      if (reader && !reader->failed()) {
        piece.empty() ? reader->finish(scratch) : reader->read(piece, scratch);
      }
    }
  }

  /// True while one of them makes sense of the text.
  [[nodiscard]] bool reading() const noexcept {
    return holds_for_any(readers_, [](const std::optional<ListingReader>& reader) {
      return reader && !reader->failed();
    });
  }

  /// Which of them read a listing in the whole text.
  [[nodiscard]] ReadHint hint() const noexcept {
    const auto read = [this](std::size_t i) {
      return readers_[i] && !readers_[i]->failed() && readers_[i]->has_listing();
    };
    ReadHint hint;
    hint.without_syntax = read(syntax_count);
    for (std::size_t i = 0; i < syntax_count && !hint.reads_as; ++i) {
      if (read(i)) {
        hint.reads_as = static_cast<Syntax>(i);
      }
    }
    return hint;
  }

  static std::string_view label_of(const Options& options) noexcept {
    return options.label_given ? std::string_view(options.style.label) : std::string_view();
  }

 private:
  std::array<std::optional<ListingReader>, syntax_count + 1> readers_{};
};

}  // namespace offsetdb
