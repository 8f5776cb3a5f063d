// The rules the targets' rows make at compile time: which processor a syntax implies, the
// longest label of each pair and why, and the most codes a processor's unit holds.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>

#include "targets/targets.hpp"

namespace offsetdb {

/// The processors that have the syntax, a bit for each.
constexpr unsigned processor_set(std::size_t syntax) noexcept {
  unsigned set = 0;
  for (std::size_t i = 0; i < cpu_count; ++i) {
    set |= (syntax_set(cpu_rows[i]) >> syntax & 1U) << i;
  }
  return set;
}

/// The syntaxes only one processor has: with them, that processor is meant.
constexpr unsigned own_syntaxes = [] {
  unsigned set = 0;
  for (std::size_t s = 0; s < syntax_count; ++s) {
    set |= (std::popcount(processor_set(s)) == 1 ? 1U : 0U) << s;
  }
  return set;
}();

/// For each syntax, the processor meant when --cpu is not given: the default, or where the
/// default lacks the syntax, the first that has it.
inline constexpr auto implied_cpus = [] {
  std::array<Cpu, syntax_count> cpus{};
  for (std::size_t s = 0; s < syntax_count; ++s) {
    cpus[s] = default_cpu;
    const unsigned set = processor_set(s);
    if ((set >> static_cast<unsigned>(cpus[s]) & 1U) == 0) {
      cpus[s] = static_cast<Cpu>(std::countr_zero(set));
    }
  }
  return cpus;
}();

/// A name made of the label: what comes before it and after it, the decoration of the unit's data
/// first.
struct NameForm {
  std::string_view decoration{};
  std::string_view before{};
  std::string_view after{};

