// Listings of every syntax, written by the built program, read by the tools of that syntax at
// every length: the bytes each tool produces are the codes. And the units --decoder writes,
// assembled or compiled, linked with a C driver that calls their routine, and run: they print
// the text back.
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
#include "toolchains.hpp"

namespace offsetdb::testing {
namespace {

const std::size_t lengths[] = {0, 1, 255, 256, 257, 1999, 5000};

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

// A pair left to a script is one the program has, and the script is the suite's.
TEST(decoder_test, pairs_left_to_the_script_are_the_programs) {
  for (const ToolRecord& record : tool_records) {
    for (const std::string& syntax : words_of(record.script_syntaxes)) {
      const std::optional<Syntax> found = syntax_named(syntax);
      ASSERT_TRUE(found) << syntax;
      EXPECT_TRUE(supports(record.cpu, *found)) << row_of(record.cpu).name << " " << syntax;
      EXPECT_TRUE(read_file(OFFSETDB_SOURCE_DIR "/tests/" + std::string(record.script)))
          << record.script;
    }
    for (const std::string& syntax : words_of(record.const_script_syntaxes)) {
      const std::optional<Syntax> found = syntax_named(syntax);
      ASSERT_TRUE(found) << syntax;
      EXPECT_TRUE(supports_constant(record.cpu, *found))
          << row_of(record.cpu).name << " --const " << syntax;
      EXPECT_TRUE(read_file(OFFSETDB_SOURCE_DIR "/tests/" + std::string(record.const_script)))
          << record.const_script;
    }
  }
}

class decoder_test : public ::testing::TestWithParam<Pairing> {};

// --fatal-warnings: a unit that left the stack executable would make ld warn (some processors'
// linkers never do, hence the look at the object too).
TEST_P(decoder_test, linked_routine_keeps_what_it_must_and_turns_the_codes_back_into_the_text) {
  const Processor* known = processor_named(GetParam().cpu);
  ASSERT_NE(known, nullptr) << "no tools known for processor " << GetParam().cpu;
  const Processor& processor = *known;
  const std::string& syntax = GetParam().syntax;
  const Build build = build_for(processor, syntax);
  if (lacks_tools(tools_to_build(processor, build))) {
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
      if (processor.compiler == "gcc") {
        run_all(dir, {{"g++", "-std=c++20", "-Wall", "-Wextra", "-pedantic", "-Werror", "-x", "c++",
                       "-c", "-o", "{dir}/unit.o", "{dir}/unit"},
                      {"gcc", "-Wall", "-Werror", "-DLABEL=Msg", "-o", "{dir}/program",
                       "{source}/decoder_driver.c", "{source}/harness/" + processor.harness + ".S",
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

INSTANTIATE_TEST_SUITE_P(real, decoder_test, ::testing::ValuesIn(pairs_of(UnitKind::in_place)),
                         [](const auto& instance) {
                           return instance.param.cpu + "_" + instance.param.syntax;
                         });

// A unit that neither a driver here nor a script proves would go untested: each pair the
// decoder tests (these, and const_unit_test's for units with read-only codes) do not run is a
// script's, as its processor's tool record says, and each they run has its processor's tools.
TEST(decoder_test, every_unit_has_its_proof) {
  for (const CpuRow& cpu : cpu_rows) {
    const ToolRecord& record = tool_records[static_cast<std::size_t>(cpu.cpu)];
    const bool by_driver = processor_named(cpu.name) != nullptr;
    for (const Unit& unit : cpu.units) {
      const std::string_view syntax = row_of(unit.syntax).name;
      EXPECT_TRUE(proven_by_script(record, syntax) || by_driver)
          << "no tools known for the " << syntax << " unit of " << cpu.name;
    }
    const std::vector<std::string> by_script = words_of(record.const_script_syntaxes);
    for (const Unit& unit : cpu.const_units) {
      const std::string syntax(row_of(unit.syntax).name);
      EXPECT_TRUE(std::find(by_script.begin(), by_script.end(), syntax) != by_script.end() ||
                  by_driver)
          << "nothing proves the --const " << syntax << " unit of " << cpu.name;
    }
  }
}

// Each processor's example, as its tool record names it, is a file of examples/ whose build line
// asks offsetdb for that processor's unit (the default processor's need not say so).
TEST(decoder_test, every_processor_has_its_example) {
  for (const ToolRecord& record : tool_records) {
    const std::optional<std::string> example =
        read_file(OFFSETDB_SOURCE_DIR "/examples/" + std::string(record.example));
    ASSERT_TRUE(example) << record.example;
    const std::string cpu = "--cpu=" + std::string(row_of(record.cpu).name);
    EXPECT_TRUE(example->find(cpu + " ") != std::string::npos ||
                (record.cpu == Cpu{} && example->find("--cpu=") == std::string::npos))
        << record.example << " does not build a unit for " << row_of(record.cpu).name;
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

}  // namespace
}  // namespace offsetdb::testing
