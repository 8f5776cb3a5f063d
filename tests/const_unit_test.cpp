// The units --decoder --const writes, whose codes lie in read-only memory: each built by its
// pair's tools, its codes in a section without write permission, and NAME_decode_to called by
// the C driver through the harness of the pair's convention at every length, into buffers
// between guard bytes, from a copy of the codes that ends where readable memory ends and onto
// that copy; a store to NAME[0] kills the program. Routines that break the rules, which each
// harness and the driver must catch; the MASM unit of x86-64 linked by MinGW-w64 and run under
// wine.
#include <algorithm>
#include <cctype>
#include <cstddef>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "targets/targets.hpp"
#include "test_support.hpp"
#include "toolchains.hpp"

namespace offsetdb::testing {
namespace {

const std::size_t lengths[] = {0, 1, 255, 256, 257, 1999, 5000};

// Lines of printable text, each ended by CR LF, cut at length.
std::string printable_text(std::size_t length) {
  const std::string line = "The quick brown fox jumps over the lazy dog: 0123456789 !?\r\n";
  std::string text;
  while (text.size() < length) {
    text += line;
  }
  text.resize(length);
  return text;
}

// The blank-separated fields of each line of text.
std::vector<std::vector<std::string>> fields_of(const std::string& text) {
  std::vector<std::vector<std::string>> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    lines.emplace_back(std::istream_iterator<std::string>(words),
                       std::istream_iterator<std::string>());
  }
  return lines;
}

// A symbol as readelf -sW shows it: its binding and the index of its section.
struct ElfSymbol {
  std::string bind;
  std::string section;
};

std::optional<ElfSymbol> elf_symbol(const TempDir& dir, const std::string& file,
                                    const std::string& name) {
  const ToolRun symbols = run_tool(dir, {"readelf", "-sW", file});
  // Num: Value Size Type Bind Vis Ndx Name
  for (const std::vector<std::string>& fields : fields_of(symbols.output)) {
    if (fields.size() == 8 && fields[7] == name) {
      return ElfSymbol{fields[4], fields[6]};
    }
  }
  return std::nullopt;
}

// True when each name is defined in file in a section that is allocated and not writable.
::testing::AssertionResult in_read_only_section(const TempDir& dir, const std::string& file,
                                                const std::vector<std::string>& names) {
  const ToolRun sections = run_tool(dir, {"readelf", "-SW", file});
  for (const std::string& name : names) {
    const std::optional<ElfSymbol> symbol = elf_symbol(dir, file, name);
    if (!symbol || symbol->section.empty() ||
        std::isdigit(static_cast<unsigned char>(symbol->section[0])) == 0) {
      return ::testing::AssertionFailure() << name << " is not defined in " << file;
    }
    // [Nr] Name Type Address Off Size ES Flg Lk Inf Al, the flags left out when there are none;
    // "[ 5]" is two fields.
    bool found = false;
    std::istringstream in(sections.output);
    for (std::string line; std::getline(in, line);) {
      const std::size_t open = line.find('[');
      const std::size_t close = line.find(']');
      if (open == std::string::npos || close == std::string::npos || close < open ||
          line.substr(open + 1, close - open - 1).find_first_not_of(' ') == std::string::npos) {
        continue;
      }
      const std::string number = line.substr(open + 1, close - open - 1);
      if (number.substr(number.find_first_not_of(' ')) != symbol->section) {
        continue;
      }
      found = true;
      const std::vector<std::string> fields = fields_of(line.substr(close + 1)).front();
      const std::string flags = fields.size() == 10 ? fields[6] : "";
      if (flags.find('A') == std::string::npos || flags.find('W') != std::string::npos) {
        return ::testing::AssertionFailure()
               << name << " lies in " << fields[0] << ", flags '" << flags << "', in " << file;
      }
    }
    if (!found) {
      return ::testing::AssertionFailure()
             << "no section " << symbol->section << " of " << name << " in " << file;
    }
  }
  return ::testing::AssertionSuccess();
}

// True when name is defined in the COFF object file in a section that is read and never
// written: llvm-ml makes CONST and every other segment but .code writable.
::testing::AssertionResult in_read_only_coff_section(const TempDir& dir, const std::string& file,
                                                     const std::string& name) {
  const ToolRun dump = run_tool(dir, {"llvm-readobj-14", "--sections", "--symbols", file});
  const std::string& out = dump.output;
  const std::size_t symbols = out.find("\nSymbols [");
  const std::size_t symbol = out.find("    Name: " + name + "\n", symbols);
  const std::size_t section = out.find("    Section: ", symbol);
  if (dump.exit_status != 0 || symbols == std::string::npos || symbol == std::string::npos ||
      section == std::string::npos) {
    return ::testing::AssertionFailure() << "no " << name << " in " << file << ": " << out;
  }
  const std::size_t number_at = out.find('(', section) + 1;
  const std::string number = out.substr(number_at, out.find(')', number_at) - number_at);
  const std::size_t block = out.find("    Number: " + number + "\n");
  const std::size_t end = out.find("\n  }", block);
  if (block == std::string::npos || block > symbols) {
    return ::testing::AssertionFailure() << "no section " << number << " in " << file;
  }
  const std::string characteristics = out.substr(block, end - block);
  if (characteristics.find("IMAGE_SCN_MEM_READ") == std::string::npos ||
      characteristics.find("IMAGE_SCN_MEM_WRITE") != std::string::npos) {
    return ::testing::AssertionFailure() << name << "'s section is writable: " << characteristics;
  }
  return ::testing::AssertionSuccess();
}

// The harness that checks the routine of a pair: the processor's, or the syntax's own.
std::string harness_of(const Processor& processor, const Build& build) {
  return build.harness.empty() ? processor.harness : build.harness;
}

// Compiles the driver and the harness once for each way of building the driver, into
// {dir}/driverN.o and {dir}/harnessN.o.
void compile_drivers(const TempDir& dir, const Processor& processor, const Build& build) {
  for (std::size_t way = 0; way < processor.drivers.size(); ++way) {
    for (const auto& [source, object] :
         {std::pair{std::string("{source}/decoder_to_driver.c"), "driver"},
          std::pair{"{source}/harness/" + harness_of(processor, build) + ".S", "harness"}}) {
      Command compile = {processor.compiler, "-Wall", "-Werror", "-DLABEL=Msg", "-c"};
      compile.insert(compile.end(), build.driver_flags.begin(), build.driver_flags.end());
      compile.insert(compile.end(), processor.drivers[way].begin(), processor.drivers[way].end());
      compile.insert(compile.end(), {"-o", dir.file(object + std::to_string(way) + ".o"), source});
      run_all(dir, {compile});
    }
  }
}

// Links {dir}/unit.o, or object, with the driver of way into {dir}/program.
Command link_for(const Processor& processor, const Build& build, std::size_t way,
                 const TempDir& drivers, const std::string& object = "{dir}/unit.o") {
  Command link = {processor.compiler};
  link.insert(link.end(), build.driver_flags.begin(), build.driver_flags.end());
  link.insert(link.end(), processor.drivers[way].begin(), processor.drivers[way].end());
  link.insert(link.end(), {"-Wl,--fatal-warnings", "-o", "{dir}/program",
                           drivers.file("driver" + std::to_string(way) + ".o"),
                           drivers.file("harness" + std::to_string(way) + ".o"), object});
  return link;
}

// Runs {dir}/program with args; the status as a shell gives it, 139 for SIGSEGV.
ToolRun run_program_of(const TempDir& dir, const Processor& processor,
                       const std::vector<std::string>& args = {}) {
  Command run = {"sh", "-c", "\"$@\"", "sh"};
  run.insert(run.end(), processor.run.begin(), processor.run.end());
  run.push_back(dir.file("program"));
  run.insert(run.end(), args.begin(), args.end());
  return run_tool(dir, run);
}

// The unit of --cpu=cpu -s syntax --decoder --const labelled Msg, written to {dir}/unit.
void write_unit(const TempDir& dir, const std::string& cpu, const std::string& syntax,
                const std::string& text) {
  write_file(dir.file("text"), text);
  ASSERT_EQ(run_program(dir, {.args = {"--cpu=" + cpu, "-s", syntax, "--decoder", "--const", "-n",
                                       "Msg", "-o", "unit", "text"}})
                .exit_status,
            0);
}

// The name the pair's unit gives its codes labelled Msg, decoration and all; its other names
// are that and "_len" or "_decode_to".
std::string codes_name(const std::string& cpu, const std::string& syntax) {
  return std::string(find_unit(row_of(*cpu_named(cpu)), *syntax_named(syntax), UnitKind::to_buffer)
                         ->decoration) +
         "Msg";
}

// The C unit, compiled by g++ as the processor's C would be: its names stay external and
// unmangled, its codes read-only; and where g++ makes the processor's code, linked and run.
void expect_cxx_unit(const TempDir& dir, const Processor& processor, const Build& build,
                     const TempDir& drivers, const std::string& text) {
  Command compile = {"g++", "-std=c++20", "-Wall", "-Wextra", "-pedantic", "-Werror"};
  compile.insert(compile.end(), processor.cxx_flags.begin(), processor.cxx_flags.end());
  compile.insert(compile.end(), {"-x", "c++", "-c", "-o", "{dir}/unit_cxx.o", "{dir}/unit"});
  run_all(dir, {compile});
  for (const char* name : {"Msg", "Msg_len", "Msg_decode_to"}) {
    const std::optional<ElfSymbol> symbol = elf_symbol(dir, dir.file("unit_cxx.o"), name);
    EXPECT_TRUE(symbol && symbol->bind == "GLOBAL") << name << " is not external under g++";
  }
  EXPECT_TRUE(in_read_only_section(dir, dir.file("unit_cxx.o"), {"Msg", "Msg_len"}));
  if (processor.run.empty()) {
    run_all(dir, {link_for(processor, build, 0, drivers, "{dir}/unit_cxx.o")});
    const ToolRun program = run_program_of(dir, processor);
    EXPECT_EQ(program.exit_status, 0);
    EXPECT_TRUE(program.output == text);
  }
}

class const_unit_test : public ::testing::TestWithParam<Pairing> {};

TEST_P(const_unit_test, codes_stay_read_only_and_decode_into_the_callers_buffer) {
  const Processor* known = processor_named(GetParam().cpu);
  ASSERT_NE(known, nullptr) << "no tools known for processor " << GetParam().cpu;
  const Processor& processor = *known;
  const std::string& syntax = GetParam().syntax;
  const Build build = build_for(processor, syntax);
  std::vector<Command> tools = tools_to_build(processor, build);
  tools.push_back({syntax == "masm" ? "llvm-readobj-14" : syntax == "c" ? "g++" : "readelf"});
  if (lacks_tools(tools)) {
    return;
  }
  const TempDir drivers;
  compile_drivers(drivers, processor, build);
  const std::string name = codes_name(processor.cpu, syntax);
  for (const std::size_t length : lengths) {
    for (const bool printable : {false, true}) {
      SCOPED_TRACE(std::to_string(length) + (printable ? " printable" : " random") + " bytes");
      const TempDir dir;
      const std::string text = printable ? printable_text(length)
                                         : random_bytes(length, static_cast<unsigned>(length) + 7);
      write_unit(dir, processor.cpu, syntax, text);
      if (HasFatalFailure()) {
        return;
      }
      run_all(dir, {build.make_object});
      if (build.has_stack_note) {
        EXPECT_TRUE(marks_stack_not_executable(dir));
      }
      EXPECT_TRUE(in_read_only_section(dir, dir.file("unit.o"), {name, name + "_len"}));
      if (syntax == "masm") {
        EXPECT_TRUE(in_read_only_coff_section(dir, dir.file("unit.obj"), name));
      }
      for (std::size_t way = 0; way < processor.drivers.size(); ++way) {
        SCOPED_TRACE(::testing::PrintToString(processor.drivers[way]));
        run_all(dir, {link_for(processor, build, way, drivers)});
        const ToolRun program = run_program_of(dir, processor);
        EXPECT_EQ(program.exit_status, 0) << program.output;
        EXPECT_TRUE(program.output == text);
        if (length == 257 && !printable) {
          EXPECT_TRUE(in_read_only_section(dir, dir.file("program"), {name}));
          EXPECT_EQ(run_program_of(dir, processor, {"write"}).exit_status, 139)
              << "a store to " << name << "[0] did not kill the program";
        }
      }
      if (syntax == "c" && (length == 0 || length == 5000)) {
        expect_cxx_unit(dir, processor, build, drivers, text);
      }
    }
  }
}

// The longest label the program takes for the pair builds, its names whole: the routine's,
// NAME_decode_to, is the unit's longest, and lowers the limit of MASM's 247 characters.
TEST_P(const_unit_test, longest_label_builds) {
  const Processor* known = processor_named(GetParam().cpu);
  ASSERT_NE(known, nullptr) << "no tools known for processor " << GetParam().cpu;
  const std::string& syntax = GetParam().syntax;
  const Build build = build_for(*known, syntax);
  if (lacks_tools({{build.tool}, {"readelf"}})) {
    return;
  }
  const TempDir dir;
  write_file(dir.file("text"), "Hi");
  std::string label(max_label_length, 'L');
  while (!label.empty() &&
         run_program(dir, {.args = {"--cpu=" + known->cpu, "-s", syntax, "--decoder", "--const",
                                    "-n", label, "-o", "unit", "text"}})
                 .exit_status != 0) {
    label.pop_back();
  }
  ASSERT_GT(label.size(), 200U);
  run_all(dir, {build.make_object});
  const std::string name = codes_name(known->cpu, syntax).substr(0, 1) == "_" ? "_" + label : label;
  for (const std::string& defined : {name, name + "_len", name + "_decode_to"}) {
    EXPECT_TRUE(elf_symbol(dir, dir.file("unit.o"), defined)) << defined.size() << " characters";
  }
}

INSTANTIATE_TEST_SUITE_P(real, const_unit_test, ::testing::ValuesIn(pairs_of(UnitKind::to_buffer)),
                         [](const auto& instance) {
                           return instance.param.cpu + "_" + instance.param.syntax;
                         });

// Routines that break the rules, lines put first in the routine of a unit the harness checks:
// one that changes a register the convention keeps (and, where the harness checks them, a
// floating-point one), which the harness must report (status 3); one that writes the byte after
// the text, which the guards catch (4); one that reads the byte after the codes, which the page
// after the copy of them kills (139); and where the arguments are in registers, one that returns
// with the stack pointer moved, which the harness reports, or whose stack it then unwinds
// wrongly: the program fails either way.
inline constexpr int any_failure = -1;

struct Mutant {
  const char* what;
  const char* lines;
  int status;
};

struct HarnessMutants {
  const char* harness;
  const char* syntax;  // of the unit the lines are written in
  std::vector<Mutant> mutants;
};

const HarnessMutants harness_mutants[] = {
    {"system_v_x86_64",
     "gas",
     {{"r12 changed", "        xorl    %r12d, %r12d", 3},
      {"a byte written past the text", "        movb    $0, (%rdi,%rdx)", 4},
      {"a code read past the last", "        movb    (%rsi,%rdx), %cl", 139}}},
    {"microsoft_x64",
     "masm",
     {{"rsi changed", "        xor     esi, esi", 3},
      {"xmm6 changed", "        xorps   xmm6, xmm6", 3},
      {"a byte written past the text", "        mov     byte ptr [rcx + r8], 0", 4},
      {"a code read past the last", "        mov     al, [rdx + r8]", 139}}},
    {"cdecl_i386",
     "gas",
     {{"esi changed", "        xorl    %esi, %esi", 3},
      {"a byte written past the text",
       "        movl    4(%esp), %eax\n        addl    12(%esp), %eax\n        movb    $0, (%eax)",
       4},
      {"a code read past the last",
       "        movl    8(%esp), %eax\n        addl    12(%esp), %eax\n        movb    (%eax), %al",
       139}}},
    {"aapcs64",
     "gas",
     {{"x20 changed", "        mov     x20, #0", 3},
      {"d9 changed", "        fmov    d9, xzr", 3},
      {"the stack pointer moved", "        sub     sp, sp, #16", any_failure},
      {"a byte written past the text", "        strb    wzr, [x0, x2]", 4},
      {"a code read past the last", "        ldrb    w4, [x1, x2]", 139}}},
    {"aapcs32",
     "gas",
     {{"r4 changed", "        mov     r4, #0", 3},
      {"d9 changed", "        vmov    d9, r2, r2", 3},
      {"the stack pointer moved", "        sub     sp, sp, #8", any_failure},
      {"a byte written past the text", "        strb    r2, [r0, r2]", 4},
      {"a code read past the last", "        ldrb    r12, [r1, r2]", 139}}},
    {"riscv64_lp64d",
     "gas",
     {{"s1 changed", "        li      s1, 0", 3},
      {"fs1 changed", "        fmv.d.x fs1, zero", 3},
      {"the stack pointer moved", "        addi    sp, sp, -16", any_failure},
      {"a byte written past the text", "        add     t0, a0, a2\n        sb      zero, 0(t0)",
       4},
      {"a code read past the last", "        add     t0, a1, a2\n        lbu     t0, 0(t0)", 139}}},
    // Tried once the 68000 has a unit with read-only codes.
    {"m68k_sysv",
     "gas",
     {{"d3 changed", "        moveq   #0, %d3", 3},
      {"a2 changed", "        movea.l #0, %a2", 3},
      {"a byte written past the text",
       "        movea.l 4(%sp), %a0\n        adda.l  12(%sp), %a0\n        clr.b   (%a0)", 4},
      {"a code read past the last",
       "        movea.l 8(%sp), %a0\n        adda.l  12(%sp), %a0\n        move.b  (%a0), %d0",
       139}}},
    {"mips_o32",
     "gas",
     {{"$s5 changed", "        li      $s5, 0", 3},
      {"$f26 changed", "        mtc1    $zero, $f26", 3},
      {"the stack pointer moved", "        addiu   $sp, $sp, -8", any_failure},
      {"a byte written past the text",
       "        addu    $t1, $a0, $a2\n        sb      $zero, 0($t1)", 4},
      {"a code read past the last", "        addu    $t1, $a1, $a2\n        lbu     $t1, 0($t1)",
       139}}},
};

// The unit in {dir}/unit with lines put after the line that begins its routine.
void mutate(const TempDir& dir, const std::string& routine, const std::string& lines) {
  const std::optional<std::string> read = read_file(dir.file("unit"));
  ASSERT_TRUE(read) << "no unit";
  const std::string& unit = *read;
  std::size_t at = std::string::npos;
  for (const std::string& start : {routine + ":\n", routine + " PROC\n"}) {
    const std::size_t line = unit.find("\n" + start);
    at = line == std::string::npos ? at : line + 1 + start.size();
  }
  ASSERT_NE(at, std::string::npos) << "no " << routine << " in " << unit;
  write_file(dir.file("unit"), unit.substr(0, at) + lines + "\n" + unit.substr(at));
}

// Every harness that checks a unit with read-only codes, and the driver, catch each routine that
// breaks the rules, built as the pair's unit is.
TEST(const_unit_test, harnesses_and_driver_catch_routines_that_break_the_rules) {
  std::vector<std::string> tried;
  for (const Pairing& pair : pairs_of(UnitKind::to_buffer)) {
    const Processor* processor = processor_named(pair.cpu);
    ASSERT_NE(processor, nullptr) << pair.cpu;
    const Build build = build_for(*processor, pair.syntax);
    const std::string harness = harness_of(*processor, build);
    const HarnessMutants* found = nullptr;
    for (const HarnessMutants& entry : harness_mutants) {
      found = entry.harness == harness ? &entry : found;
    }
    ASSERT_NE(found, nullptr) << "no routine that breaks the rules for the harness " << harness;
    if (found->syntax != pair.syntax ||
        std::find(tried.begin(), tried.end(), harness) != tried.end()) {
      continue;
    }
    tried.push_back(harness);
    std::vector<Command> tools = {{processor->compiler}, {build.tool}};
    if (!processor->run.empty()) {
      tools.push_back(processor->run);
    }
    if (lacks_tools(tools)) {
      return;
    }
    const TempDir drivers;
    compile_drivers(drivers, *processor, build);
    for (const Mutant& mutant : found->mutants) {
      SCOPED_TRACE(harness + ": " + mutant.what);
      const TempDir dir;
      write_unit(dir, pair.cpu, pair.syntax, printable_text(257));
      if (HasFatalFailure()) {
        return;
      }
      mutate(dir, codes_name(pair.cpu, pair.syntax) + "_decode_to", mutant.lines);
      if (HasFatalFailure()) {
        return;
      }
      run_all(dir, {build.make_object, link_for(*processor, build, 0, drivers)});
      const ToolRun program = run_program_of(dir, *processor);
      if (mutant.status == any_failure) {
        EXPECT_NE(program.exit_status, 0) << program.output;
      } else {
        EXPECT_EQ(program.exit_status, mutant.status) << program.output;
      }
    }
  }
}

// wine64, on the path or where Debian puts it.
std::optional<std::string> find_wine() {
  if (std::optional<std::string> found = find_on_path("wine64")) {
    return found;
  }
  const std::string debian = "/usr/lib/wine/wine64";
  return read_file(debian) ? std::optional<std::string>(debian) : std::nullopt;
}

// The MASM unit of x86-64 is for Windows: its COFF object linked by MinGW-w64 with the driver
// and the Microsoft x64 harness, and run under wine, at every length; a store to NAME[0] there
// is an access violation, which the driver ends with status 139.
TEST(const_unit_test, masm_unit_of_x86_64_runs_on_windows) {
  const std::optional<std::string> wine = find_wine();
  if (!available(wine.has_value(), "wine64") ||
      lacks_tools({{"llvm-ml-14"}, {"x86_64-w64-mingw32-gcc"}})) {
    return;
  }
  // A prefix beside the program, made once: its first start takes seconds.
  const Command under_wine = {"env", "WINEDEBUG=-all",
                              "WINEPREFIX=" + std::string(program_path()) + "-wineprefix", *wine};
  const TempDir drivers;
  for (const auto& [source, object] : {std::pair{"{source}/decoder_to_driver.c", "driver.o"},
                                       {"{source}/harness/microsoft_x64.S", "harness.o"}}) {
    run_all(drivers, {{"x86_64-w64-mingw32-gcc", "-Wall", "-Werror", "-DLABEL=Msg",
                       "-DMICROSOFT_X64", "-c", "-o", drivers.file(object), source}});
  }
  bool started = false;
  for (const std::size_t length : lengths) {
    for (const bool printable : {false, true}) {
      SCOPED_TRACE(std::to_string(length) + (printable ? " printable" : " random") + " bytes");
      const TempDir dir;
      const std::string text = printable ? printable_text(length)
                                         : random_bytes(length, static_cast<unsigned>(length) + 7);
      write_unit(dir, "x86_64", "masm", text);
      if (HasFatalFailure()) {
        return;
      }
      run_all(dir, {{"sh", "-c",
                     "cp {dir}/unit {dir}/unit.asm && llvm-ml-14 -m64 /c /Fo{dir}/unit.obj "
                     "{dir}/unit.asm > /dev/null"},
                    {"x86_64-w64-mingw32-gcc", "-Wl,--fatal-warnings", "-o", "{dir}/program.exe",
                     drivers.file("driver.o"), drivers.file("harness.o"), "{dir}/unit.obj"}});
      Command run = under_wine;
      run.push_back(dir.file("program.exe"));
      if (!started) {
        run_tool(dir, run);
        started = true;
      }
      const ToolRun program = run_tool(dir, run);
      EXPECT_EQ(program.exit_status, 0) << program.output;
      EXPECT_TRUE(program.output == text);
      if (length == 257 && !printable) {
        run.emplace_back("write");
        EXPECT_EQ(run_tool(dir, run).exit_status, 139) << "a store to Msg[0] did not kill it";
      }
    }
  }
}

}  // namespace
}  // namespace offsetdb::testing
