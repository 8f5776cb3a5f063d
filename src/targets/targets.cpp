// The lookups by name and the reserved labels, from the rows. What they read at run time is
// made from the rows at compile time as packed texts and small numbers.
#include "targets/targets.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <iterator>
#include <optional>

#include "common/char_class.hpp"
#include "targets/packed_text.hpp"
#include "targets/reserved_names.inc"
#include "targets/reserved_names_8bit.inc"
#include "targets/reserved_names_c.inc"

namespace offsetdb {

/// A sorted table of names laid out one after the other, without a pointer for each, and a mark
/// for each: its ReservedKind times 16 and the bits of the tools that refused it.
struct ReservedNames {
  const char* names;
  const std::uint16_t* starts;  // count + 1 of them, the last the end of the names
  const std::uint8_t* marks;    // count of them
  std::size_t count;

  [[nodiscard]] std::string_view name(std::size_t i) const noexcept {
    return {names + starts[i], static_cast<std::size_t>(starts[i + 1] - starts[i])};
  }

  // Where the table holds name; in lower case, when any_case.
  [[nodiscard]] std::optional<std::size_t> find(std::string_view name_sought,
                                                bool any_case) const noexcept {
    std::array<char, 256> lowered{};
    if (any_case) {
      if (name_sought.size() > lowered.size()) {
        return std::nullopt;  // longer than any label
      }
      std::transform(name_sought.begin(), name_sought.end(), lowered.begin(), to_lower);
      name_sought = {lowered.data(), name_sought.size()};
    }
    std::size_t low = 0;
    std::size_t high = count;
    while (low < high) {
      const std::size_t middle = low + (high - low) / 2;
      if (name(middle) < name_sought) {
        low = middle + 1;
      } else {
        high = middle;
      }
    }
    if (low < count && name(low) == name_sought) {
      return low;
    }
    return std::nullopt;
  }
};

namespace {

// Made where it is read, its addresses taken by the code: a table of them would be relocated.
template <std::size_t starts>
ReservedNames table_of(const char* names, const std::array<std::uint16_t, starts>& where,
                       const std::uint8_t* marks = nullptr) noexcept {
  return {names, where.data(), marks, starts - 1};
}

ReservedNames table_of(ReservedTable table) noexcept {
  using namespace reserved_names;
  switch (table) {
    case ReservedTable::none:
      break;
    case ReservedTable::masm:
      return table_of(masm_names, masm_starts, masm_marks.data());
    case ReservedTable::nasm:
      return table_of(nasm_names, nasm_starts, nasm_marks.data());
    case ReservedTable::gas:
      return table_of(gas_names, gas_starts, gas_marks.data());
    case ReservedTable::c:
      // Its marks are read where the processor is known: wider than the others', since C has
      // more tools than the others' marks have bits for.
      return table_of(c_names, c_starts);
    case ReservedTable::spim:
      return table_of(spim_names, spim_starts, spim_marks.data());
    case ReservedTable::ca65:
      return table_of(ca65_names, ca65_starts, ca65_marks.data());
  }
  return {"", nullptr, nullptr, 0};
}

// The macros the C preprocessor of a .S file predefines, each marked with a bit for each
// processor of cpp_cpus that it predefines it for.
ReservedNames cpp_table() noexcept {
  return table_of(reserved_names::cpp_names, reserved_names::cpp_starts);
}

// Where each processor is in the processors a table marks, cpp_cpus or c_cpus; none for one
// the table has no bit for.
template <std::size_t count>
constexpr auto positions_in(const char* const (&cpus)[count]) noexcept {
  std::array<std::optional<unsigned>, cpu_count> positions{};
  for (std::size_t i = 0; i < cpu_count; ++i) {
    for (std::size_t p = 0; p < count; ++p) {
      if (std::string_view(cpus[p]) == cpu_rows[i].name) {
        positions[i] = static_cast<unsigned>(p);
      }
    }
  }
  return positions;
}
constexpr auto cpp_positions = positions_in(reserved_names::cpp_cpus);
constexpr auto c_positions = positions_in(reserved_names::c_cpus);
static_assert(std::size(reserved_names::cpp_cpus) <= 32, "a processor a bit of 32");
static_assert(std::size(reserved_names::c_cpus) <= 16, "a processor a bit of 16");

// Each processor with a C unit has its bit in the C table, so that none is left unchecked.
constexpr bool c_table_is_complete() noexcept {
  for (std::size_t i = 0; i < cpu_count; ++i) {
    if (find_unit(cpu_rows[i], Syntax::c) && !c_positions[i]) {
      return false;
    }
  }
  return true;
}
static_assert(c_table_is_complete(), "a processor with a C unit has no bit in c_cpus");

bool equal_in_any_case(std::string_view a, std::string_view b) noexcept {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return to_lower(x) == y; });
}

