// The reader's forms as the program carries them: made at compile time from each syntax's forms
// (dialect_forms.hpp), with offsets into pools of characters, places, radix letters and
// directives rather than pointers, so that nothing in them needs relocating when the program
// starts.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <span>
#include <string_view>
#include <type_traits>

#include "targets/dialect_forms.hpp"
#include "targets/packed_text.hpp"
#include "targets/targets.hpp"

namespace offsetdb {

/// How the values of a data directive are written, as NumberForms says.
struct ReaderNumbers {
  // Both places index the one pool of radix letters, where numbers() packs the prefixes directly
  // before the sigils. They mean nothing without reader_pools, which prefixes() and sigils() look
  // them up in.
  ListPlace prefixes_at;
  ListPlace sigils_at;
  RadixLetter suffix;
  std::uint8_t leading_zero_radix = 10;
  char unread_prefix = 0;
  TextPlace a_value_written_at;
  char immediate = 0;

  // Like the other accessors of these structs, this reads the global reader_pools whichever object
  // it is called on. It is therefore defined below that constant, and a place taken from any other
  // pool would give wrong text.
  [[nodiscard]] std::span<const RadixLetter> prefixes() const noexcept;
  [[nodiscard]] std::span<const RadixLetter> sigils() const noexcept;
  [[nodiscard]] std::string_view a_value_written() const noexcept;
};

/// A data directive and how its values are written, as DataDirective says.
struct ReaderDirective {
  TextPlace word_at;
  // Each directive carries number forms of its own, packed separately from those in
  // ReaderForms::numbers even where the two are alike.
  ReaderNumbers numbers;
  bool unclosed_character = false;
  bool character_escapes = false;
  StringForms strings;
  bool strings_only = false;
  bool gas_statement = false;

  [[nodiscard]] std::string_view word() const noexcept;
};

/// What the reader accepts in one syntax, as DialectForms says.
struct ReaderForms {
  Grammar grammar{};
  ListPlace data_directives_at;
  ReaderNumbers numbers;
  // The byte sets are copied into the struct whole, and only texts and lists are replaced by
  // places in the pools.
  ByteSet comment_starts;
  ByteSet name_starts;
  ByteSet name_chars;
  char character_quote = 0;
  ByteSet string_quotes;
  // Holds more than the syntax's own list: unit_words() adds the words that the decoder units open
  // with, so the count can exceed that of DialectForms::unit_directives.
  ListPlace unit_directives_at;
  ListPlace declaration_words_at;
  TextPlace a_directive_at;
  TextPlace a_first_item_at;
  TextPlace no_listing_at;
  ListPlace closing_directives_at;
  ListPlace room_directives_at;
  TextPlace ram_decoration_at;
  TextPlace initializer_decoration_at;
  bool gas_semicolon = false;

