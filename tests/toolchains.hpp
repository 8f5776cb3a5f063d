// What the tests that run the assemblers, compilers and emulators share: commands with the
// test's folders filled in, tools that may be missing, and each processor's tools here.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "targets/targets.hpp"
#include "targets/toolchain_rows.hpp"
#include "test_support.hpp"

namespace offsetdb::testing {

using Command = std::vector<std::string>;

// Fills in {dir}, {source} (the tests' own folder) and {examples} in a command.
inline Command expand(const Command& command, const TempDir& dir) {
  Command expanded;
  for (std::string word : command) {
    for (const auto& [field, value] : {std::pair<std::string, std::string>{"{dir}", dir.path()},
                                       {"{source}", OFFSETDB_SOURCE_DIR "/tests"},
                                       {"{examples}", OFFSETDB_SOURCE_DIR "/examples"}}) {
      for (std::size_t at = word.find(field); at != std::string::npos; at = word.find(field)) {
        word.replace(at, field.size(), value);
      }
    }
    expanded.push_back(word);
  }
  return expanded;
}

// Skips the test when a tool the commands run is missing, except under CI=true, where every
// tool is installed and a missing one fails it.
inline void require_tools(const std::vector<Command>& commands) {
  for (const Command& command : commands) {
    if (command[0].find('/') == std::string::npos && !find_on_path(command[0])) {
      const char* ci = std::getenv("CI");
      if (ci != nullptr && std::string(ci) == "true") {
        FAIL() << command[0] << " is not installed";
      }
      GTEST_SKIP() << command[0] << " is not installed";
    }
  }
}

inline bool lacks_tools(const std::vector<Command>& commands) {
  require_tools(commands);
  return ::testing::Test::IsSkipped() || ::testing::Test::HasFailure();
}

// Each byte of text lowered by its position: what the tools must produce from its listing.
inline std::string codes_of(const std::string& text) {
  std::string codes = text;
  for (std::size_t i = 0; i < codes.size(); ++i) {
    codes[i] = static_cast<char>(static_cast<unsigned char>(codes[i]) - i);
  }
  return codes;
}

// Runs the commands in turn; each must succeed and say nothing.
inline void run_all(const TempDir& dir, const std::vector<Command>& commands) {
  for (const Command& command : commands) {
    const ToolRun run = run_tool(dir, expand(command, dir));
    ASSERT_EQ(run.exit_status, 0) << command[0] << ": " << run.output;
    ASSERT_EQ(run.output, "") << command[0];
  }
}

// The blank-separated words of list.
inline std::vector<std::string> words_of(std::string_view list) {
  std::vector<std::string> words;
  for (std::size_t at = 0; at < list.size();) {
    const std::size_t end = std::min(list.find(' ', at), list.size());
    if (end > at) {
      words.emplace_back(list.substr(at, end - at));
    }
    at = end + 1;
  }
  return words;
}

// A processor's tools here, from its tool record (src/targets/toolchain_rows.hpp): its C
// compiler, the harness that checks its calling convention, and how its programs run.
// Cross-built programs are static, so that qemu needs no library path.
struct Processor {
  std::string cpu;
  std::string compiler;
  std::string harness;           // tests/harness/NAME.S
  std::vector<std::string> run;  // before the program: qemu-user for another processor
  std::vector<std::string>
      cxx_flags;  // for g++ to compile as for the processor: its size_t, its char
  std::vector<std::vector<std::string>> drivers;  // the ways of building the driver
};

// The processors whose units a C driver calls here: those whose record names a compiler.
inline const std::vector<Processor>& known_processors() {
  static const std::vector<Processor> known = [] {
    std::vector<Processor> all;
    for (const ToolRecord& record : tool_records) {
      if (record.compiler.empty()) {
        continue;
      }
      Processor processor{std::string(row_of(record.cpu).name), std::string(record.compiler),
                          std::string(record.harness),          words_of(record.run),
                          words_of(record.cxx_flags),           {}};
      for (std::string_view ways = record.drivers;;) {
        const std::size_t end = std::min(ways.find('|'), ways.size());
        processor.drivers.push_back(words_of(ways.substr(0, end)));
        if (end == ways.size()) {
          break;
        }
        ways.remove_prefix(end + 1);
      }
      all.push_back(std::move(processor));
    }
    return all;
  }();
  return known;
}

// The tools of the processor called cpu, or null when the suite knows none.
inline const Processor* processor_named(std::string_view cpu) {
  for (const Processor& processor : known_processors()) {
    if (processor.cpu == cpu) {
      return &processor;
    }
  }
  return nullptr;
}

// True when a script proves the processor's units of syntax, as its tool record says (its
// script and script_syntaxes), under an emulator or simulator of its own.
inline bool proven_by_script(const ToolRecord& record, std::string_view syntax) {
  const std::vector<std::string> syntaxes = words_of(record.script_syntaxes);
  return std::find(syntaxes.begin(), syntaxes.end(), syntax) != syntaxes.end();
}

// A unit of one syntax made into {dir}/unit.o, and what the driver needs to call it.
struct Build {
  Command make_object;
  std::string tool;  // the tool make_object runs, to skip without it
  std::vector<std::string> driver_flags;
  bool has_stack_note;  // nasm and GNU as objects mark the stack, COFF ones converted do not
  std::string harness;  // when not the processor's own
};

inline Build build_for(const Processor& processor, const std::string& syntax) {
  // MASM's and nasm's units are x86's alone: 64-bit for x86-64, else 32-bit.
  const bool wide = row_of(*cpu_named(processor.cpu)).size_bits == 64;
  if (syntax == "masm") {
    // An object converted from COFF has no .note.GNU-stack: the stack is marked by hand.
    return {{"sh", "-c",
             std::string("cp {dir}/unit {dir}/unit.asm && llvm-ml-14 ") + (wide ? "-m64" : "-m32") +
                 " /c /Fo{dir}/unit.obj {dir}/unit.asm > /dev/null && objcopy -O " +
                 (wide ? "elf64-x86-64" : "elf32-i386") + " {dir}/unit.obj {dir}/unit.o"},
            "llvm-ml-14",
            {wide ? "-DMICROSOFT_X64" : "-DDECORATED", "-z", "noexecstack"},
            false,
            wide ? "microsoft_x64" : ""};
  }
  if (syntax == "nasm") {
    return {{"nasm", "-f", wide ? "elf64" : "elf32", "-w+all", "-Werror", "-o", "{dir}/unit.o",
             "{dir}/unit"},
            "nasm",
            {},
            true,
            ""};
  }
  if (syntax == "gas") {
    return {{processor.compiler, "-c", "-x", "assembler", "-Wa,--fatal-warnings", "-o",
             "{dir}/unit.o", "{dir}/unit"},
            processor.compiler,
            {},
            true,
            ""};
  }
  if (syntax == "c") {
    return {{processor.compiler, "-std=c11", "-Wall", "-Wextra", "-pedantic", "-Werror", "-c", "-x",
             "c", "-o", "{dir}/unit.o", "{dir}/unit"},
            processor.compiler,
            {},
            false,
            ""};
  }
  ADD_FAILURE() << "no tools known for the units of " << syntax;
  return {{"false"}, "false", {}, false, ""};
}

// What building, linking and running a unit needs: a case without one of them is skipped.
inline std::vector<Command> tools_to_build(const Processor& processor, const Build& build) {
  std::vector<Command> tools = {{processor.compiler}, {"readelf"}, {build.tool}};
  if (!processor.run.empty()) {
    tools.push_back(processor.run);
  }
  return tools;
}

// True when readelf shows the object's .note.GNU-stack section, without the X flag.
inline ::testing::AssertionResult marks_stack_not_executable(const TempDir& dir) {
  const ToolRun sections = run_tool(dir, {"readelf", "-SW", dir.file("unit.o")});
  const std::size_t at = sections.output.find(".note.GNU-stack");
  if (sections.exit_status != 0 || at == std::string::npos) {
    return ::testing::AssertionFailure() << "no .note.GNU-stack: " << sections.output;
  }
  // After the name: type, address, offset, size, entry size, the flags if any, link, info,
  // alignment.
  std::istringstream line(sections.output.substr(at, sections.output.find('\n', at) - at));
  std::vector<std::string> fields;
  for (std::string field; line >> field;) {
    fields.push_back(field);
  }
  if (fields.size() == 10 && fields[6].find('X') != std::string::npos) {
    return ::testing::AssertionFailure() << "executable stack: " << line.str();
  }
  return ::testing::AssertionSuccess();
}

// A unit the program writes: every processor row's, in every syntax it has.
struct Pairing {
  std::string cpu;
  std::string syntax;
};

inline void PrintTo(const Pairing& pairing, std::ostream* out) {
  *out << pairing.cpu << "_" << pairing.syntax;
}

// Every unit of kind the program writes that a driver here proves: each processor row's, in
// every syntax it has one in, but those a script proves.
inline std::vector<Pairing> pairs_of(UnitKind kind) {
  std::vector<Pairing> all;
  for (const ToolRecord& record : tool_records) {
    const CpuRow& cpu = row_of(record.cpu);
    for (const Unit& unit : kind == UnitKind::to_buffer ? cpu.const_units : cpu.units) {
      const std::string_view syntax = row_of(unit.syntax).name;
      if (!proven_by_script(record, syntax)) {
        all.push_back({std::string(cpu.name), std::string(syntax)});
      }
    }
  }
  return all;
}

}  // namespace offsetdb::testing
