// The lists of processors and syntaxes that messages, --help and --list-targets show, made from
// the rows as a reader of them would write them, so that no test writes a list out and a new row
// is in every expected text.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "targets/targets.hpp"

namespace offsetdb::testing {

// "a, b or c", or with and_word, "a, b and c".
inline std::string choices(const std::vector<std::string>& names,
                           std::string_view and_word = "or") {
  std::string text;
  for (std::size_t i = 0; i < names.size(); ++i) {
    // Appended piece by piece: GCC 12 takes a text put before a string for an overlapping copy.
    if (i + 1 == names.size() && i > 0) {
      text += ' ';
      text += and_word;
      text += ' ';
    } else if (i > 0) {
      text += ", ";
    }
    text += names[i];
  }
  return text;
}

// A processor's name and, in parentheses, its other names: "NAME (ALIAS, ...)".
inline std::string with_aliases(const CpuRow& cpu) {
  std::string text(cpu.name);
  std::string_view aliases = cpu.aliases;
  for (bool first = true; !aliases.empty(); first = false) {
    const std::size_t end = std::min(aliases.find(' '), aliases.size());
    text += first ? " (" : ", ";
    text += aliases.substr(0, end);
    aliases.remove_prefix(std::min(end + 1, aliases.size()));
    text += aliases.empty() ? ")" : "";
  }
  return text;
}

// Every processor with its other names, as a message offers them: "a (b), c or d".
inline std::string cpu_choices() {
  std::vector<std::string> names;
  for (const CpuRow& cpu : cpu_rows) {
    names.push_back(with_aliases(cpu));
  }
  return choices(names);
}

// The syntaxes of the processor's units, in their order.
inline std::vector<std::string> unit_syntaxes(const CpuRow& cpu) {
  std::vector<std::string> names;
  for (const Unit& unit : cpu.units) {
    names.emplace_back(row_of(unit.syntax).name);
  }
  return names;
}

// The syntaxes the processor's --const units are in, in their order: those of its units that
// supports_constant names.
inline std::vector<std::string> const_syntaxes(const CpuRow& cpu) {
  std::vector<std::string> names;
  for (const Unit& unit : cpu.units) {
    if (supports_constant(cpu.cpu, unit.syntax)) {
      names.emplace_back(row_of(unit.syntax).name);
    }
  }
  return names;
}

// What --list-targets writes: a line a processor, its names and the syntaxes of its units, and
// where it has any, "; --const:" and those its --const units are in.
inline std::string target_lines() {
  std::string text;
  for (const CpuRow& cpu : cpu_rows) {
    text += with_aliases(cpu);
    text += ':';
    for (const std::string& syntax : unit_syntaxes(cpu)) {
      text += ' ';
      text += syntax;
    }
    const std::vector<std::string> constant = const_syntaxes(cpu);
    text += constant.empty() ? "" : "; --const:";
    for (const std::string& syntax : constant) {
      text += ' ';
      text += syntax;
    }
    text += "\n";
  }
  return text;
}

// A paragraph of the help, from the line that holds opening to the next option's, its lines
// joined by a blank.
inline std::string help_paragraph(std::string_view help, std::string_view opening) {
  const std::size_t start = help.rfind('\n', help.find(opening)) + 1;
  std::string text;
  for (std::size_t at = start; at < help.size();) {
    const std::size_t end = help.find('\n', at);
    std::string_view line = help.substr(at, end - at);
    if (at != start && !line.starts_with("                         ")) {
      break;
    }
    line.remove_prefix(std::min(line.find_first_not_of(' '), line.size()));
    text += text.empty() ? "" : " ";
    text += line;
    at = end + 1;
  }
  return text;
}

}  // namespace offsetdb::testing