  [[nodiscard]] std::span<const ReaderDirective> data_directives() const noexcept;
  [[nodiscard]] TextList unit_directives() const noexcept;
  [[nodiscard]] TextList declaration_words() const noexcept;
  [[nodiscard]] TextList closing_directives() const noexcept;
  [[nodiscard]] TextList room_directives() const noexcept;
  [[nodiscard]] std::string_view a_directive() const noexcept;
  [[nodiscard]] std::string_view a_first_item() const noexcept;
  [[nodiscard]] std::string_view no_listing() const noexcept;
  [[nodiscard]] std::string_view ram_decoration() const noexcept;
  [[nodiscard]] std::string_view initializer_decoration() const noexcept;
};

namespace detail {

// The forms packed, those of each syntax in its order, then those of a listing whose syntax the
// reader finds out.
constexpr std::size_t reader_forms_count = syntax_count + 1;

// Index syntax_count, one past the last row, stands for the found-out forms. The bound is tested
// first, so syntax_rows is never read past its end.
constexpr const DialectForms& dialect_forms_of(std::size_t index) noexcept {
  return index < syntax_count ? *syntax_rows[index].forms : found_out_assembler_forms;
}

// Changes ASCII letters only and leaves every other byte as it is. It needs no locale, so it can
// run at compile time: 'q' is 113, and 113 - 97 + 65 = 81 is 'Q'.
constexpr char upper(char c) noexcept {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// The sizes are compared first because this form of std::equal takes no end for b and would read
// past a shorter one.
constexpr bool same_in_upper(std::string_view a, std::string_view b) noexcept {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                            [](char x, char y) { return upper(x) == upper(y); });
}

// The word a unit's text opens with, past blanks and comment lines: the directive that shows a
// file to be a unit of its syntax.
constexpr std::string_view opening_word(const Unit& unit) noexcept {
  // Each piece is scanned as if it began a new line, and a null piece counts as empty text. A word
  // must therefore lie whole within one piece to be found whole.
  for (const char* piece : unit.before) {
    std::string_view text = piece == nullptr ? std::string_view() : std::string_view(piece);
    while (!text.empty()) {
      // find gives npos when the last line has no newline, and min turns that into the rest of the
      // text. The same clamp on end + 1 below keeps remove_prefix within the text and lets the
      // loop end.
      const std::size_t end = std::min(text.find('\n'), text.size());
      std::string_view line = text.substr(0, end);
      text.remove_prefix(std::min(end + 1, text.size()));
      line.remove_prefix(std::min(line.find_first_not_of(" \t"), line.size()));
      // A line of blanks is empty by now and is passed over like a comment. From "; note\n  .text
      // x" the first line is skipped, the second loses its two blanks, and ".text" is returned.
      if (!line.empty() && line[0] != ';' && line[0] != '#') {
        return line.substr(0, std::min(line.find_first_of(" \t"), line.size()));
      }
    }
  }
  // Reached when each line of each piece is blank or opens with ';' or '#'.
  return {};
}

// The words that open a unit in forms, packed at index: those it lists, then the opening word of
// each unit of the syntaxes that share its list, or for the forms found out, of every assembler's.
template <typename Visit>
constexpr void for_each_unit_word(const DialectForms& forms, std::size_t index, Visit visit) {
  // Room for 64 distinct words. at() throws past that, which is no constant expression, so a 65th
  // stops the build instead of overrunning the array.
  std::array<std::string_view, 64> seen{};
  std::size_t count = 0;
  // Passes a word on only the first time it comes, whatever its case. The listed words are added
  // first, so where a unit opens with one of them in another case, the list's spelling is the one
  // kept.
  const auto add = [&](std::string_view word, bool listed) {
    for (std::size_t i = 0; i < count; ++i) {
      if (same_in_upper(seen.at(i), word)) {
        return;
      }
    }
    seen.at(count++) = word;
    visit(word, listed);
  };
  for (const std::string_view word : forms.unit_directives) {
    add(word, true);
  }
  // Forms of any other grammar take their listed words alone, and the units' text is not looked
  // at.
  if (forms.grammar != Grammar::assembler) {
    return;
  }
  for (const CpuRow& cpu : cpu_rows) {
    for (const std::span<const Unit> units : units_of_both_kinds(cpu)) {
      for (const Unit& unit : units) {
        const DialectForms& own = *row_of(unit.syntax).forms;
        // Compared word by word: under GCC's sanitizers the addresses of two lists are no
        // constant to compare.
        if (own.grammar == Grammar::assembler &&
            (index == syntax_count ||
             std::equal(own.unit_directives.begin(), own.unit_directives.end(),
                        forms.unit_directives.begin(), forms.unit_directives.end()))) {
          // False marks the word as taken from a unit's text, which makes the packer store it in
          // capitals.
          add(opening_word(unit), false);
        }
      }
    }
  }
}

// The forms hold places in data_directives, words, radix_letters and text, and a directive holds
// places in the last two. A pool is thus only usable together with the others filled by the same
// packer.
template <std::size_t chars, std::size_t places, std::size_t letters, std::size_t directives>
struct ReaderPools {
  std::array<char, chars> text{};
  std::array<TextPlace, places> words{};
  std::array<RadixLetter, letters> radix_letters{};
  std::array<ReaderDirective, directives> data_directives{};
  std::array<ReaderForms, reader_forms_count> forms{};
};

// What a first pass counts, to size the pools.
struct PoolCounts {};

// Packs the forms into pools, or with PoolCounts only counts what they take.
template <typename Pools>
struct FormsPacker {
  // Stays null in the counting pass, so each use of it must sit under if constexpr (fills).
  // PoolCounts has no members, and an access outside that test would not compile.
  Pools* pools = nullptr;
  // Each counter is both the number of entries taken so far and the index of the next free one.
  // Both passes must advance them alike, since the totals of the first are the array sizes of the
  // second.
  std::size_t chars = 0;
  std::size_t places = 0;
  std::size_t letters = 0;
  std::size_t directives = 0;

  static constexpr bool fills = !std::is_same_v<Pools, PoolCounts>;

  // The place is taken before the counter moves: with chars at 10, a word of 3 characters gets
  // {10, 3} and the next starts at 13. No terminator is stored, and a text that occurs twice is
  // stored twice.
  constexpr TextPlace text(std::string_view text) noexcept {
    const TextPlace place = {static_cast<std::uint16_t>(chars),
                             static_cast<std::uint16_t>(text.size())};
    if constexpr (fills) {
      std::copy(text.begin(), text.end(), pools->text.begin() + static_cast<std::ptrdiff_t>(chars));
    }
    chars += text.size();
    return place;
  }

