// Writes the targets' rows and their tool records (src/targets/toolchain_rows.hpp) as one table,
// which the build keeps as targets.tsv beside the program, for the tests, tools/ and .ci/run:
//   export_targets > targets.tsv
// Fields are separated by a tab, lists within a field by a blank; a line that begins with '#'
// names the fields of the lines of its kind, which follow it: "cpu" lines, one a processor in
// the order of --list-targets, then "syntax" lines, one a syntax in the order of --help. A
// reader finds a field by its name (tools/target_rows.sh), so that a new field breaks none.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "targets/targets.hpp"
#include "targets/toolchain_rows.hpp"

namespace {

std::string line;

void field(std::string_view text) {
  if (!line.empty()) {
    line += '\t';
  }
  line += text;
}

void end_line() {
  line += '\n';
  if (std::fputs(line.c_str(), stdout) == EOF) {
    std::perror("export_targets");
    std::exit(1);
  }
  line.clear();
}

// Which of a processor's syntaxes: those it has a unit in, those it has a plain listing alone
// in, or those it has a unit with read-only codes in.
enum class Kind { unit, plain, constant };
std::string syntaxes_of(offsetdb::Cpu cpu, Kind kind) {
  std::string list;
  for (const offsetdb::SyntaxRow& syntax : offsetdb::syntax_rows) {
    const bool unit = offsetdb::supports(cpu, syntax.syntax);
    if (kind == Kind::plain      ? offsetdb::reads_listing(cpu, syntax.syntax) && !unit
        : kind == Kind::constant ? offsetdb::supports_constant(cpu, syntax.syntax)
                                 : unit) {
      list.append(list.empty() ? "" : " ").append(syntax.name);
    }
  }
  return list;
}

// The C++ compiler and its flags that compile the processor's C unit as C++, where g++ is one
// of its C tools.
std::string cxx_of(const offsetdb::ToolRecord& record, const offsetdb::CpuRow& row) {
  constexpr unsigned gxx_tool = 0b10;
  if (!record.cxx_compiler.empty() || (row.c_tools & gxx_tool) == 0) {
    return std::string(record.cxx_compiler);
  }
  std::string command = "g++ -std=c++20";
  if (!record.cxx_flags.empty()) {
    command.append(" ").append(record.cxx_flags);
  }
  return command;
}

}  // namespace

int main() {
  using offsetdb::row_of;
  for (const std::string_view name : {"#cpu",
                                      "name",
                                      "aliases",
                                      "syntaxes",
                                      "listings",
                                      "size_bits",
                                      "compiler",
                                      "harness",
                                      "run",
                                      "cxx_flags",
                                      "drivers",
                                      "script",
                                      "script_syntaxes",
                                      "const_syntaxes",
                                      "const_script",
                                      "const_script_syntaxes",
                                      "c_compilers",
                                      "cpp_compilers",
                                      "cxx",
                                      "gnu_as",
                                      "label_uses",
                                      "family_flags",
                                      "packages",
                                      "example"}) {
    field(name);
  }
  end_line();
  for (const offsetdb::ToolRecord& record : offsetdb::tool_records) {
    const offsetdb::CpuRow& row = row_of(record.cpu);
    field("cpu");
    field(row.name);
    field(row.aliases);
    field(syntaxes_of(record.cpu, Kind::unit));
    field(syntaxes_of(record.cpu, Kind::plain));
    field(std::to_string(row.size_bits));
    field(record.compiler);
    field(record.harness);
    field(record.run);
    field(record.cxx_flags);
    field(record.drivers);
    field(record.script);
    field(record.script_syntaxes);
    field(syntaxes_of(record.cpu, Kind::constant));
    field(record.const_script);
    field(record.const_script_syntaxes);
    field(record.c_compilers);
    field(record.cpp_compilers.empty() ? record.c_compilers : record.cpp_compilers);
    field(cxx_of(record, row));
    field(record.gnu_as);
    field(record.label_uses);
    field(record.family_flags);
    field(record.packages);
    field(record.example);
    end_line();
  }
  for (const std::string_view name : {"#syntax", "name", "title", "tools", "packages"}) {
    field(name);
  }
  end_line();
  for (const offsetdb::SyntaxToolRecord& record : offsetdb::syntax_tool_records) {
    const offsetdb::SyntaxRow& row = row_of(record.syntax);
    field("syntax");
    field(row.name);
    field(row.title);
    field(row.tools);
    field(record.packages);
    end_line();
  }
  if (std::fflush(stdout) != 0) {
    std::perror("export_targets");
    return 1;
  }
  return 0;
}
