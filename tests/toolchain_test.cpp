// Listings of every syntax, written by the built program, read by the tools of that syntax at
// every length: the bytes each tool produces are the codes. And the units --decoder writes,
// assembled or compiled, linked with a C driver that calls their routine, and run: they print
// the text back. The example programs the README shows are built and run the same way.
#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "targets/targets.hpp"
#include "test_support.hpp"

namespace offsetdb::testing {
namespace {

using Command = std::vector<std::string>;

// Fills in {dir}, {source} (the tests' own folder) and {examples} in a command.
Command expand(const Command& command, const TempDir& dir) {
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
void require_tools(const std::vector<Command>& commands) {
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

bool lacks_tools(const std::vector<Command>& commands) {
  require_tools(commands);
  return ::testing::Test::IsSkipped() || ::testing::Test::HasFailure();
}

// Each byte of text lowered by its position: what the tools must produce from its listing.
std::string codes_of(const std::string& text) {
  std::string codes = text;
  for (std::size_t i = 0; i < codes.size(); ++i) {
    codes[i] = static_cast<char>(static_cast<unsigned char>(codes[i]) - i);
  }
  return codes;
}

const std::size_t lengths[] = {0, 1, 255, 256, 257, 1999, 5000};

// Runs the commands in turn; each must succeed and say nothing.
void run_all(const TempDir& dir, const std::vector<Command>& commands) {
  for (const Command& command : commands) {
    const ToolRun run = run_tool(dir, expand(command, dir));
    ASSERT_EQ(run.exit_status, 0) << command[0] << ": " << run.output;
    ASSERT_EQ(run.output, "") << command[0];
  }
}

struct Reading {
  const char* name;
  std::vector<std::string> options;  // for offsetdb
  std::string before;                // the source around the listing, as a user pastes it
  std::string after;
  std::size_t shortest;           // the fewest codes the tool reads
  std::vector<Command> commands;  // make {dir}/codes.bin from {dir}/listing.inc
};

void PrintTo(const Reading& reading, std::ostream* out) {
  *out << reading.name;
}

const Reading readings[] = {
    {"masm_llvm_ml_64",
     {},
     ".data\n",
     "\nEND\n",
     0,
     {{"llvm-ml-14", "-m64", "/c", "/Fo{dir}/listing.obj", "{dir}/listing.asm"},
      {"objcopy", "-O", "binary", "-j", ".data", "{dir}/listing.obj", "{dir}/codes.bin"}}},
    {"masm_llvm_ml_32",
     {},
     ".data\n",
     "\nEND\n",
     0,
     {{"llvm-ml-14", "-m32", "/c", "/Fo{dir}/listing.obj", "{dir}/listing.asm"},
      {"objcopy", "-O", "binary", "-j", ".data", "{dir}/listing.obj", "{dir}/codes.bin"}}},
    // yasm and fasm reject an empty DB, which the listing of an empty text is.
    {"masm_yasm",
     {},
     "",
     "",
     1,
     {{"yasm", "-f", "bin", "-o", "{dir}/codes.bin", "{dir}/listing.asm"}}},
    {"nasm_nasm",
     {"-s", "nasm"},
     "",
     "",
     0,
     {{"nasm", "-f", "bin", "-w+all", "-Werror", "-o", "{dir}/codes.bin", "{dir}/listing.asm"}}},
    {"nasm_yasm",
     {"-s", "nasm"},
     "",
     "",
     0,
     {{"yasm", "-f", "bin", "-o", "{dir}/codes.bin", "{dir}/listing.asm"}}},
    {"nasm_fasm",
     {"-s", "nasm"},
     "",
     "",
     0,
     {{"sh", "-c", "fasm -m 65536 {dir}/listing.asm {dir}/codes.bin > /dev/null"}}},
    {"gas_as",
     {"-s", "gas"},
     "",
     "",
     0,
     {{"as", "--64", "--fatal-warnings", "-o", "{dir}/listing.o", "{dir}/listing.asm"},
      {"objcopy", "-O", "binary", "-j", ".text", "{dir}/listing.o", "{dir}/codes.bin"}}},
    // spim prints five lines of its own before the program's output; the program prints each
    // byte of the data with print_char.
    {"spim_spim",
     {"-s", "spim"},
     "\t.data\n",
     "VarName_end:\n"
     "\t.text\n"
     "main:\tla\t$t0, VarName\n"
     "\tla\t$t1, VarName_end\n"
     "next:\tbeq\t$t0, $t1, done\n"
     "\tnop\n"
     "\tlb\t$a0, 0($t0)\n"
     "\tli\t$v0, 11\n"
     "\tsyscall\n"
     "\taddiu\t$t0, $t0, 1\n"
     "\tj\tnext\n"
     "\tnop\n"
     "done:\tli\t$v0, 10\n"
     "\tsyscall\n",
     0,
     {{"sh", "-c", "spim -file {dir}/listing.asm < /dev/null | tail -n +6 > {dir}/codes.bin"}}},
    {"c_gcc",
     {"-s", "c"},
     "",
     "",
     0,
     {{"gcc", "-std=c11", "-Wall", "-Wextra", "-pedantic", "-Werror", "-I{dir}", "-o",
       "{dir}/harness", "{source}/listing_harness.c"},
      {"{dir}/harness", "{dir}/codes.bin"}}},
    {"c_gxx",
     {"-s", "c"},
     "",
     "",
     0,
     {{"g++", "-std=c++20", "-Wall", "-Wextra", "-pedantic", "-Werror", "-x", "c++", "-I{dir}",
       "-o", "{dir}/harness", "{source}/listing_harness.c"},
      {"{dir}/harness", "{dir}/codes.bin"}}},
    // ld65 writes the one segment to the file; a configuration of one memory area holds it.
    {"ca65_ld65",
     {"-s", "ca65"},
     "",
     "",
     0,
     {{"ca65", "-o", "{dir}/listing.o", "{dir}/listing.asm"},
      {"sh", "-c",
       "printf '%s\\n' 'MEMORY { ALL: start = $0000, size = $10000, file = %O; }' "
       "'SEGMENTS { CODE: load = ALL, type = rw; }' > {dir}/raw.cfg"},
      {"ld65", "-C", "{dir}/raw.cfg", "-o", "{dir}/codes.bin", "{dir}/listing.o"}}},
    // sdldz80 writes no file for no bytes.
    {"sdas_sdasz80",
     {"-s", "sdas"},
     "",
     "",
     1,
     {{"sdasz80", "-o", "{dir}/listing.rel", "{dir}/listing.asm"},
      {"sdldz80", "-n", "-i", "{dir}/listing.ihx", "{dir}/listing.rel"},
      {"objcopy", "-I", "ihex", "-O", "binary", "{dir}/listing.ihx", "{dir}/codes.bin"}}},
};

class listing_test : public ::testing::TestWithParam<Reading> {};

TEST_P(listing_test, tool_reads_the_codes_at_every_length) {
  const Reading& reading = GetParam();
  if (lacks_tools(reading.commands)) {
    return;
  }
  for (const std::size_t length : lengths) {
    if (length < reading.shortest) {
      continue;
    }
    SCOPED_TRACE(std::to_string(length) + " codes");
    const TempDir dir;
    const std::string text = random_bytes(length, static_cast<unsigned>(length));
    write_file(dir.file("text"), text);
    std::vector<std::string> args = reading.options;
    args.insert(args.end(), {"-o", "listing.inc", "text"});
    ASSERT_EQ(run_program(dir, {.args = args}).exit_status, 0);
    write_file(dir.file("listing.asm"),
               reading.before + *read_file(dir.file("listing.inc")) + reading.after);
    run_all(dir, reading.commands);
    EXPECT_TRUE(read_file(dir.file("codes.bin")) == codes_of(text));
  }
}

INSTANTIATE_TEST_SUITE_P(real, listing_test, ::testing::ValuesIn(readings),
                         [](const auto& instance) { return std::string(instance.param.name); });

// A syntax row without a tool that reads its listings here would go untested.
TEST(listing_test, every_syntax_has_a_tool_that_reads_it) {
  for (const SyntaxRow& syntax : syntax_rows) {
    const std::string prefix = std::string(syntax.name) + "_";
    EXPECT_TRUE(std::any_of(std::begin(readings), std::end(readings),
                            [&prefix](const Reading& reading) {
                              return std::string_view(reading.name).starts_with(prefix);
                            }))
        << "no tool reads the listings of " << syntax.name;
  }
}

// An example program: the unit offsetdb writes with the options, the commands that build
// {dir}/hello from it, and what runs hello on this machine.
struct Linking {
  const char* name;
  std::vector<std::string> options;
  std::vector<Command> commands;
  std::vector<std::string> run = {};
};

void PrintTo(const Linking& linking, std::ostream* out) {
  *out << linking.name;
}

// A processor's tools here: its C compiler, the harness that checks its calling convention, and
// how its programs run. Cross-built programs are static, so that qemu needs no library path.
// Every processor row of the program needs one: a row without it fails the decoder test.
struct Processor {
  std::string cpu;
  std::string compiler;
  std::string harness;           // tests/harness/NAME.S
  std::vector<std::string> run;  // before the program: qemu-user for another processor
  std::vector<std::string>
      cxx_flags;  // for g++ to compile as for the processor: its size_t, its char
  std::vector<std::vector<std::string>> drivers;  // the ways of building the driver
};

const Processor known_processors[] = {
    {"x86_64", "gcc", "system_v_x86_64", {}, {}, {{}}},
    {"i386", "i686-linux-gnu-gcc", "cdecl_i386", {}, {"-m32"}, {{}}},
    {"aarch64",
     "aarch64-linux-gnu-gcc",
     "aapcs64",
     {"qemu-aarch64"},
     {"-funsigned-char"},
     {{"-static"}}},
    // Debian's armhf compiler makes Thumb code by default; the routine is A32 code.
    {"arm",
     "arm-linux-gnueabihf-gcc",
     "aapcs32",
     {"qemu-arm"},
     {"-funsigned-char"},
     {{"-static", "-marm"}, {"-static", "-mthumb"}}},
    {"riscv64",
     "riscv64-linux-gnu-gcc",
     "riscv64_lp64d",
     {"qemu-riscv64"},
     {"-funsigned-char"},
     {{"-static"}}},
    {"mips", "mips-linux-gnu-gcc", "mips_o32", {"qemu-mips"}, {}, {{"-static"}}},
};

// The units no C driver calls here, which tests/check_dos_mips.sh proves under dosbox and spim:
// 16-bit DOS code, and SPIM's, which only SPIM runs.
const std::pair<std::string_view, std::string_view> proven_by_script[] = {
    {"i8086", "nasm"}, {"i8086", "gas"}, {"mips", "spim"}};

// A unit of one syntax made into {dir}/unit.o, and what the driver needs to call it.
struct Build {
  Command make_object;
  std::string tool;  // the tool make_object runs, to skip without it
  std::vector<std::string> driver_flags;
  bool has_stack_note;  // nasm and GNU as objects mark the stack, COFF ones converted do not
  std::string harness;  // when not the processor's own
};

Build build_for(const Processor& processor, const std::string& syntax) {
  const bool x86_64 = processor.cpu == "x86_64";
  if (syntax == "masm") {
    // An object converted from COFF has no .note.GNU-stack: the stack is marked by hand.
    return {
        {"sh", "-c",
         std::string("cp {dir}/unit {dir}/unit.asm && llvm-ml-14 ") + (x86_64 ? "-m64" : "-m32") +
             " /c /Fo{dir}/unit.obj {dir}/unit.asm > /dev/null && objcopy -O " +
             (x86_64 ? "elf64-x86-64" : "elf32-i386") + " {dir}/unit.obj {dir}/unit.o"},
        "llvm-ml-14",
        {x86_64 ? "-DMICROSOFT_X64" : "-DDECORATED", "-z", "noexecstack"},
        false,
        x86_64 ? "microsoft_x64" : ""};
  }
  if (syntax == "nasm") {
    return {{"nasm", "-f", x86_64 ? "elf64" : "elf32", "-w+all", "-Werror", "-o", "{dir}/unit.o",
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

// True when readelf shows the object's .note.GNU-stack section, without the X flag.
::testing::AssertionResult marks_stack_not_executable(const TempDir& dir) {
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

// The 8-bit processors, whose units check_8bit.sh (8bit_test) builds with their own tools and
// runs in their simulators, every register their conventions keep checked by a harness.
const std::string_view proved_in_simulators[] = {"6502", "z80", "avr"};

bool is_proved_in_simulator(std::string_view cpu) {
  return std::find(std::begin(proved_in_simulators), std::end(proved_in_simulators), cpu) !=
         std::end(proved_in_simulators);
}

// The tools of the processor called cpu, or null when the suite knows none.
const Processor* processor_named(std::string_view cpu) {
  for (const Processor& processor : known_processors) {
    if (processor.cpu == cpu) {
      return &processor;
    }
  }
  return nullptr;
}

// A unit the program writes: every processor row's, in every syntax it has.
struct Pairing {
  std::string cpu;
  std::string syntax;
};

void PrintTo(const Pairing& pairing, std::ostream* out) {
  *out << pairing.cpu << "_" << pairing.syntax;
}

std::vector<Pairing> pairings() {
  std::vector<Pairing> all;
  for (const CpuRow& cpu : cpu_rows) {
    for (const Unit& unit : cpu.units) {
      if (is_proved_in_simulator(cpu.name)) {
        continue;
      }
      const std::pair<std::string_view, std::string_view> pair = {cpu.name,
                                                                  row_of(unit.syntax).name};
      if (std::find(std::begin(proven_by_script), std::end(proven_by_script), pair) ==
          std::end(proven_by_script)) {
        all.push_back({std::string(pair.first), std::string(pair.second)});
      }
    }
  }
  return all;
}

// A pair left to the script is one the program has.
TEST(decoder_test, pairs_left_to_the_script_are_the_programs) {
  for (const auto& [cpu, syntax] : proven_by_script) {
    const std::optional<Cpu> found = cpu_named(cpu);
    ASSERT_TRUE(found) << cpu;
    EXPECT_TRUE(supports(*found, *syntax_named(syntax))) << cpu << " " << syntax;
  }
}

class decoder_test : public ::testing::TestWithParam<Pairing> {};

// --fatal-warnings: a unit that left the stack executable would make ld warn (the aarch64 and
// riscv64 linkers never do, hence the look at the object too).
TEST_P(decoder_test, linked_routine_keeps_what_it_must_and_turns_the_codes_back_into_the_text) {
  const Processor* known = processor_named(GetParam().cpu);
  ASSERT_NE(known, nullptr) << "no tools known for processor " << GetParam().cpu;
  const Processor& processor = *known;
  const std::string& syntax = GetParam().syntax;
  const Build build = build_for(processor, syntax);
  std::vector<Command> tools = {{processor.compiler}, {"readelf"}, {build.tool}};
  if (!processor.run.empty()) {
    tools.push_back(processor.run);
  }
  if (lacks_tools(tools)) {
    return;
  }
  for (const std::size_t length : lengths) {
    SCOPED_TRACE(std::to_string(length) + " bytes");
    const TempDir dir;
    const std::string text = random_bytes(length, static_cast<unsigned>(length) + 1);
    write_file(dir.file("text"), text);
    ASSERT_EQ(run_program(dir, {.args = {"--cpu=" + processor.cpu, "-s", syntax, "--decoder", "-n",
                                         "Msg", "-o", "unit", "text"}})
                  .exit_status,
              0);
    run_all(dir, {build.make_object});
    if (build.has_stack_note) {
      EXPECT_TRUE(marks_stack_not_executable(dir));
    }
    const std::string harness = build.harness.empty() ? processor.harness : build.harness;
    for (const std::vector<std::string>& driver : processor.drivers) {
      SCOPED_TRACE(::testing::PrintToString(driver));
      Command link = {processor.compiler, "-Wall", "-Werror", "-DLABEL=Msg"};
      link.insert(link.end(), build.driver_flags.begin(), build.driver_flags.end());
      link.insert(link.end(), driver.begin(), driver.end());
      link.insert(link.end(),
                  {"-Wl,--fatal-warnings", "-o", "{dir}/program", "{source}/decoder_driver.c",
                   "{source}/harness/" + harness + ".S", "{dir}/unit.o"});
      run_all(dir, {link});
      Command run = processor.run;
      run.push_back(dir.file("program"));
      const ToolRun program = run_tool(dir, run);
      EXPECT_EQ(program.exit_status, 0);
      EXPECT_TRUE(program.output == text);
    }
    if (syntax == "c") {
      // The same unit is C++20 too: linked with the driver where g++ makes the processor's
      // code, compiled as that processor's char would be elsewhere.
      if (processor.cpu == "x86_64") {
        run_all(dir, {{"g++", "-std=c++20", "-Wall", "-Wextra", "-pedantic", "-Werror", "-x", "c++",
                       "-c", "-o", "{dir}/unit.o", "{dir}/unit"},
                      {"gcc", "-Wall", "-Werror", "-DLABEL=Msg", "-o", "{dir}/program",
                       "{source}/decoder_driver.c", "{source}/harness/system_v_x86_64.S",
                       "{dir}/unit.o"}});
        EXPECT_TRUE(run_tool(dir, {dir.file("program")}).output == text);
      } else {
        Command compile = {"g++", "-std=c++20", "-Wall", "-Wextra", "-pedantic", "-Werror"};
        compile.insert(compile.end(), processor.cxx_flags.begin(), processor.cxx_flags.end());
        compile.insert(compile.end(), {"-fsyntax-only", "-x", "c++", "{dir}/unit"});
        run_all(dir, {compile});
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(real, decoder_test, ::testing::ValuesIn(pairings()),
                         [](const auto& instance) {
                           return instance.param.cpu + "_" + instance.param.syntax;
                         });

// A processor row with no tools here and no proof in a simulator or by the script would go
// untested.
TEST(decoder_test, every_processor_has_its_proof) {
  for (const CpuRow& cpu : cpu_rows) {
    const bool by_script = std::any_of(std::begin(proven_by_script), std::end(proven_by_script),
                                       [&cpu](const auto& pair) { return pair.first == cpu.name; });
    EXPECT_TRUE(processor_named(cpu.name) != nullptr || is_proved_in_simulator(cpu.name) ||
                by_script)
        << "no tools known for processor " << cpu.name;
  }
}

// For 32-bit Windows, C's cdecl names begin with "_": the MASM unit spells them so, and the
// nasm unit gets them from nasm -f win32 --prefix _, as the README says.
TEST(decoder_test, units_for_32_bit_windows_carry_the_names_its_c_gives) {
  if (lacks_tools({{"nasm"}, {"llvm-ml-14"}, {"nm"}})) {
    return;
  }
  const TempDir dir;
  write_file(dir.file("text"), "Hi");
  for (const char* syntax : {"nasm", "masm"}) {
    ASSERT_EQ(run_program(dir, {.args = {"--cpu=i386", "-s", syntax, "--decoder", "-n", "Msg", "-o",
                                         std::string(syntax) + ".asm", "text"}})
                  .exit_status,
              0);
  }
  run_all(dir, {{"nasm", "-f", "win32", "--prefix", "_", "-w+all", "-Werror", "-o",
                 "{dir}/nasm.obj", "{dir}/nasm.asm"},
                {"sh", "-c", "llvm-ml-14 -m32 /c /Fo{dir}/masm.obj {dir}/masm.asm > /dev/null"}});
  for (const char* object : {"nasm.obj", "masm.obj"}) {
    SCOPED_TRACE(object);
    const ToolRun symbols = run_tool(dir, {"nm", "-g", dir.file(object)});
    ASSERT_EQ(symbols.exit_status, 0) << symbols.output;
    for (const char* name : {" _Msg\n", " _Msg_len\n", " _Msg_decode\n"}) {
      EXPECT_NE(symbols.output.find(name), std::string::npos) << name << symbols.output;
    }
  }
}

// The README's example programs, built as their first lines say.
const Linking examples[] = {
    {"nasm",
     {"-s", "nasm", "--decoder", "-n", "msg", "-o", "msg.asm"},
     {{"nasm", "-f", "elf64", "-o", "{dir}/msg.o", "{dir}/msg.asm"},
      {"nasm", "-f", "elf64", "-o", "{dir}/hello.o", "{examples}/nasm/hello.asm"},
      {"ld", "--fatal-warnings", "-o", "{dir}/hello", "{dir}/hello.o", "{dir}/msg.o"}}},
    {"gas",
     {"-s", "gas", "--decoder", "-n", "msg", "-o", "msg.s"},
     {{"as", "-o", "{dir}/msg.o", "{dir}/msg.s"},
      {"as", "-o", "{dir}/hello.o", "{examples}/gas/hello.s"},
      {"ld", "--fatal-warnings", "-o", "{dir}/hello", "{dir}/hello.o", "{dir}/msg.o"}}},
    {"masm",
     {"--decoder", "-n", "msg", "-o", "msg.asm"},
     {{"llvm-ml-14", "-m64", "/c", "/Fo{dir}/msg.obj", "{dir}/msg.asm"},
      {"objcopy", "-O", "elf64-x86-64", "{dir}/msg.obj", "{dir}/msg.o"},
      {"cc", "-z", "noexecstack", "-o", "{dir}/hello", "{examples}/masm/hello.c", "{dir}/msg.o"}}},
    {"c",
     {"-s", "c", "--decoder", "-n", "msg", "-o", "msg.c"},
     {{"cc", "-o", "{dir}/hello", "{examples}/c/hello.c", "{dir}/msg.c"}}},
    {"i386",
     {"--cpu=i386", "-s", "nasm", "--decoder", "-n", "msg", "-o", "msg.asm"},
     {{"nasm", "-f", "elf32", "-o", "{dir}/msg.o", "{dir}/msg.asm"},
      {"nasm", "-f", "elf32", "-o", "{dir}/hello.o", "{examples}/i386/hello.asm"},
      {"ld", "-m", "elf_i386", "--fatal-warnings", "-o", "{dir}/hello", "{dir}/hello.o",
       "{dir}/msg.o"}}},
    {"aarch64",
     {"--cpu=aarch64", "-s", "gas", "--decoder", "-n", "msg", "-o", "msg.s"},
     {{"aarch64-linux-gnu-as", "-o", "{dir}/msg.o", "{dir}/msg.s"},
      {"aarch64-linux-gnu-as", "-o", "{dir}/hello.o", "{examples}/aarch64/hello.s"},
      {"aarch64-linux-gnu-ld", "--fatal-warnings", "-o", "{dir}/hello", "{dir}/hello.o",
       "{dir}/msg.o"}},
     {"qemu-aarch64"}},
    {"arm",
     {"--cpu=arm", "-s", "gas", "--decoder", "-n", "msg", "-o", "msg.s"},
     {{"arm-linux-gnueabihf-as", "-o", "{dir}/msg.o", "{dir}/msg.s"},
      {"arm-linux-gnueabihf-as", "-o", "{dir}/hello.o", "{examples}/arm/hello.s"},
      {"arm-linux-gnueabihf-ld", "--fatal-warnings", "-o", "{dir}/hello", "{dir}/hello.o",
       "{dir}/msg.o"}},
     {"qemu-arm"}},
    {"riscv64",
     {"--cpu=riscv64", "-s", "gas", "--decoder", "-n", "msg", "-o", "msg.s"},
     {{"riscv64-linux-gnu-as", "-o", "{dir}/msg.o", "{dir}/msg.s"},
      {"riscv64-linux-gnu-as", "-o", "{dir}/hello.o", "{examples}/riscv64/hello.s"},
      {"riscv64-linux-gnu-ld", "--fatal-warnings", "-o", "{dir}/hello", "{dir}/hello.o",
       "{dir}/msg.o"}},
     {"qemu-riscv64"}},
};

class example_test : public ::testing::TestWithParam<Linking> {};

TEST_P(example_test, example_prints_its_text) {
  const Linking& example = GetParam();
  std::vector<Command> tools = example.commands;
  if (!example.run.empty()) {
    tools.push_back(example.run);
  }
  if (lacks_tools(tools)) {
    return;
  }
  const TempDir dir;
  std::vector<std::string> args = example.options;
  args.emplace_back(OFFSETDB_SOURCE_DIR "/examples/msg.txt");
  ASSERT_EQ(run_program(dir, {.args = args}).exit_status, 0);
  run_all(dir, example.commands);
  Command run = example.run;
  run.push_back(dir.file("hello"));
  const ToolRun hello = run_tool(dir, run);
  EXPECT_EQ(hello.exit_status, 0);
  EXPECT_EQ(hello.output, read_file(OFFSETDB_SOURCE_DIR "/examples/msg.txt"));
}

// What the README shows is what was built and run.
TEST(example_test, readme_shows_the_example_files) {
  const std::optional<std::string> readme = read_file(OFFSETDB_SOURCE_DIR "/README.md");
  ASSERT_TRUE(readme);
  for (const char* file : {"masm/hello.c", "nasm/hello.asm", "gas/hello.s", "c/hello.c",
                           "i386/hello.asm", "aarch64/hello.s", "arm/hello.s", "riscv64/hello.s",
                           "6502/hello.c", "z80/hello.c", "avr/hello.c"}) {
    const std::optional<std::string> example =
        read_file(std::string(OFFSETDB_SOURCE_DIR "/examples/") + file);
    ASSERT_TRUE(example) << file;
    EXPECT_NE(readme->find("\n" + *example + "```\n"), std::string::npos) << file;
  }
}

INSTANTIATE_TEST_SUITE_P(readme, example_test, ::testing::ValuesIn(examples),
                         [](const auto& instance) { return std::string(instance.param.name); });

}  // namespace
}  // namespace offsetdb::testing

namespace offsetdb::testing {
namespace {

// An #include of every standard C header.
std::string standard_headers() {
  constexpr const char* headers[] = {
      "assert.h",   "complex.h",  "ctype.h",  "errno.h",       "fenv.h",    "float.h",
      "inttypes.h", "iso646.h",   "limits.h", "locale.h",      "math.h",    "setjmp.h",
      "signal.h",   "stdalign.h", "stdarg.h", "stdatomic.h",   "stdbool.h", "stddef.h",
      "stdint.h",   "stdio.h",    "stdlib.h", "stdnoreturn.h", "string.h",  "tgmath.h",
      "threads.h",  "time.h",     "uchar.h",  "wchar.h",       "wctype.h"};
  std::string includes;
  for (const char* header : headers) {
    includes += std::string("#include <") + header + ">\n";
  }
  return includes;
}

// Labels that a unit alone would take but a program would not: refused, each with the tools
// that take it for something else, and what.
TEST(label_test, labels_the_tools_reserve_are_refused) {
  const std::string declared = "gcc and g++ take it for a name the standard headers declare";
  const std::string both_macro = "gcc and g++ take it for a macro";
  const std::string nasm_instruction = "nasm, yasm and fasm take it for an instruction";
  struct Case {
    const char* syntax;
    const char* label;
    std::string reason;
  };
  const Case reserved[] = {
      {"c", "EOF", both_macro},
      {"c", "stdin", both_macro},
      {"c", "FILE", declared},
      {"c", "errno", both_macro},
      {"c", "time", declared},
      {"c", "rand", declared},
      {"c", "qsort", declared},
      {"c", "uint8_t", declared},
      {"c", "CHAR_BIT", both_macro},
      {"c", "linux", "gcc takes it for a macro"},
      {"c", "unix", "gcc takes it for a macro"},
      {"c", "i386", "gcc takes it for a macro"},
      {"c", "std", "g++ takes it for a name the standard headers declare"},
      {"c", "nullptr_t", "g++ takes it for a name the standard headers declare"},
      {"c", "max_align_t", declared},
      {"c", "printf", declared},
      {"nasm", "mov", nasm_instruction},
      {"nasm", "NOP", nasm_instruction},
      {"nasm", "ret", nasm_instruction},
      {"nasm", "push", nasm_instruction},
      {"nasm", "int", nasm_instruction},
      {"nasm", "loop", nasm_instruction},
      {"nasm", "__FILE__", "nasm, yasm and fasm take it for a macro"},
      {"nasm", "__LINE__", "nasm, yasm and fasm take it for a macro"},
      {"nasm", "__BITS__", "nasm takes it for a macro"},
      {"masm", "comment", "llvm-ml takes it for a keyword"},
      {"masm", "ifdef", "llvm-ml takes it for a keyword"},
      {"masm", "mov", "yasm takes it for an instruction"},
  };
  for (const Case& c : reserved) {
    SCOPED_TRACE(std::string(c.syntax) + " " + c.label);
    const TempDir dir;
    const Outcome run =
        run_program(dir, {.input = "Hi", .args = {"-s", c.syntax, "-n", c.label, "-"}});
    EXPECT_EQ(run.exit_status, 2);
    EXPECT_EQ(run.errors, "offsetdb: invalid label '" + std::string(c.label) + "': " + c.reason +
                              "\nTry 'offsetdb --help' for more information.\n");
  }
}

// A GNU as unit kept as .S goes through the C preprocessor when gcc -c builds it: a label that
// it predefines as a macro for the processor is refused, with or without --decoder, and one
// beside it builds that way, links and decodes. Every macro the processor's compiler predefines
// now is refused, so that the table is as current as the compiler.
TEST(label_test, labels_the_c_preprocessor_takes_are_refused_in_gas) {
  const std::pair<const char*, std::vector<std::pair<const char*, const char*>>> cases[] = {
      {"x86_64",
       {{"linux", "linux_"},
        {"unix", "unix1"},
        {"__x86_64__", "x86_64__"},
        {"__FILE__", "__file__"},
        {"__LINE__", "LINE"}}},
      {"i386", {{"i386", "i386_"}, {"__i386", "i386__"}, {"linux", "Linux"}}},
      {"aarch64", {{"__aarch64__", "aarch64"}, {"__ARM_ARCH", "ARM_ARCH"}}},
      {"arm", {{"__arm__", "arm"}, {"__ARMEL__", "ARMEL"}}},
      {"riscv64", {{"__riscv", "riscv"}, {"__riscv_xlen", "riscv_xlen"}}},
      {"mips", {{"mips", "mips_"}, {"_MIPSEB", "MIPSEB_"}, {"__mips__", "mips__"}}},
  };
  for (const auto& [cpu, labels] : cases) {
    const Processor* processor = processor_named(cpu);
    ASSERT_NE(processor, nullptr) << cpu;
    ASSERT_TRUE(has_preprocessor_names(*cpu_named(cpu))) << cpu;
    std::vector<Command> tools = {{processor->compiler}};
    if (!processor->run.empty()) {
      tools.push_back(processor->run);
    }
    if (lacks_tools(tools)) {
      continue;
    }
    const TempDir dir;
    const ToolRun macros =
        run_tool(dir, {processor->compiler, "-dM", "-E", "-x", "assembler-with-cpp", "/dev/null"});
    ASSERT_EQ(macros.exit_status, 0);
    std::istringstream lines(macros.output);
    for (std::string define, name; lines >> define >> name && std::getline(lines, define);) {
      name = name.substr(0, name.find('('));
      EXPECT_TRUE(is_reserved_label(name, Syntax::gas, *cpu_named(cpu))) << cpu << " " << name;
    }
    for (const auto& [macro, beside] : labels) {
      SCOPED_TRACE(std::string(cpu) + " " + macro);
      write_file(dir.file("text"), "Hi");
      for (const bool decoder : {false, true}) {
        std::vector<std::string> args = {
            "--cpu=" + std::string(cpu), "-s", "gas", "-n", macro, "text"};
        if (decoder) {
          args.insert(args.begin(), "--decoder");
        }
        const Outcome run = run_program(dir, {.args = args});
        EXPECT_EQ(run.exit_status, 2);
        EXPECT_EQ(run.errors, "offsetdb: invalid label '" + std::string(macro) +
                                  "': gcc predefines it as a macro for " + cpu +
                                  ", and .S files go through the C preprocessor\n"
                                  "Try 'offsetdb --help' for more information.\n");
      }
      ASSERT_EQ(run_program(dir, {.args = {"--cpu=" + std::string(cpu), "-s", "gas", "--decoder",
                                           "-n", beside, "-o", "unit.S", "text"}})
                    .exit_status,
                0);
      Command link = {processor->compiler, "-Wall", "-Werror", "-DLABEL=" + std::string(beside)};
      link.insert(link.end(), processor->drivers.front().begin(), processor->drivers.front().end());
      link.insert(link.end(),
                  {"-Wl,--fatal-warnings", "-o", "{dir}/program", "{source}/decoder_driver.c",
                   "{source}/harness/" + processor->harness + ".S", "{dir}/unit.o"});
      run_all(dir, {{processor->compiler, "-c", "-Wa,--fatal-warnings", "-o", "{dir}/unit.o",
                     "{dir}/unit.S"},
                    link});
      Command program = processor->run;
      program.push_back(dir.file("program"));
      EXPECT_EQ(run_tool(dir, program).output, "Hi");
    }
  }
}

// What it takes builds where it lands: a C unit so labelled after every standard header, in
// gcc's default mode, in -std=c11 -pedantic and as C++20; an assembler's unit by its tools.
TEST(label_test, labels_it_takes_build_in_a_whole_program) {
  const std::vector<Command> tools = {{"gcc"}, {"g++"}, {"nasm"}, {"as"}, {"llvm-ml-14"}};
  if (lacks_tools(tools)) {
    return;
  }
  const std::string program = standard_headers();
  // Ordinary names, and names the headers use only for members, which no array can clash with.
  for (const char* label : {"Greeting", "secret_text", "Msg1", "tm_sec", "quot", "rem"}) {
    SCOPED_TRACE(label);
    const TempDir dir;
    write_file(dir.file("text"), "Hi");
    for (const char* syntax : {"c", "nasm", "gas", "masm"}) {
      ASSERT_EQ(run_program(dir, {.args = {"-s", syntax, "--decoder", "-n", label, "-o",
                                           std::string("unit.") + syntax, "text"}})
                    .exit_status,
                0)
          << syntax;
    }
    write_file(dir.file("program.c"), program + "#include \"unit.c\"\n");
    run_all(dir,
            {{"gcc", "-Wall", "-Werror", "-c", "-o", "{dir}/gnu.o", "{dir}/program.c"},
             {"gcc", "-std=c11", "-Wall", "-Wextra", "-pedantic", "-Werror", "-c", "-o",
              "{dir}/c11.o", "{dir}/program.c"},
             {"g++", "-std=c++20", "-Wall", "-Wextra", "-pedantic", "-Werror", "-x", "c++", "-c",
              "-o", "{dir}/cxx.o", "{dir}/program.c"},
             {"nasm", "-f", "elf64", "-w+all", "-Werror", "-o", "{dir}/nasm.o", "{dir}/unit.nasm"},
             {"as", "--64", "--fatal-warnings", "-o", "{dir}/gas.o", "{dir}/unit.gas"},
             {"sh", "-c", "cp {dir}/unit.masm {dir}/unit.asm"},
             {"llvm-ml-14", "-m64", "/c", "/Fo{dir}/masm.obj", "{dir}/unit.asm"}});
  }
}

// What the other processors take, next to their register names, builds there: as a label of a
// GNU as unit, and of a C unit after every standard header.
TEST(label_test, labels_beside_register_names_build_for_their_processor) {
  const std::pair<const Processor*, std::vector<const char*>> cases[] = {
      {processor_named("aarch64"), {"x31", "w31", "v32", "sp1", "Greeting"}},
      {processor_named("arm"), {"r16", "a5", "v9", "pc1", "Greeting"}},
      {processor_named("riscv64"), {"x32", "t7", "s12", "a8", "zero1", "Greeting"}},
      // MIPS writes its registers with '$': their bare names are labels.
      {processor_named("mips"), {"t0", "zero", "sp", "fp", "ra", "Greeting"}},
  };
  for (const auto& [processor, labels] : cases) {
    if (lacks_tools({{processor->compiler}})) {
      return;
    }
    for (const char* label : labels) {
      SCOPED_TRACE(processor->cpu + " " + label);
      const TempDir dir;
      write_file(dir.file("text"), "Hi");
      for (const char* syntax : {"gas", "c"}) {
        ASSERT_EQ(
            run_program(dir, {.args = {"--cpu=" + processor->cpu, "-s", syntax, "--decoder", "-n",
                                       label, "-o", std::string("unit.") + syntax, "text"}})
                .exit_status,
            0)
            << syntax;
      }
      write_file(dir.file("program.c"), standard_headers() + "#include \"unit.c\"\n");
      run_all(dir, {{processor->compiler, "-c", "-x", "assembler", "-Wa,--fatal-warnings", "-o",
                     "{dir}/gas.o", "{dir}/unit.gas"},
                    {processor->compiler, "-Wall", "-Werror", "-c", "-o", "{dir}/c.o",
                     "{dir}/program.c"}});
    }
  }
}

}  // namespace
}  // namespace offsetdb::testing