// The texts of each row's fields, a row's one after the other, as pack_texts takes them.
template <const auto& rows, auto... fields>
constexpr auto row_text_views() noexcept {
  std::array<std::string_view, std::size(rows) * sizeof...(fields)> views{};
  std::size_t at = 0;
  for (const auto& row : rows) {
    ((views[at++] = row.*fields), ...);
  }
  return views;
}

// Every name --cpu takes, two places a processor: its name, then its aliases.
constexpr auto cpu_name_views = row_text_views<cpu_rows, &CpuRow::name, &CpuRow::aliases>();
constexpr auto cpu_names = pack_texts<cpu_name_views>();

constexpr auto syntax_name_views = row_text_views<syntax_rows, &SyntaxRow::name>();
constexpr auto syntax_names = pack_texts<syntax_name_views>();

// Each processor's syntaxes, and those it reads listings in.
constexpr auto syntax_sets_of(bool listings) noexcept {
  std::array<std::uint32_t, cpu_count> sets{};
  for (std::size_t i = 0; i < cpu_count; ++i) {
    sets[i] = syntax_set(cpu_rows[i], listings);
  }
  return sets;
}
constexpr auto syntax_sets = syntax_sets_of(false);
constexpr auto listing_sets = syntax_sets_of(true);

// Each processor's syntaxes with a unit whose codes lie in read-only memory.
constexpr auto constant_sets = [] {
  std::array<std::uint32_t, cpu_count> sets{};
  for (std::size_t i = 0; i < cpu_count; ++i) {
    sets[i] = syntax_set(cpu_rows[i].const_units);
  }
  return sets;
}();

// Each processor's reserved texts, in the order of register_fields.
enum RegisterField : std::size_t { fixed, numbered, any_numbered, sized, size_letters, words };
constexpr std::size_t register_fields = 6;

constexpr auto register_views = [] {
  std::array<std::string_view, cpu_count * register_fields> views{};
  for (std::size_t i = 0; i < cpu_count; ++i) {
    const RegisterNames& names = cpu_rows[i].registers;
    const std::array<std::string_view, register_fields> fields = {
        names.fixed, names.numbered,     names.any_numbered,
        names.sized, names.size_letters, cpu_rows[i].words};
    std::copy(fields.begin(), fields.end(),
              views.begin() + static_cast<std::ptrdiff_t>(i * register_fields));
  }
  return views;
}();
constexpr auto register_texts = pack_texts<register_views>();

std::string_view register_text(Cpu cpu, RegisterField field) noexcept {
  return register_texts[static_cast<std::size_t>(cpu) * register_fields + field];
}

// Each syntax's keywords, one after the other, and its rule with where they lie in them.
constexpr std::size_t keyword_count = [] {
  std::size_t count = 0;
  for (const SyntaxRow& row : syntax_rows) {
    count += row.reserved.keywords.size();
  }
  return count;
}();
constexpr auto keyword_views = [] {
  std::array<std::string_view, keyword_count> views{};
  std::size_t at = 0;
  for (const SyntaxRow& row : syntax_rows) {
    for (const std::string_view keyword : row.reserved.keywords) {
      views.at(at++) = keyword;
    }
  }
  return views;
}();
constexpr auto keyword_texts = pack_texts<keyword_views>();

// A syntax's ReservedRule as the program carries it: its keywords an offset and a count.
struct PackedRule {
  ReservedTable table;
  bool any_case;
  bool as_written;
  bool processor_names;
  ListPlace keywords;
  bool implementation_names;
  bool preprocessor_names;
  bool per_processor;

  [[nodiscard]] TextList keyword_list() const noexcept {
    return {keyword_texts.chars.data(), keyword_texts.spans.data() + keywords.start,
            keywords.count};
  }
};

constexpr auto rules = [] {
  std::array<PackedRule, syntax_count> all{};
  std::size_t at = 0;
  for (std::size_t i = 0; i < syntax_count; ++i) {
    const ReservedRule& rule = syntax_rows[i].reserved;
    all[i] = {rule.table,
              rule.any_case,
              rule.as_written,
              rule.processor_names,
              {static_cast<std::uint16_t>(at), static_cast<std::uint16_t>(rule.keywords.size())},
              rule.implementation_names,
              rule.preprocessor_names,
              rule.per_processor};
    at += rule.keywords.size();
  }
  return all;
}();

// Each syntax's title and its tools, and each processor's C tools, its GNU as's ';'.
constexpr auto syntax_text_views =
    row_text_views<syntax_rows, &SyntaxRow::title, &SyntaxRow::tools>();
