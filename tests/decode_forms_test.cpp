// The forms real sources use, read as their own tools read them: each case assembled or compiled
// by the tool (GNU as for each processor, gcc, ca65, nasm), whose bytes are what decoding must
// give back, raised by their positions; and what a tool refuses or reads as no code of one byte,
// decoding refuses too.
#include <span>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "test_support.hpp"
#include "toolchains.hpp"

namespace offsetdb::testing {
namespace {

using namespace std::string_literals;

// A listing decoded by the program with args: what it says on standard error, none where it
// reads, and the bytes it then writes.
struct DecodeCase {
  std::vector<std::string> args;
  std::string listing;
  std::string errors;
  std::string text;
};

void expect_decoded(std::span<const DecodeCase> cases) {
  for (const DecodeCase& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.listing));
    const TempDir dir;
    write_file(dir.file("u"), c.listing);
    std::vector<std::string> args = {"-d"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    args.emplace_back("u");
    const Outcome run = run_program(dir, {.args = args});
    expect_status(run, c.errors.empty() ? 0 : 1);
    EXPECT_EQ(run.errors, c.errors);
    if (c.errors.empty()) {
      EXPECT_EQ(run.output, c.text);
    }
  }
}

// A tool that makes the raw bytes of a source: {in} is the source, the bytes land in {dir}/raw.
struct Tool {
  std::string what;
  std::string source_name;
  std::vector<Command> commands;
  /// Lists the object's symbols: the bytes end at the source's label End, since MIPS' GNU as
  /// pads .data to 16 bytes.
  Command symbols = {};
};

// Replaces {in} in the commands by the source's path.
std::vector<Command> with_source(const Tool& tool, const TempDir& dir) {
  std::vector<Command> commands;
  for (Command command : tool.commands) {
    for (std::string& word : command) {
      if (const std::size_t at = word.find("{in}"); at != std::string::npos) {
        word.replace(at, 4, dir.file(tool.source_name));
      }
    }
    commands.push_back(expand(command, dir));
  }
  return commands;
}

// The bytes the tool makes of source, or nothing when it refuses it.
std::optional<std::string> tool_bytes(const Tool& tool, const std::string& source) {
  const TempDir dir;
  write_file(dir.file(tool.source_name), source);
  for (const Command& command : with_source(tool, dir)) {
    if (run_tool(dir, command).exit_status != 0) {
      return std::nullopt;
    }
  }
  std::optional<std::string> bytes = read_file(dir.file("raw"));
  if (!tool.symbols.empty() && bytes) {
    const ToolRun symbols = run_tool(dir, expand(tool.symbols, dir));
    const std::size_t end = symbols.output.find(" d End\n");
    EXPECT_NE(end, std::string::npos) << symbols.output;
    if (end != std::string::npos) {
      const std::size_t start = symbols.output.rfind('\n', end) + 1;  // npos + 1 is 0
      bytes->resize(std::stoul(symbols.output.substr(start, end - start), nullptr, 16));
    }
  }
  return bytes;
}

// What offsetdb -d makes of source, lowered again by each byte's position: the tool's bytes.
std::optional<std::string> decoded_codes(const std::vector<std::string>& args,
                                         const std::string& source) {
  const TempDir dir;
  write_file(dir.file("u"), source);
  std::vector<std::string> all = {"-d"};
  all.insert(all.end(), args.begin(), args.end());
  all.emplace_back("u");
  const Outcome run = run_program(dir, {.args = all});
  EXPECT_TRUE(run.exited && (run.exit_status == 0 || run.exit_status == 1)) << run.errors;
  EXPECT_EQ(run.exit_status == 0, run.errors.empty()) << run.errors;
  if (run.exit_status != 0) {
    return std::nullopt;
  }
  return codes_of(run.output);
}

// Each source, as the tool reads it and as offsetdb -d with args does: the same bytes, or both
// refusing it.
void expect_read_as_the_tool_reads(const Tool& tool, const std::vector<std::string>& args,
                                   const std::vector<std::string>& sources) {
  SCOPED_TRACE(tool.what);
  if (lacks_tools(tool.commands)) {
    return;
  }
  for (const std::string& source : sources) {
    SCOPED_TRACE(::testing::PrintToString(source));
    const std::optional<std::string> expected = tool_bytes(tool, source);
    const std::optional<std::string> got = decoded_codes(args, source);
    EXPECT_EQ(got.has_value(), expected.has_value()) << "the tool and offsetdb disagree";
    if (got && expected) {
      EXPECT_EQ(::testing::PrintToString(*got), ::testing::PrintToString(*expected));
    }
  }
}

// The GNU as of a processor, as its tool record names it: the bytes of .data, up to the label
// End where to_end asks.
Tool gnu_as(const ToolRecord& record, bool to_end) {
  Command as = words_of(record.gnu_as);
  const std::string binutils = as.front().substr(0, as.front().size() - 2);  // without "as"
  as.insert(as.end(), {"-o", "{dir}/u.o", "{in}"});
  Tool tool = {
      std::string(row_of(record.cpu).name),
      "u.s",
      {as, {binutils + "objcopy", "-O", "binary", "-j", ".data", "{dir}/u.o", "{dir}/raw"}}};
  if (to_end) {
    tool.symbols = {binutils + "nm", "{dir}/u.o"};
  }
  return tool;
}

// Each processor's GNU as ends a statement at ';' or starts a comment there, as its row says:
// with --cpu, data after it is read as that processor's GNU as reads it.
TEST(decode_forms_test, a_semicolon_after_gas_data_reads_as_the_processor_s_gnu_as_reads_it) {
  const std::vector<std::string> sources = {
      "\t.data\nMsg:\n\t.byte 1; .byte 2\nEnd:\n",
      "\t.data\nMsg:\n\t.byte 1 ;.byte 2, 3\n\t.byte 4\nEnd:\n",
      "\t.data\nMsg:\n\t.ascii \"a;b\"; .byte 3;.byte 4\nEnd:\n",
      "\t.data\nMsg:\n\t.byte 1;\n\t.byte 2\nEnd:\n",
      "\t.data\nMsg: .byte 'a, ';, 5; .asciz \"x\"\nEnd:\n",
  };
  std::vector<Tool> tools;
  for (const ToolRecord& record : tool_records) {
    if (!record.gnu_as.empty()) {
      tools.push_back(gnu_as(record, true));
    }
  }
  for (const Tool& tool : tools) {
    for (const char* syntax : {"gas", ""}) {
      std::vector<std::string> args = {"--cpu=" + tool.what, "-n", "Msg"};
      if (*syntax != '\0') {
        args.insert(args.end(), {"-s", syntax});
      }
      expect_read_as_the_tool_reads(tool, args, sources);
    }
  }
}

// m68k's GNU as opens a comment at '|' anywhere on a line, where x86's and ARM's read an "or":
// after data only with --cpu=m68k, first on a line whatever the processor, since no GNU as
// begins a statement with it.
TEST(decode_forms_test, a_bar_reads_as_m68k_gnu_as_reads_it) {
  expect_read_as_the_tool_reads(
      gnu_as(tool_records[static_cast<std::size_t>(Cpu::m68k)], false), {"--cpu=m68k", "-n", "Msg"},
      {"| the codes\n\t.data\nMsg:\n\t.byte 1, 2 | two, 'of them'\n\t.byte 3|x\nEnd:\n",
       "\t.data\nMsg:\t.byte 1 ; .byte 2 | x ; .byte 3\nEnd:\n",
       "\t.data\nMsg:\n| .byte 2\n\t.byte 1\n"});
  const DecodeCase cases[] = {
      {{"--cpu=m68k"}, "V:\n\t.byte 1, 2 | the codes\n", "", "\x01\x03"},
      {{"--cpu=m68k", "-s", "gas"}, "V:\n\t.byte 1 |\n", "", "\x01"},
      {{"-s", "gas"}, "| the codes\nV:\n\t.byte 1\n", "", "\x01"},
      {{}, "| the codes\nV:\n\t.byte 1\n", "", "\x01"},
      {{"--cpu=x86_64"},
       "V:\n\t.byte 1 | 2\n",
       "offsetdb: u:2:10: expected a comma or the end of the line\n",
       ""},
      {{"-s", "gas"},
       "V:\n\t.byte 1 | 2\n",
       "offsetdb: u:2:10: expected a comma or the end of the line\n",
       ""},
      {{"-s", "nasm"},
       "| x\nV db 1\n",
       "offsetdb: u:1:1: expected a label or db; it reads as a GNU as listing: try -s gas, or "
       "leave -s out\n",
       ""},
  };
  expect_decoded(cases);
}

// Without --cpu, a ';' before data is refused where it is read; before anything else it is a
// comment either way.
TEST(decode_forms_test, a_semicolon_before_data_is_refused_where_the_processor_is_unknown) {
  const std::string message =
      ": data after ';', which GNU as takes for the end of a statement on x86, AArch64, ARM, "
      "RISC-V, MIPS and the 68000, and for a comment on the AVR: name the processor with --cpu, or "
      "put the data on a line of its own\n";
  const DecodeCase cases[] = {
      {{"-s", "gas"}, "V:\n\t.byte 1; .byte 2\n", "offsetdb: u:2:9" + message, ""},
      {{}, "\t.data\nV:\n\t.byte 1, 2 ; .ascii \"x\"\n", "offsetdb: u:3:13" + message, ""},
      {{"-s", "gas"}, "V:\n\t.byte 1\n; .byte 2\n", "offsetdb: u:3:1" + message, ""},
      {{"-s", "gas"}, "V:\n\t.byte 1 ; the first code\n", "", "\x01"},
      {{}, "V:\n\t.byte 1;\n\t.byte 2\n", "", "\x01\x03"},
      // DB is MASM's and nasm's, whose ';' is always a comment; so are sdas's and SPIM's.
      {{}, "V db 1 ; db 2\n", "", "\x01"},
      {{"-s", "sdas"}, "V:\n\t.db 1 ; .db 2\n", "", "\x01"},
      {{"-s", "spim"}, "V:\n\t.byte 1 ; .byte 2\n", "", "\x01"},
      {{"--cpu=avr"}, "V:\n\t.byte 1 ; .byte 2\n", "", "\x01"},
      {{"--cpu=arm"}, "V:\n\t.byte 1 ; .byte 2\n", "", "\x01\x03"},
      {{"--cpu=arm"}, "V:\n\t.byte 1,; .byte 2\n", "offsetdb: u:2:10: expected a value\n", ""},
      // In a whole program, only where it may go on with the listing.
      {{"-s", "gas", "-n", "V"}, "\t.data\nA:\t.byte 9\n; .byte 5\nV:\n\t.byte 1\n", "", "\x01"},
      {{"-s", "gas", "-n", "V"},
       "\t.data\nV:\n; .byte 5\n\t.byte 1\n",
       "offsetdb: u:3:1" + message,
       ""},
  };
  expect_decoded(cases);
}

TEST(decode_forms_test, ca65_s_hexadecimal_and_binary_read_as_ca65_reads_them) {
  const Tool ca65 = {"ca65",
                     "u.s",
                     {{"ca65", "-o", "{dir}/u.o", "{in}"},
                      {"ld65", "-t", "none", "-o", "{dir}/raw", "{dir}/u.o"}}};
  expect_read_as_the_tool_reads(
      ca65, {"-s", "ca65"},
      {"\t.byte $48, %01101001, $ff, $0a, $FF, %0, 'A', 255, 010\n",
       "V:\n\t.byte $1,$22,\t%11111111\n\t.byt $7f\n", "\t.byte $\n", "\t.byte %\n",
       "\t.byte $100\n", "\t.byte %2\n", "\t.byte $g1\n", "\t.byte 0x10\n"});
}

TEST(decode_forms_test, c_s_octal_and_hexadecimal_escapes_read_as_gcc_reads_them) {
  // -Werror: gcc warns of an escape out of range and of a constant of several characters.
  const Tool gcc = {"gcc",
                    "u.c",
                    {{"gcc", "-Werror", "-c", "-o", "{dir}/u.o", "{in}"},
                     {"objcopy", "-O", "binary", "-j", ".data", "{dir}/u.o", "{dir}/raw"}}};
  const auto array = [](const std::string& values) {
    return "signed char V[] = {" + values + "};\n";
  };
  expect_read_as_the_tool_reads(
      gcc, {"-s", "c"},
      {array(R"('\x41', '\101', '\0', '\x0041', '\377', '\xff', '\12', '\e', 'A', '\n', '\7')"),
       array(R"('\x7F', '\177', 0x41, '\\', '\'', '\"', '\?', '\01', '\001')"), array(R"('\x141')"),
       array(R"('\400')"), array(R"('\1234')"), array(R"('\x')"), array(R"('\xg')"),
       array(R"('\8')")});
}

TEST(decode_forms_test, gnu_as_s_characters_and_strings_read_as_gnu_as_reads_them) {
  const Tool as = gnu_as(tool_records[static_cast<std::size_t>(default_cpu)], false);
  expect_read_as_the_tool_reads(
      as, {"-s", "gas"},
      {"\t.data\n\t.byte 'A, '\\n, '\\\\, 'q', '\\q, '\\b\n\t.ascii \"\\x41\\101\\0\\q\\n\"\n",
       "\t.data\nV:\t.asciz \"a\\x4142\\1234\"\n\t.string \"\"\n"});
  if (lacks_tools(as.commands)) {
    return;
  }
  // GNU as reads '\0 as the character 0, and '\101 and '\x41 as the character 1 or x followed
  // by more digits of the value, 4901 and 12041, cut to a byte: never the code C means, so that
  // offsetdb refuses them.
  const std::pair<std::string, char> refused[] = {
      {"\t.data\n\t.byte '\\0\n", '\0'},
      {"\t.data\n\t.byte '\\101\n", 'A'},
      {"\t.data\n\t.byte '\\x41\n", 'A'},
  };
  for (const auto& [source, meant] : refused) {
    SCOPED_TRACE(::testing::PrintToString(source));
    const std::optional<std::string> bytes = tool_bytes(as, source);
    ASSERT_TRUE(bytes);
    EXPECT_NE(*bytes, std::string(1, meant));
    EXPECT_FALSE(decoded_codes({"-s", "gas"}, source));
  }
}

TEST(decode_forms_test, nasm_s_backquoted_strings_read_as_nasm_reads_them) {
  const Tool nasm = {"nasm", "u.asm", {{"nasm", "-f", "bin", "-o", "{dir}/raw", "{in}"}}};
  expect_read_as_the_tool_reads(
      nasm, {"-s", "nasm"},
      {"V: db `Gr\\xc3\\xbc\\u00dfe\\n`, 0\n",
       "db `\\e\\a\\b\\t\\v\\f\\r\\0\\101\\x414\\777\\78`, `\\``, 'a', \"b\"\n",
       "db `\\U0001F600\\u12\\uD800\\q\\8\\x\\u\\U`, `\\\\\\'\\\"\\?`, ``\n", "db `unclosed\n"});
  // Found out, a backquoted string is nasm's too.
  expect_read_as_the_tool_reads(nasm, {}, {"V db `a\\tb`, 1\n"});
}

}  // namespace
}  // namespace offsetdb::testing
