// What the command line says of the targets, made from their rows and rules at compile time: the
// lists in --help and in the usage errors, why a label or a text is refused, and the table
// --list-targets prints.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>

#include "targets/packed_text.hpp"
#include "targets/target_rules.hpp"
#include "targets/targets.hpp"

namespace offsetdb::target_messages {

/// Writes count items as "a, b or c"; put(sink, i) writes item i. With final_or false, the
/// last is joined by a comma too.
template <typename Put>
constexpr void put_choices(TextSink& sink, std::size_t count, Put put, bool final_or = true) {
  for (std::size_t i = 0; i < count; ++i) {
    if (i > 0) {
      sink.put(final_or && i + 1 == count ? " or " : ", ");
    }
    put(sink, i);
  }
}

/// Writes the processor's name and, in parentheses, its aliases.
constexpr void put_cpu_with_aliases(TextSink& sink, const CpuRow& cpu) {
  sink.put(cpu.name);
  bool first = true;
  any_word(cpu.aliases, [&sink, &first](std::string_view alias) {
    sink.put(first ? " (" : ", ");
    sink.put(alias);
    first = false;
    return false;
  });
  sink.put(first ? "" : ")");
}

/// The syntaxes' names, for an error: "masm, nasm, gas or c".
inline constexpr auto syntax_choices = make_text([](TextSink& sink) {
  put_choices(sink, syntax_count,
              [](TextSink& out, std::size_t i) { out.put(syntax_rows[i].name); });
});

/// The processors' names with their aliases, for an error.
inline constexpr auto cpu_choices = make_text([](TextSink& sink) {
  put_choices(sink, cpu_count,
              [](TextSink& out, std::size_t i) { put_cpu_with_aliases(out, cpu_rows[i]); });
});

/// The syntaxes for --help, the default marked.
inline constexpr auto syntax_help = make_text([](TextSink& sink) {
  put_choices(sink, syntax_count, [](TextSink& out, std::size_t i) {
    out.put(syntax_rows[i].name);
    out.put(syntax_rows[i].syntax == default_syntax ? " (default)" : "");
  });
});

/// Writes the syntaxes of set as "a, b or c", each after before.
constexpr void put_syntaxes(TextSink& sink, unsigned set, std::string_view before) {
  const auto count = static_cast<std::size_t>(std::popcount(set));
  std::size_t named = 0;
  for (std::size_t s = 0; s < syntax_count; ++s) {
    if ((set >> s & 1U) != 0) {
      sink.put(named == 0 ? "" : named + 1 == count ? " or " : ", ");
      sink.put(before);
      sink.put(syntax_rows[s].name);
      ++named;
    }
  }
}

/// Writes, each once, what messages call the families of the processors whose GNU as reads
/// their listings and ends a statement at ';' (with separates false: starts a comment there),
/// as "x86, AArch64 and the 68000".
constexpr void put_gas_families(TextSink& sink, bool separates) {
  const auto reads_gas = [separates](const CpuRow& cpu) {
    return (syntax_set(cpu, true) >> static_cast<unsigned>(Syntax::gas) & 1U) != 0 &&
           cpu.semicolon_separates == separates;
  };
  std::array<std::string_view, cpu_count> families{};
  std::size_t count = 0;
  for (const CpuRow& cpu : cpu_rows) {
    auto* const end = families.begin() + static_cast<std::ptrdiff_t>(count);
    if (reads_gas(cpu) && std::find(families.begin(), end, cpu.title) == end) {
      families[count++] = cpu.title;
    }
  }
  for (std::size_t i = 0; i < count; ++i) {
    sink.put(i == 0 ? "" : i + 1 == count ? " and " : ", ");
    sink.put(families[i]);
  }
}

/// The processors for --help, the default marked: grouped by the syntaxes they have, in the
/// order of their first processor, each group but that of every syntax shared by processors
/// after "with -s" and its syntaxes.
inline constexpr auto cpu_help = make_text([](TextSink& sink) {
  constexpr unsigned every_syntax = ((1U << syntax_count) - 1) & ~own_syntaxes;
  std::size_t groups_done = 0;
  std::size_t group_count = 0;
  for (std::size_t i = 0; i < cpu_count; ++i) {
    bool first_of_group = true;
    for (std::size_t j = 0; j < i; ++j) {
      first_of_group = first_of_group && syntax_set(cpu_rows[j]) != syntax_set(cpu_rows[i]);
    }
    group_count += first_of_group ? 1 : 0;
  }
  for (std::size_t i = 0; i < cpu_count; ++i) {
    const unsigned set = syntax_set(cpu_rows[i]);
    bool first_of_group = true;
    for (std::size_t j = 0; j < i; ++j) {
      first_of_group = first_of_group && syntax_set(cpu_rows[j]) != set;
    }
    if (!first_of_group) {
      continue;
    }
    sink.put(groups_done > 0 ? ", or " : "");
    if (set != every_syntax) {
      sink.put("with -s ");
      put_syntaxes(sink, set, "");
      sink.put(", ");
    }
    std::array<std::size_t, cpu_count> members{};
    std::size_t member_count = 0;
    for (std::size_t j = i; j < cpu_count; ++j) {
      if (syntax_set(cpu_rows[j]) == set) {
        members[member_count++] = j;
      }
    }
    const bool last_group = ++groups_done == group_count;
    put_choices(
        sink, member_count,
        [&members](TextSink& out, std::size_t m) {
          out.put(cpu_rows[members[m]].name);
          out.put(cpu_rows[members[m]].cpu == default_cpu ? " (default)" : "");
        },
        last_group);
  }
});

/// Writes text at most width characters a line: the first line after first, the others after
/// indent blanks, each ending in a line break.
constexpr void put_wrapped(TextSink& sink, std::string_view first, std::size_t indent,
                           std::string_view text, std::size_t width = 80) {
  constexpr std::string_view blanks = "                                        ";
  sink.put(first);
  std::size_t column = first.size();
  bool line_empty = true;
  while (!text.empty()) {
    const std::size_t end = std::min(text.find(' '), text.size());
    const std::string_view word = text.substr(0, end);
    if (!line_empty && column + 1 + word.size() > width) {
      sink.put("\n");
      sink.put(blanks.substr(0, indent));
      column = indent;
      line_empty = true;
    }
    if (!line_empty) {
      sink.put(" ");
      ++column;
    }
    sink.put(word);
    column += word.size();
    line_empty = false;
    text.remove_prefix(std::min(end + 1, text.size()));
  }
  sink.put("\n");
}

/// True when the processor's row lists syntax for the plain listing alone.
constexpr bool has_listing(const CpuRow& cpu, Syntax syntax) noexcept {
  return std::find(cpu.listings.begin(), cpu.listings.end(), syntax) != cpu.listings.end();
}

/// For each processor, what it says when the default syntax is not one it has: " has no MASM
/// unit or listing (-s masm is the default): add -s gas or -s c"; empty for one that has it.
inline constexpr auto missing_default_syntax =
    make_texts<cpu_count>([](TextSink& sink, std::size_t i) {
      const SyntaxRow& syntax = row_of(default_syntax);
      const CpuRow& cpu = cpu_rows[i];
      if (!find_unit(cpu, syntax.syntax)) {
        const bool listing = has_listing(cpu, syntax.syntax);
        sink.put(" has no ");
        sink.put(syntax.title);
        sink.put(listing ? " unit (-s " : " unit or listing (-s ");
        sink.put(syntax.name);
        sink.put(" is the default");
        if (listing) {
          sink.put("; ");
          sink.put(cpu.lacking);
        }
        sink.put("): add ");
        put_syntaxes(sink, syntax_set(cpu), "-s ");
      }
    });

/// For each processor and syntax in their order, what it says when -s named a syntax the
/// processor lacks: " has no nasm unit or listing: write -s gas or -s c instead", saying why
/// where a syntax is one other processor's alone or the processor's row says; empty where it
/// has the syntax.
inline constexpr auto missing_syntax =
    make_texts<cpu_count * syntax_count>([](TextSink& sink, std::size_t i) {
      const CpuRow& cpu = cpu_rows[i / syntax_count];
      const std::size_t syntax = i % syntax_count;
      if (!find_unit(cpu, syntax_rows[syntax].syntax)) {
        sink.put(" has no ");
        sink.put(syntax_rows[syntax].title);
        if (has_listing(cpu, syntax_rows[syntax].syntax)) {
          sink.put(" unit (");
          sink.put(cpu.lacking);
          sink.put(")");
        } else {
          sink.put(" unit or listing");
        }
        if ((own_syntaxes >> syntax & 1U) != 0) {
          sink.put(", which only ");
          sink.put(cpu_rows[std::countr_zero(processor_set(syntax))].name);
          sink.put(" has");
        }
        sink.put(": write ");
        put_syntaxes(sink, syntax_set(cpu), "-s ");
        sink.put(" instead");
      }
    });

/// For each processor and syntax in their order, what it says when --const asks for a unit the
/// pair lacks: " has no --const unit in SPIM: SPIM has no read-only segment"; empty where it has
/// the unit.
inline constexpr auto missing_constant =
    make_texts<cpu_count * syntax_count>([](TextSink& sink, std::size_t i) {
      const CpuRow& cpu = cpu_rows[i / syntax_count];
      const SyntaxRow& syntax = syntax_rows[i % syntax_count];
      if (find_unit(cpu, syntax.syntax, UnitKind::to_buffer)) {
        return;
      }
      sink.put(" has no --const unit in ");
      sink.put(syntax.title);
      if (!syntax.const_lacking.empty()) {
        sink.put(": ");
        sink.put(syntax.const_lacking);
      }
      if (const unsigned others = syntax_set(cpu.const_units); others != 0) {
        sink.put(": write ");
        put_syntaxes(sink, others, "-s ");
        sink.put(" instead");
      }
    });

/// Why a label is too long, in the order of label_limits: empty where the limit is the program's
/// own, else ": at most 57 characters in a ca65 unit for NAME: cc65 takes names of at most 64
/// characters, and the unit's longest name is NAME_decode", NAME the processor's.
inline constexpr auto label_limit_texts =
    make_texts<cpu_count * syntax_count * unit_kind_count>([](TextSink& sink, std::size_t i) {
      const CpuRow& cpu = cpu_rows[i / unit_kind_count / syntax_count];
      const SyntaxRow& syntax = syntax_rows[i / unit_kind_count % syntax_count];
      const auto kind = static_cast<UnitKind>(i % unit_kind_count);
      const bool unit = kind != UnitKind::plain;
      const LabelLimit& limit = pair_label_limits[i];
      if (limit.tool.empty()) {
        return;
      }
      sink.put(": at most ");
      sink.put_number(limit.length);
      sink.put(" characters in a ");
      sink.put(syntax.title);
      sink.put(unit ? " unit for " : " listing for ");
      sink.put(cpu.name);
      sink.put(": ");
      sink.put(limit.tool);
      sink.put(" takes names of at most ");
      sink.put_number(limit.tool_limit);
      if (limit.form.extra() == 0) {
        sink.put(" characters for an array it initialises, as NAME is");
        return;
      }
      sink.put(" characters, and the ");
      sink.put(unit ? "unit" : "listing");
      sink.put("'s longest name is ");
      sink.put(limit.form.decoration);
      sink.put(limit.form.before);
      sink.put("NAME");
      sink.put(limit.form.after);
    });

/// For each processor, why a text is too long for its unit: "too long: a unit for NAME holds at
/// most 65535 codes".
inline constexpr auto code_limits = make_texts<cpu_count>([](TextSink& sink, std::size_t i) {
  sink.put("too long: a unit for ");
  sink.put(cpu_rows[i].name);
  sink.put(" holds at most ");
  sink.put_number(max_codes(cpu_rows[i]));
  sink.put(" codes");
});

/// The lines of --list-targets: each processor, its aliases, and the syntaxes of its units, then,
/// where it has any, "; --const:" and those of its units with read-only codes. A reader that
/// wants the syntaxes alone takes the line up to the ';'.
inline constexpr auto target_table = make_text([](TextSink& sink) {
  for (const CpuRow& cpu : cpu_rows) {
    put_cpu_with_aliases(sink, cpu);
    const auto put_names = [&sink](std::span<const Unit> units) {
      for (const Unit& unit : units) {
        sink.put(" ");
        sink.put(row_of(unit.syntax).name);
      }
    };
    sink.put(":");
    put_names(cpu.units);
    sink.put(cpu.const_units.empty() ? "" : "; --const:");
    put_names(cpu.const_units);
    sink.put("\n");
  }
});

}  // namespace offsetdb::target_messages