constexpr auto syntax_texts = pack_texts<syntax_text_views>();

constexpr auto c_tools = [] {
  std::array<std::uint8_t, cpu_count> tools{};
  for (std::size_t i = 0; i < cpu_count; ++i) {
    tools[i] = cpu_rows[i].c_tools;
  }
  return tools;
}();

// What each processor's GNU as does with comments: whether ';' ends a statement, and what else
// opens a comment on a line.
struct GasComments {
  bool semicolon_separates = true;
  char comment = 0;
};

constexpr auto gas_comments = [] {
  std::array<GasComments, cpu_count> comments{};
  for (std::size_t i = 0; i < cpu_count; ++i) {
    comments[i] = {cpu_rows[i].semicolon_separates, cpu_rows[i].gas_comment};
  }
  return comments;
}();

// The number that name's last one or two characters give when they are digits, and where they
// begin; nothing when they are not, or when a number of two digits begins with a zero and
// strict asks for the tools' own way of writing it.
struct Numbered {
  std::size_t digits_at;
  unsigned number;
};

std::optional<Numbered> trailing_number(std::string_view name, bool strict) noexcept {
  const auto digits_at =
      static_cast<std::size_t>(std::find_if(name.begin(), name.end(), is_digit) - name.begin());
  const std::string_view digits(name.data() + digits_at, name.size() - digits_at);
  if (digits.empty() || digits.size() > 2 || (strict && digits.size() == 2 && digits[0] == '0') ||
      !std::all_of(digits.begin(), digits.end(), is_digit)) {
    return std::nullopt;
  }
  unsigned number = 0;
  for (const char c : digits) {
    number = number * 10U + unsigned(c - '0');
  }
  return Numbered{digits_at, number};
}

// True when name is one of the families of list followed by one of its numbers, as the tools
// write them (no leading zero), in any case. Each word of list is a family's name and its
// highest number, "x30" for x0 to x30.
bool is_numbered(std::string_view list, std::string_view name) noexcept {
  const std::optional<Numbered> found = trailing_number(name, true);
  return found && any_word(list, [&name, &found](std::string_view word) {
           const std::optional<Numbered> last = trailing_number(word, false);
           return last &&
                  equal_in_any_case({name.data(), found->digits_at},
                                    {word.data(), last->digits_at}) &&
                  found->number <= last->number;
         });
}

// True when name is one of the families of list followed by one or two digits, and for the
// sized family, a size letter after them, in any case.
bool is_any_numbered(std::string_view list, std::string_view sized, std::string_view letters,
                     std::string_view name) noexcept {
  return any_word(list, [&](std::string_view family) {
    if (name.size() <= family.size() || !equal_in_any_case({name.data(), family.size()}, family)) {
      return false;
    }
    std::string_view rest(name.data() + family.size(), name.size() - family.size());
    if (family == sized && !rest.empty() &&
        letters.find(to_lower(rest.back())) != std::string_view::npos) {
      rest.remove_suffix(1);
    }
    return !rest.empty() && rest.size() <= 2 && std::all_of(rest.begin(), rest.end(), is_digit);
  });
}

bool is_listed(std::string_view list, std::string_view name) noexcept {
  return any_word(list, [name](std::string_view word) { return equal_in_any_case(name, word); });
}

bool is_register(std::string_view name, Cpu cpu) noexcept {
  return is_listed(register_text(cpu, fixed), name) ||
         is_numbered(register_text(cpu, numbered), name) ||
         is_any_numbered(register_text(cpu, any_numbered), register_text(cpu, sized),
                         register_text(cpu, size_letters), name);
}

}  // namespace

std::optional<Syntax> syntax_named(std::string_view name) noexcept {
  for (std::size_t i = 0; i < syntax_count; ++i) {
    if (name == syntax_names[i]) {
      return static_cast<Syntax>(i);
    }
  }
  return std::nullopt;
}

std::optional<Cpu> cpu_named(std::string_view name) noexcept {
  for (std::size_t i = 0; i < cpu_count; ++i) {
    if (name == cpu_names[i * 2] ||
        (!name.empty() && any_word(cpu_names[i * 2 + 1],
                                   [name](std::string_view alias) { return name == alias; }))) {
      return static_cast<Cpu>(i);
    }
  }
  return std::nullopt;
}

std::string_view name_of(Syntax syntax) noexcept {
  return syntax_names[static_cast<std::size_t>(syntax)];
}

std::string_view name_of(Cpu cpu) noexcept {
  return cpu_names[static_cast<std::size_t>(cpu) * 2];
}