  // The places of one list lie side by side, because text() moves only the character counter and
  // nothing else takes a place during the loop.
  constexpr ListPlace words(std::span<const std::string_view> list) noexcept {
    const ListPlace place = {static_cast<std::uint16_t>(places),
                             static_cast<std::uint16_t>(list.size())};
    for (const std::string_view word : list) {
      const TextPlace at = text(word);
      if constexpr (fills) {
        pools->words[places] = at;
      }
      ++places;
    }
    return place;
  }

  // Capitals take as many characters as the original, so the counting pass can add the size
  // without converting anything.
  constexpr TextPlace text_in_upper(std::string_view text) noexcept {
    const TextPlace place = {static_cast<std::uint16_t>(chars),
                             static_cast<std::uint16_t>(text.size())};
    if constexpr (fills) {
      std::transform(text.begin(), text.end(),
                     pools->text.begin() + static_cast<std::ptrdiff_t>(chars), upper);
    }
    chars += text.size();
    return place;
  }

  // The count is found afterwards as places - start, since repeated words are dropped on the way
  // and their number is not known beforehand. If places goes from 40 to 46, the result is {40, 6}.
  constexpr ListPlace unit_words(const DialectForms& forms, std::size_t index) noexcept {
    const auto start = static_cast<std::uint16_t>(places);
    for_each_unit_word(forms, index, [this](std::string_view word, bool listed) {
      const TextPlace at = listed ? text(word) : text_in_upper(word);
      if constexpr (fills) {
        pools->words[places] = at;
      }
      ++places;
    });
    return {start, static_cast<std::uint16_t>(places - start)};
  }

  // The letters are copied by value, so the result needs no second lookup, unlike a word list,
  // whose entries are places in the character pool.
  constexpr ListPlace radix_letters(std::span<const RadixLetter> list) noexcept {
    const ListPlace place = {static_cast<std::uint16_t>(letters),
                             static_cast<std::uint16_t>(list.size())};
    for (const RadixLetter letter : list) {
      if constexpr (fills) {
        pools->radix_letters[letters] = letter;
      }
      ++letters;
    }
    return place;
  }

  // Braced initializers are evaluated in the order written, so the calls that advance the counters
  // run in a fixed order and lay the pools out the same way in both passes.
  constexpr ReaderNumbers numbers(const NumberForms& forms) noexcept {
    return {.prefixes_at = radix_letters(forms.prefixes),
            .sigils_at = radix_letters(forms.sigils),
            .suffix = forms.suffix,
            .leading_zero_radix = forms.leading_zero_radix,
            .unread_prefix = forms.unread_prefix,
            .a_value_written_at = text(forms.a_value_written),
            .immediate = forms.immediate};
  }

  constexpr ListPlace data_directives(std::span<const DataDirective> list) noexcept {
    // The directives are made here first because making one also packs its word and numbers, which
    // the counting pass must do too although it has no pool to store the result in. at() makes a
    // ninth directive in one list a build error.
    std::array<ReaderDirective, 8> made{};
    for (std::size_t i = 0; i < list.size(); ++i) {
      const DataDirective& directive = list[i];
      made.at(i) = {.word_at = text(directive.word),
                    .numbers = numbers(directive.numbers),
                    .unclosed_character = directive.unclosed_character,
                    .character_escapes = directive.character_escapes,
                    .strings = directive.strings,
                    .strings_only = directive.strings_only,
                    .gas_statement = directive.gas_statement};
    }
    const ListPlace place = {static_cast<std::uint16_t>(directives),
                             static_cast<std::uint16_t>(list.size())};
    for (std::size_t i = 0; i < list.size(); ++i) {
      if constexpr (fills) {
        pools->data_directives[directives] = made.at(i);
      }
      ++directives;
    }
    return place;
  }