  [[nodiscard]] constexpr std::size_t extra() const noexcept {
    return decoration.size() + before.size() + after.size();
  }
};

/// A character of a name as the assemblers read it, '.', '$' and '@' included, so that a local
/// label such as ".L{L}_next" counts whole.
constexpr bool is_name_character(char c) noexcept {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
         c == '.' || c == '$' || c == '@';
}

/// The longest of longest and of the names that text makes of "{L}", decoration before each.
constexpr NameForm longest_form(std::string_view text, NameForm longest,
                                std::string_view decoration = {}) noexcept {
  constexpr std::string_view label = "{L}";
  for (std::size_t at = text.find(label); at != std::string_view::npos;
       at = text.find(label, at + label.size())) {
    std::size_t begin = at;
    while (begin > 0 && is_name_character(text[begin - 1])) {
      --begin;
    }
    std::size_t end = at + label.size();
    while (end < text.size() && is_name_character(text[end])) {
      ++end;
    }
    const NameForm form = {decoration, text.substr(begin, at - begin),
                           text.substr(at + label.size(), end - at - label.size())};
    longest = form.extra() > longest.extra() ? form : longest;
  }
  return longest;
}

/// The same for each piece of pieces.
constexpr NameForm longest_form(const Pieces& pieces, NameForm longest) noexcept {
  for (const char* piece : pieces) {
    longest = piece == nullptr ? longest : longest_form(piece, longest);
  }
  return longest;
}

/// The longest name a listing or a decoder unit of kind makes of the label, in syntax for cpu.
constexpr NameForm longest_name(const CpuRow& cpu, const SyntaxRow& syntax,
                                UnitKind kind) noexcept {
  if (kind == UnitKind::plain) {
    NameForm longest = longest_form(syntax.layout.head, {});
    longest = longest_form(syntax.layout.empty, longest);
    return longest_form(syntax.plain_after, longest);
  }
  const std::optional<Unit> found = find_unit(cpu, syntax.syntax, kind);
  if (!found) {
    return {};
  }
  NameForm longest = longest_form(found->before, {});
  longest = longest_form(found->after, longest);
  longest = longest_form(syntax.layout.head, longest, found->decoration);
  return longest_form(syntax.layout.empty, longest, found->decoration);
}

/// The longest label of a pair, and what sets it: the tool, the longest name it takes, and the
/// longest name the listing or unit makes of the label; no tool where it is the program's own.
struct LabelLimit {
  std::size_t length = max_label_length;
  std::string_view tool{};
  std::size_t tool_limit = 0;
  NameForm form{};
};

/// The longest label of a listing or decoder unit of kind in syntax for cpu: as long as its
/// syntax's tools take its longest name, and, where the processor's C compiler has a limit, as
/// its C names, the C unit's of the same kind, for a C listing or any unit, which C calls.
constexpr LabelLimit label_limit(const CpuRow& cpu, const SyntaxRow& syntax,
                                 UnitKind kind) noexcept {
  const bool unit = kind != UnitKind::plain;
  LabelLimit limit;
  const auto lower = [&limit](std::size_t tool_limit, std::string_view tool, NameForm form) {
    if (tool_limit != 0 && tool_limit - std::min(tool_limit, form.extra()) < limit.length) {
      limit = {tool_limit - std::min(tool_limit, form.extra()), tool, tool_limit, form};
    }
  };
  lower(syntax.name_limit,
        syntax.limit_tool < 0 ? syntax.title
                              : tool_of(syntax, static_cast<std::size_t>(syntax.limit_tool)),
        longest_name(cpu, syntax, kind));
  const bool in_c = syntax.syntax == Syntax::c;
  // The processor's own C compiler: the first of its C tools.
  const std::string_view compiler =
      tool_of(row_of(Syntax::c), static_cast<std::size_t>(std::countr_zero(cpu.c_tools)));
  if (in_c || (unit && cpu.units_called_from_c && find_unit(cpu, syntax.syntax, kind))) {
    lower(cpu.c_name_limit, compiler,
          longest_name(cpu, row_of(Syntax::c), unit || in_c ? kind : UnitKind::in_place));
  }
  if (in_c) {
    lower(cpu.c_data_limit, compiler, {});
  }
  return limit;
}

/// The limit of every pair's label, and why, for each processor and syntax in their order, of a
/// listing and then of a decoder unit of each kind, three a pair in the order of UnitKind. Worked
/// out once, for the limits and their messages alike: each scans every unit's text, and a
/// compiler allows a constant only so many steps.
inline constexpr auto pair_label_limits = [] {
  std::array<LabelLimit, cpu_count * syntax_count * unit_kind_count> limits{};
  for (std::size_t i = 0; i < limits.size(); ++i) {
    limits[i] = label_limit(cpu_rows[i / unit_kind_count / syntax_count],
                            syntax_rows[i / unit_kind_count % syntax_count],
                            static_cast<UnitKind>(i % unit_kind_count));
  }
  return limits;
}();

/// The longest label of each pair, in the order of pair_label_limits.
inline constexpr auto label_limits = [] {
  std::array<std::uint8_t, pair_label_limits.size()> limits{};
  for (std::size_t i = 0; i < limits.size(); ++i) {
    limits[i] = static_cast<std::uint8_t>(pair_label_limits[i].length);
  }
  return limits;
}();

/// Where the limit of the label of a listing of kind in syntax for cpu lies in label_limits.
constexpr std::size_t label_limit_index(Cpu cpu, Syntax syntax, UnitKind kind) noexcept {
  return (static_cast<std::size_t>(cpu) * syntax_count + static_cast<std::size_t>(syntax)) *
             unit_kind_count +
         static_cast<std::size_t>(kind);
}
static_assert(max_label_length < 256, "the limits are 8-bit");

/// The most codes a processor's unit holds: as many as its NAME_len counts.
constexpr std::uint64_t max_codes(const CpuRow& cpu) noexcept {
  return cpu.size_bits >= 64 ? std::numeric_limits<std::uint64_t>::max()
                             : (std::uint64_t{1} << cpu.size_bits) - 1;
}

/// The most codes each processor's unit holds.
inline constexpr auto code_counts = [] {
  std::array<std::uint64_t, cpu_count> counts{};
  for (std::size_t i = 0; i < cpu_count; ++i) {
    counts[i] = max_codes(cpu_rows[i]);
  }
  return counts;
}();

}  // namespace offsetdb
