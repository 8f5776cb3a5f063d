// Labels, as the tools of each syntax take them: those they reserve are refused with what they
// take them for, those beside them build and link, on every processor that has the tools here.
#include <algorithm>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "targets/targets.hpp"
#include "targets/toolchain_rows.hpp"
#include "test_support.hpp"
#include "toolchains.hpp"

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
    const char* cpu = "x86_64";
  };
  const std::string cc65_keyword = "cc65 takes it for a keyword";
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
      // Each processor's own compilers' macros and keywords, which another's take as names.
      {"c", "i386", "gcc takes it for a macro", "i386"},
      {"c", "mips", "gcc takes it for a macro", "mips"},
      {"c", "R3000", "gcc takes it for a macro", "mips"},
      {"c", "MIPSEB", "gcc takes it for a macro", "mips"},
      {"c", "MIPSEL", "gcc takes it for a macro", "mips"},
      {"c", "AVR", "gcc takes it for a macro", "avr"},
      {"c", "far", cc65_keyword, "6502"},
      {"c", "near", cc65_keyword, "6502"},
      {"c", "fastcall", cc65_keyword, "6502"},
      {"c", "cdecl", cc65_keyword, "6502"},
      {"c", "FILE", "cc65 takes it for a name the standard headers declare", "6502"},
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
    SCOPED_TRACE(std::string(c.cpu) + " " + c.syntax + " " + c.label);
    const TempDir dir;
    const Outcome run = run_program(
        dir, {.input = "Hi",
              .args = {"--cpu=" + std::string(c.cpu), "-s", c.syntax, "-n", c.label, "-"}});
    EXPECT_EQ(run.exit_status, 2);
    EXPECT_EQ(run.errors, "offsetdb: invalid label '" + std::string(c.label) + "': " + c.reason +
                              "\nTry 'offsetdb --help' for more information.\n");
  }
}

// Every macro that the compilers that take a processor's GNU as unit as .S (its tool record's)
// predefine now is refused there, so that the table is as current as the compilers.
TEST(label_test, every_macro_the_preprocessor_predefines_is_refused_in_gas) {
  for (const ToolRecord& record : tool_records) {
    if (!supports(record.cpu, Syntax::gas)) {
      continue;
    }
    const std::string_view cpu = row_of(record.cpu).name;
    ASSERT_TRUE(has_preprocessor_names(record.cpu)) << cpu;
    for (const std::string& compiler :
         words_of(record.cpp_compilers.empty() ? record.c_compilers : record.cpp_compilers)) {
      if (lacks_tools({{compiler}})) {
        return;
      }
      const TempDir dir;
      const ToolRun macros =
          run_tool(dir, {compiler, "-dM", "-E", "-x", "assembler-with-cpp", "/dev/null"});
      ASSERT_EQ(macros.exit_status, 0) << compiler;
      std::istringstream lines(macros.output);
      std::size_t count = 0;
      for (std::string define, name; lines >> define >> name && std::getline(lines, define);) {
        name = name.substr(0, name.find('('));
        EXPECT_TRUE(is_reserved_label(name, Syntax::gas, record.cpu))
            << cpu << " " << compiler << " " << name;
        ++count;
      }
      EXPECT_GT(count, 100U) << compiler;  // a compiler's own macros, not an empty run
    }
  }
}

// A GNU as unit kept as .S goes through the C preprocessor when gcc -c builds it: a label that
// it predefines as a macro for the processor is refused, with or without --decoder, and one
// beside it builds that way, links and decodes.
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
      // The 68040's and CPU32's, which gcc predefines for -m68040 and -mcpu32 alone.
      {"m68k", {{"mc68020", "mc68020_"}, {"mc68040", "mc68040_"}, {"mcpu32", "mc68k32"}}},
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