std::string_view title_of(Syntax syntax) noexcept {
  return syntax_texts[static_cast<std::size_t>(syntax) * 2];
}

std::string_view tool_of(Syntax syntax, std::size_t bit) noexcept {
  return tool_in(syntax_texts[static_cast<std::size_t>(syntax) * 2 + 1], bit);
}

bool semicolon_separates(Cpu cpu) noexcept {
  return gas_comments[static_cast<std::size_t>(cpu)].semicolon_separates;
}

char gas_comment(Cpu cpu) noexcept {
  return gas_comments[static_cast<std::size_t>(cpu)].comment;
}

bool supports(Cpu cpu, Syntax syntax) noexcept {
  return (syntax_sets[static_cast<std::size_t>(cpu)] >> static_cast<unsigned>(syntax) & 1U) != 0;
}

bool has_const_listing(Syntax syntax) noexcept {
  constexpr std::uint32_t syntaxes = [] {
    std::uint32_t set = 0;
    for (const SyntaxRow& row : syntax_rows) {
      set |= row.const_prefix.empty() ? 0U : 1U << static_cast<unsigned>(row.syntax);
    }
    return set;
  }();
  return (syntaxes >> static_cast<unsigned>(syntax) & 1U) != 0;
}

bool supports_constant(Cpu cpu, Syntax syntax) noexcept {
  return (constant_sets[static_cast<std::size_t>(cpu)] >> static_cast<unsigned>(syntax) & 1U) != 0;
}

bool reads_listing(Cpu cpu, Syntax syntax) noexcept {
  return (listing_sets[static_cast<std::size_t>(cpu)] >> static_cast<unsigned>(syntax) & 1U) != 0;
}

bool has_preprocessor_names(Cpu cpu) noexcept {
  return cpp_positions[static_cast<std::size_t>(cpu)].has_value();
}

std::optional<Reservation> reservation_of(std::string_view name, Syntax syntax, Cpu cpu) noexcept {
  const PackedRule& rule = rules[static_cast<std::size_t>(syntax)];
  const ReservedNames table = table_of(rule.table);
  // The tools the table marks for name, which say more than the rule that also refuses it.
  std::optional<std::size_t> found;
  if (rule.any_case) {
    found = table.find(name, true);
  }
  if (!found && rule.as_written) {
    found = table.find(name, false);
  }
  // Only the C table is marked by processor: its names for the processors whose compilers
  // refused them.
  if (const std::optional<unsigned> position = c_positions[static_cast<std::size_t>(cpu)];
      found && rule.per_processor &&
      (!position || (unsigned{reserved_names::c_processors[*found]} >> *position & 1U) == 0)) {
    found.reset();
  }
  // A mark is the name's kind and the bits of the tools that refuse it; of a table marked by
  // processor, the processor's own C tools only.
  const unsigned mark = !found               ? 0U
                        : rule.per_processor ? unsigned{reserved_names::c_marks[*found]}
                                             : unsigned{table.marks[*found]};
  const unsigned kind_shift = rule.per_processor ? 8U : 4U;
  const auto tools = static_cast<std::uint8_t>(
      mark & ((1U << kind_shift) - 1) &
      (rule.per_processor ? unsigned{c_tools[static_cast<std::size_t>(cpu)]} : 15U));
  if (rule.implementation_names && name.size() >= 2 && name[0] == '_' &&
      (name[1] == '_' || (name[1] >= 'A' && name[1] <= 'Z'))) {
    return Reservation{ReservedKind::compiler_name, 0};
  }
  if (rule.processor_names && is_register(name, cpu)) {
    return Reservation{ReservedKind::register_name, tools};
  }
  if (rule.processor_names && is_listed(register_text(cpu, words), name)) {
    return Reservation{ReservedKind::directive, tools};
  }
  if (const TextList keywords = rule.keyword_list();
      std::find(keywords.begin(), keywords.end(), name) != keywords.end()) {
    return Reservation{ReservedKind::keyword, tools};
  }
  if (found) {
    return Reservation{static_cast<ReservedKind>(mark >> kind_shift), tools};
  }
  if (const std::optional<unsigned> position = cpp_positions[static_cast<std::size_t>(cpu)];
      rule.preprocessor_names && position) {
    if (const std::optional<std::size_t> macro = cpp_table().find(name, false);
        macro && (reserved_names::cpp_marks[*macro] >> *position & 1U) != 0) {
      return Reservation{ReservedKind::predefined_by_cpp, 0};
    }
  }
  return std::nullopt;
}

bool is_reserved_label(std::string_view name, Syntax syntax, Cpu cpu) noexcept {
  return reservation_of(name, syntax, cpu).has_value();
}

}  // namespace offsetdb