  // The index goes along only for unit_words(), which has to tell the found-out forms from those
  // of a syntax. The remaining fields come from the forms alone.
  constexpr ReaderForms forms(const DialectForms& forms, std::size_t index) noexcept {
    return {.grammar = forms.grammar,
            .data_directives_at = data_directives(forms.data_directives),
            .numbers = numbers(forms.numbers),
            .comment_starts = forms.comment_starts,
            .name_starts = forms.name_starts,
            .name_chars = forms.name_chars,
            .character_quote = forms.character_quote,
            .string_quotes = forms.string_quotes,
            .unit_directives_at = unit_words(forms, index),
            .declaration_words_at = words(forms.declaration_words),
            .a_directive_at = text(forms.a_directive),
            .a_first_item_at = text(forms.a_first_item),
            .no_listing_at = text(forms.no_listing),
            .closing_directives_at = words(forms.closing_directives),
            .room_directives_at = words(forms.room_directives),
            .ram_decoration_at = text(forms.ram_decoration),
            .initializer_decoration_at = text(forms.initializer_decoration),
            .gas_semicolon = forms.gas_semicolon};
  }
};

// The first pass runs the same packer over the same forms as the filling pass below and keeps only
// the counters. A step that depended on which pass is running would make the sizes and offsets
// disagree.
constexpr FormsPacker<PoolCounts> reader_pool_counts = [] {
  FormsPacker<PoolCounts> counter;
  for (std::size_t i = 0; i < reader_forms_count; ++i) {
    counter.forms(dialect_forms_of(i), i);
  }
  return counter;
}();
// The casts to std::uint16_t would cut off a larger offset without a word, and a place would then
// point at other text. As no start or size exceeds its pool's total, bounding the totals bounds
// them all.
static_assert(reader_pool_counts.chars < 65536 && reader_pool_counts.places < 65536,
              "the offsets are 16-bit");

using PackedReaderPools = ReaderPools<reader_pool_counts.chars, reader_pool_counts.places,
                                      reader_pool_counts.letters, reader_pool_counts.directives>;

}  // namespace detail

/// Every syntax's forms and what they point to, packed.
inline constexpr detail::PackedReaderPools reader_pools = [] {
  detail::PackedReaderPools pools;
  // Only the pointer is given, so the four counters start at 0, as they did in the counting pass.
  detail::FormsPacker<detail::PackedReaderPools> packer{&pools};
  // The forms are stored in the order of syntax_rows with the found-out ones last, which is the
  // order the two lookups below index by.
  for (std::size_t i = 0; i < detail::reader_forms_count; ++i) {
    pools.forms.at(i) = packer.forms(detail::dialect_forms_of(i), i);
  }
  return pools;
}();

/// What the reader accepts in syntax.
inline const ReaderForms& reader_forms(Syntax syntax) noexcept {
  // The enumerator's value is the index, so the rows must stand in the order of the enumeration.
  // The index is not checked here.
  return reader_pools.forms[static_cast<std::size_t>(syntax)];
}

/// What the reader accepts in a listing whose syntax it finds out: the forms any assembler
/// writes.
inline const ReaderForms& found_out_reader_forms() noexcept {
  return reader_pools.forms[syntax_count];
}

namespace detail {

// The view is not null-terminated, and the next packed text follows directly after it, so its size
// has to be respected.
inline std::string_view text_at(TextPlace place) noexcept {
  return {reader_pools.text.data() + place.start, place.size};
}

// The character pool is passed from its beginning, not from the list's first word, because each
// word's place counts from the start of that pool.
inline TextList words_at(ListPlace place) noexcept {
  return {reader_pools.text.data(), reader_pools.words.data() + place.start, place.count};
}

inline std::span<const RadixLetter> radix_letters_at(ListPlace place) noexcept {
  return {reader_pools.radix_letters.data() + place.start, place.count};
}

}  // namespace detail

inline std::span<const RadixLetter> ReaderNumbers::prefixes() const noexcept {
  return detail::radix_letters_at(prefixes_at);
}
inline std::span<const RadixLetter> ReaderNumbers::sigils() const noexcept {
  return detail::radix_letters_at(sigils_at);
}
inline std::string_view ReaderNumbers::a_value_written() const noexcept {
  return detail::text_at(a_value_written_at);
}
inline std::string_view ReaderDirective::word() const noexcept {
  return detail::text_at(word_at);
}
// The directives lie in a pool of their own, so the span covers them directly. An empty list gives
// an empty span.
inline std::span<const ReaderDirective> ReaderForms::data_directives() const noexcept {
  return {reader_pools.data_directives.data() + data_directives_at.start, data_directives_at.count};
}
// The syntax's listed words come first, spelled as listed, and then any words added from the
// units' text, in capitals. A comparison with a listing's words has to allow for that difference
// in case.
inline TextList ReaderForms::unit_directives() const noexcept {
  return detail::words_at(unit_directives_at);
}
inline TextList ReaderForms::declaration_words() const noexcept {
  return detail::words_at(declaration_words_at);
}
inline TextList ReaderForms::closing_directives() const noexcept {
  return detail::words_at(closing_directives_at);
}
inline TextList ReaderForms::room_directives() const noexcept {
  return detail::words_at(room_directives_at);
}
inline std::string_view ReaderForms::a_directive() const noexcept {
  return detail::text_at(a_directive_at);
}
inline std::string_view ReaderForms::a_first_item() const noexcept {
  return detail::text_at(a_first_item_at);
}
inline std::string_view ReaderForms::no_listing() const noexcept {
  return detail::text_at(no_listing_at);
}
inline std::string_view ReaderForms::ram_decoration() const noexcept {
  return detail::text_at(ram_decoration_at);
}
inline std::string_view ReaderForms::initializer_decoration() const noexcept {
  return detail::text_at(initializer_decoration_at);
}

}  // namespace offsetdb
