// The listing writer. Each syntax's row gives the layout of the data and each processor's row,
// for a decoder unit, the text around it; "{L}" in them stands for the label and "{N}" for the
// number of codes.
#include "listing/listing_writer.hpp"

#include <algorithm>
#include <array>
#include <iterator>

#include "common/decimal.hpp"
#include "common/rare.hpp"
#include "encoding/offset_code.hpp"
#include "targets/packed_text.hpp"

namespace offsetdb {
namespace {

// The forms of a code in each layout: the first of a line, and one that follows another, each
// set once. A layout's set is its separator and whether its codes are unsigned.
struct FormsKey {
  std::string_view separator;
  bool as_unsigned = false;

  constexpr bool operator==(const FormsKey&) const noexcept = default;
};

constexpr auto form_keys = [] {
  struct {
    std::array<FormsKey, syntax_count * 2> keys{};
    std::array<std::uint8_t, syntax_count> first_of_syntax{};
    std::array<std::uint8_t, syntax_count> next_of_syntax{};
    std::size_t count = 0;
  } found;
  const auto place = [&found](FormsKey key) {
    std::size_t at = 0;
    while (at < found.count && !(found.keys[at] == key)) {
      ++at;
    }
    found.keys[at] = key;
    found.count = std::max(found.count, at + 1);
    return static_cast<std::uint8_t>(at);
  };
  for (std::size_t i = 0; i < syntax_count; ++i) {
    const Layout& layout = syntax_rows[i].layout;
    found.first_of_syntax[i] = place({"", layout.unsigned_codes});
    found.next_of_syntax[i] = place({layout.separator, layout.unsigned_codes});
  }
  return found;
}();

// The indices alone, as the writer reads them: form_keys holds views, which would be relocated.
constexpr auto first_of_syntax = [] { return form_keys.first_of_syntax; }();
constexpr auto next_of_syntax = [] { return form_keys.next_of_syntax; }();

constexpr auto code_forms = [] {
  std::array<PackedForms, form_keys.count> forms{};
  for (std::size_t i = 0; i < forms.size(); ++i) {
    forms[i] = make_packed_forms(form_keys.keys[i].separator, form_keys.keys[i].as_unsigned);
  }
  return forms;
}();

// The layouts' texts as the writer reads them, seven a syntax in the order of Syntax: the
// layout's six, then what makes the data read-only.
constexpr std::size_t layout_fields = 7;

constexpr auto layout_views = [] {
  std::array<std::string_view, syntax_count * layout_fields> views{};
  for (std::size_t i = 0; i < syntax_count; ++i) {
    const Layout& layout = syntax_rows[i].layout;
    const std::array<std::string_view, layout_fields> fields = {
        layout.head, layout.empty,     layout.separator,           layout.line_break,
        layout.tail, layout.full_tail, syntax_rows[i].const_prefix};
    std::copy(fields.begin(), fields.end(),
              views.begin() + static_cast<std::ptrdiff_t>(i * layout_fields));
  }
  return views;
}();
constexpr auto layout_texts = pack_texts<layout_views>();

constexpr auto layout_flags = [] {
  std::array<std::array<bool, 2>, syntax_count> flags{};
  for (std::size_t i = 0; i < syntax_count; ++i) {
    flags[i] = {syntax_rows[i].layout.head_is_empty, syntax_rows[i].layout.unsigned_codes};
  }
  return flags;
}();

Layout layout_of(Syntax syntax) noexcept {
  const auto i = static_cast<std::size_t>(syntax);
  const std::size_t at = i * layout_fields;
  return {.head = layout_texts[at],
          .empty = layout_texts[at + 1],
          .separator = layout_texts[at + 2],
          .line_break = layout_texts[at + 3],
          .tail = layout_texts[at + 4],
          .full_tail = layout_texts[at + 5],
          .head_is_empty = layout_flags[i][0],
          .unsigned_codes = layout_flags[i][1]};
}

std::string_view const_prefix_of(const ListingStyle& style) noexcept {
  return style.constant ? layout_texts[static_cast<std::size_t>(style.syntax) * layout_fields + 6]
                        : std::string_view{};
}

constexpr std::size_t index_of(Syntax syntax) noexcept {
  return static_cast<std::size_t>(syntax);
}

// The units as the program carries them: their texts one after the other, and where each
// one's text before and after the data and its decoration lie in them, the plain units first,
// one a syntax, then the decoder units by processor, kind and syntax. Offsets rather than pointers,
// so that nothing in them needs relocating when the program starts.
struct PlacedUnit {
  TextPlace before;
  TextPlace after;
  TextPlace decoration;  // what the data's label begins with, before the label
};

// The kinds of decoder unit: every kind but the plain listing's, which is the first.
static_assert(UnitKind::plain == UnitKind{}, "the plain listing is the first kind");
constexpr std::size_t decoder_kind_count = unit_kind_count - 1;

constexpr std::size_t unit_count = syntax_count + cpu_count * decoder_kind_count * syntax_count;

// Where the unit of kind in syntax for cpu is placed.
constexpr std::size_t unit_index(std::size_t cpu, Syntax syntax, UnitKind kind) noexcept {
  return kind == UnitKind::plain
             ? index_of(syntax)
             : syntax_count +
                   (cpu * decoder_kind_count + static_cast<std::size_t>(kind) - 1) * syntax_count +
                   index_of(syntax);
}
static_assert(unit_index(cpu_count - 1, static_cast<Syntax>(syntax_count - 1),
                         static_cast<UnitKind>(unit_kind_count - 1)) == unit_count - 1,
              "the last processor's last unit is the last placed");

// A processor's pair without a unit: supports() keeps the writer from it.
constexpr Unit no_unit = {Syntax::masm, {}, {}, ""};

constexpr Unit unit_source(std::size_t index) noexcept {
  if (index < syntax_count) {
    return {syntax_rows[index].syntax, {}, syntax_rows[index].plain_after, ""};
  }
  const std::size_t decoder = index - syntax_count;
  const std::size_t cpu = decoder / (decoder_kind_count * syntax_count);
  const auto syntax = static_cast<Syntax>(decoder % syntax_count);
  const auto kind = static_cast<UnitKind>(1 + decoder / syntax_count % decoder_kind_count);
  return find_unit(cpu_rows[cpu], syntax, kind).value_or(no_unit);
}

// The texts are compared a character at a time up to the first that differs, the units' syntax
// and decoration before them, and a unit with itself not at all: clang's limit on the steps of a
// constant leaves no room for counting every text whole at each comparison.
constexpr bool same_text(const char* a, const char* b) noexcept {
  while (*a != '\0' && *a == *b) {
    ++a;
    ++b;
  }
  return *a == *b;
}

constexpr bool same_pieces(const Pieces& a, const Pieces& b) noexcept {
  for (std::size_t i = 0; i < a.size(); ++i) {
    if ((a[i] == nullptr) != (b[i] == nullptr) || (a[i] != nullptr && !same_text(a[i], b[i]))) {
      return false;
    }
  }
  return true;
}

constexpr bool same_unit(const Unit& a, const Unit& b) noexcept {
  return a.syntax == b.syntax && a.decoration == b.decoration && same_pieces(a.before, b.before) &&
         same_pieces(a.after, b.after);
}

// Every distinct unit's text, once: the C unit serves every processor.
template <typename Visit>
constexpr void for_each_distinct_unit(Visit visit) noexcept {
  for (std::size_t index = 0; index < unit_count; ++index) {
    const Unit unit = unit_source(index);
    std::size_t first = 0;
    while (first < index && !same_unit(unit_source(first), unit)) {
      ++first;
    }
    visit(index, first);
  }
}

constexpr std::size_t unit_texts_size = [] {
  std::size_t size = 0;
  for_each_distinct_unit([&size](std::size_t index, std::size_t first) {
    if (first == index) {
      const Unit unit = unit_source(index);
      for (const Pieces* pieces : {&unit.before, &unit.after}) {
        for (const char* piece : *pieces) {
          size += piece != nullptr ? std::string_view(piece).size() : 0;
        }
      }
      size += unit.decoration.size();
    }
  });
  return size;
}();

// Calls visit with every decoder unit of every processor.
template <typename Visit>
constexpr void for_each_unit(Visit visit) noexcept {
  for (const CpuRow& cpu : cpu_rows) {
    for (const std::span<const Unit> units : {cpu.units, cpu.const_units}) {
      for (const Unit& unit : units) {
        visit(unit);
      }
    }
  }
}

// The longest decoration of any unit.
constexpr std::size_t max_decoration = [] {
  std::size_t longest = 0;
  for_each_unit(
      [&longest](const Unit& unit) { longest = std::max(longest, unit.decoration.size()); });
  return longest;
}();

struct UnitTexts {
  std::array<char, unit_texts_size> text;
  std::array<PlacedUnit, unit_count> units;
};

// Apart, but for the units' places (below): a plain listing, a dialogue's, has a unit of no text.
OFFSETDB_RARE constexpr UnitTexts unit_texts = [] {
  UnitTexts texts{};
  std::size_t at = 0;
  const auto place = [&texts, &at](const Pieces& pieces) {
    const std::size_t start = at;
    for (const char* piece : pieces) {
      for (const char c : std::string_view(piece != nullptr ? piece : "")) {
        texts.text[at++] = c;
      }
    }
    return TextPlace{static_cast<std::uint16_t>(start), static_cast<std::uint16_t>(at - start)};
  };
  for_each_distinct_unit([&texts, &place](std::size_t index, std::size_t first) {
    const Unit unit = unit_source(index);
    if (first != index) {
      texts.units[index] = texts.units[first];
      return;
    }
    const TextPlace before = place(unit.before);
    const TextPlace after = place(unit.after);
    texts.units[index] = {before, after, place({unit.decoration.data()})};
  });
  return texts;
}();
static_assert(unit_texts_size < 65536, "the units' offsets are 16-bit");
constexpr std::array<PlacedUnit, unit_count> placed_units = unit_texts.units;

const PlacedUnit& placed_unit(const ListingStyle& style) noexcept {
  return placed_units[unit_index(static_cast<std::size_t>(style.cpu), style.syntax,
                                 unit_kind(style))];
}

std::string_view text_of(TextPlace span) noexcept {
  return {unit_texts.text.data() + span.start, span.size};
}

// The most bytes a text of the layout or unit expands to, with the longest label and count.
constexpr std::size_t expanded_bound(std::string_view pattern) noexcept {
  std::size_t bound = pattern.size();
  for (std::size_t at = 0; at + 3 <= pattern.size(); ++at) {
    if (pattern[at] == '{' && pattern[at + 2] == '}') {
      bound += pattern[at + 1] == 'L'   ? max_label_length + max_decoration
               : pattern[at + 1] == 'N' ? 20
                                        : 0;
    }
  }
  return bound;
}

constexpr std::size_t expanded_bound(const Pieces& pieces) noexcept {
  std::size_t bound = 0;
  for (const char* piece : pieces) {
    bound += piece != nullptr ? expanded_bound(std::string_view(piece)) : 0;
  }
  return bound;
}

constexpr bool units_fit(std::size_t start_room, std::size_t head_room,
                         std::size_t finish_room) noexcept {
  bool fit = true;
  for_each_unit([&](const Unit& unit) {
    const SyntaxRow& syntax = row_of(unit.syntax);
    const Layout& layout = syntax.layout;
    const std::size_t head = syntax.const_prefix.size() + expanded_bound(layout.head);
    const std::size_t finish =
        syntax.const_prefix.size() + expanded_bound(layout.empty) +
        expanded_bound(layout.full_tail) +
        std::max(expanded_bound(syntax.plain_after), expanded_bound(unit.after));
    fit = fit && expanded_bound(unit.before) + head <= start_room &&
          head + expanded_bound(layout.line_break) + 8 <= head_room && finish <= finish_room &&
          layout.separator.size() <= 3;
  });
  return fit;
}

// Copies text with its fields filled in: the label, after decoration, and the count.
char* expand(std::string_view pattern, std::string_view decoration, const ListingStyle& style,
             std::uint64_t count, char* out) noexcept {
  const std::string_view label(style.label.data(), std::min(style.label.size(), max_label_length));
  const Decimal number(count);
  for (std::size_t at = 0; at < pattern.size();) {
    const std::string_view rest(pattern.data() + at, pattern.size() - at);
    if (rest.starts_with("{L}")) {
      out = std::copy(decoration.begin(), decoration.end(), out);
      out = std::copy(label.begin(), label.end(), out);
      at += 3;
    } else if (rest.starts_with("{N}")) {
      out = std::copy(number.view().begin(), number.view().end(), out);
      at += 3;
    } else {
      *out++ = pattern[at++];
    }
  }
  return out;
}

}  // namespace

ListingWriter::ListingWriter(const ListingStyle& style) noexcept
    : style_(style),
      layout_(layout_of(style.syntax)),
      first_(&code_forms[first_of_syntax[index_of(style.syntax)]]),
      next_(&code_forms[next_of_syntax[index_of(style.syntax)]]),
      decoration_(text_of(placed_unit(style).decoration)),
      const_prefix_(const_prefix_of(style)) {
  static_assert(units_fit(max_start_size, max_head_size, max_finish_size),
                "a layout or unit outgrows the room its callers make");
}

char* ListingWriter::start(char* out) const noexcept {
  out = expand(text_of(placed_unit(style_).before), {}, style_, 0, out);
  // A head that is the whole listing of an empty text too need not wait for a code.
  if (layout_.head_is_empty) {
    out = data_start(layout_.head, out);
  }
  return out;
}

// A line break waits for the code that follows it, since MASM's comes after that code's comma.
char* ListingWriter::put(const unsigned char* codes, std::size_t count, char* out) noexcept {
  const Layout& layout = layout_;
  while (count > 0) {
    if (count_ == 0 || on_line_ == style_.per_line) {
      if (count_ == 0 && !layout.head_is_empty) {
        out = data_start(layout.head, out);
      } else if (count_ != 0) {
        out = std::copy(layout.line_break.begin(), layout.line_break.end(), out);
      }
      out = put_packed_forms(*first_, codes, 1, out);
      on_line_ = 1;
      ++count_;
      ++codes;
      --count;
      continue;
    }
    const std::size_t run = std::min<std::size_t>(count, style_.per_line - on_line_);
    out = put_packed_forms(*next_, codes, run, out);
    on_line_ += static_cast<std::uint32_t>(run);
    count_ += run;
    codes += run;
    count -= run;
  }
  return out;
}

char* ListingWriter::data_start(std::string_view head, char* out) const noexcept {
  out = std::copy(const_prefix_.begin(), const_prefix_.end(), out);
  return expand(head, decoration_, style_, 0, out);
}

char* ListingWriter::finish(char* out) const noexcept {
  const Layout& layout = layout_;
  if (count_ == 0) {
    if (!layout.head_is_empty) {
      out = data_start(layout.empty, out);
    }
  } else {
    out = expand(on_line_ == style_.per_line ? layout.full_tail : layout.tail, decoration_, style_,
                 0, out);
  }
  return expand(text_of(placed_unit(style_).after), {}, style_, count_, out);
}

}  // namespace offsetdb
