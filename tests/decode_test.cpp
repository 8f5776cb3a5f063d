// Decoding as a user meets it: a text without a listing is an error that says what was looked
// for and which syntax reads one, each syntax's errors name its own directive, a label without
// data is no empty listing, and the forms real sources use read as their own tools read them:
// each case assembled or compiled by that tool, whose bytes the decoded ones must be.
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "session.hpp"
#include "test_support.hpp"
#include "toolchains.hpp"

namespace offsetdb::testing {
namespace {

using namespace std::string_literals;

struct Failure {
  std::vector<std::string> args;  // the input is the file "u"
  std::string input;
  std::string errors;
};

void expect_failures(const std::vector<Failure>& cases) {
  for (const Failure& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.input) + " " + ::testing::PrintToString(c.args));
    const TempDir dir;
    write_file(dir.file("u"), c.input);
    std::vector<std::string> args = {"-o", "out.bin"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    args.emplace_back("u");
    const Outcome run = run_program(dir, {.args = args});
    expect_status(run, 1);
    EXPECT_EQ(run.errors, c.errors);
    EXPECT_FALSE(read_file(dir.file("out.bin")));  // no file, not an empty one
  }
}

// The sdas unit of a text, as offsetdb writes it.
std::string sdas_unit(const std::string& text) {
  const TempDir dir;
  write_file(dir.file("t"), text);
  const Outcome run =
      run_program(dir, {.args = {"--cpu=z80", "-s", "sdas", "--decoder", "-n", "msg", "t"}});
  EXPECT_EQ(run.exit_status, 0);
  return run.output;
}

TEST(decode_test, a_text_without_a_listing_fails_naming_what_was_looked_for) {
  const std::string unit = sdas_unit("Hello");
  const std::string sdas_hint = "; it reads as an sdas listing: try -s sdas, or leave -s out\n";
  expect_failures({
      {{"-d", "-s", "gas"}, unit, "offsetdb: u: no .byte data found" + sdas_hint},
      {{"-d", "-s", "masm"}, unit, "offsetdb: u: no DB data found" + sdas_hint},
      {{"-d", "-s", "nasm"}, unit, "offsetdb: u: no db data found" + sdas_hint},
      {{"-d", "-s", "spim"}, unit, "offsetdb: u: no .byte data found" + sdas_hint},
      {{"-d", "-s", "gas", "-n", "msg"}, unit, "offsetdb: u: no listing labelled msg" + sdas_hint},
      {{"-d", "-s", "gas"}, "; only a comment\n", "offsetdb: u: no .byte data found\n"},
      {{"-d", "-s", "ca65"}, "", "offsetdb: u: no .byte data found\n"},
      {{"-d", "-s", "sdas"}, "\xef\xbb\xbf\r\n", "offsetdb: u: no .db data found\n"},
      {{"-d"}, "", "offsetdb: u: no listing found: no DB, .byte or .db data, nor a C array\n"},
      {{"-d"},
       "; made by hand\n\n# nothing yet\n",
       "offsetdb: u: no listing found: no DB, .byte or .db data, nor a C array\n"},
      {{"-d"},
       "\tglobal main\n\tsection .text\nmain:\n\tret\n",
       "offsetdb: u: no listing found: no DB, .byte or .db data, nor a C array\n"},
      // SPIM's .asciiz is SPIM's alone: the reader that finds out the syntax does not read it.
      {{"-d", "-s", "gas"},
       "\t.data\nV:\n\t.asciiz \"Hi\"\n",
       "offsetdb: u: no .byte data found; it reads as a SPIM listing: try -s spim\n"},
      {{"-d", "-s", "c"}, "", "offsetdb: u:1:1: expected an initializer, \"= {\"\n"},
  });
}

// Each syntax's errors name its own data directive, as its listings are written; stopped before
// any data, they name the syntax whose listing the text is.
TEST(decode_test, errors_name_the_directive_of_the_syntax_read) {
  const std::string sdas_listing = "msg:\n\t.db 72,100\n";
  const std::string sdas = "; it reads as an sdas listing: try -s sdas, or leave -s out\n";
  expect_failures({
      {{"-d", "-s", "gas"}, sdas_listing, "offsetdb: u:2:2: expected .byte" + sdas},
      {{"-d", "-s", "spim"}, sdas_listing, "offsetdb: u:2:2: expected .byte" + sdas},
      {{"-d", "-s", "ca65"}, sdas_listing, "offsetdb: u:2:2: expected .byte" + sdas},
      {{"-d", "-s", "masm"}, sdas_listing, "offsetdb: u:2:2: expected DB" + sdas},
      {{"-d", "-s", "nasm"}, sdas_listing, "offsetdb: u:2:2: expected db" + sdas},
      {{"-d", "-s", "sdas"},
       hello_listing,
       "offsetdb: u:1:9: expected .db; it reads as a MASM listing: try -s masm, or leave -s out\n"},
      {{"-d", "-s", "gas"}, "/* c */", "offsetdb: u:1:1: expected a label or .byte\n"},
      {{"-d"}, sdas_listing + "\t.dx 1\n", "offsetdb: u:3:2: expected DB\n"},
      // Past the listing's first value the fault is the listing's own.
      {{"-d", "-s", "nasm"}, "V db 1, x\n", "offsetdb: u:1:9: expected a value\n"},
      {{"-d", "-s", "ca65"}, "V:\n\t.byte 1\n\t.db 2\n", "offsetdb: u:3:2: expected .byte\n"},
  });
}

struct Reading {
  std::vector<std::string> args;
  std::string input;
  std::string text;  // what decoding writes
};

void expect_readings(const std::vector<Reading>& cases) {
  for (const Reading& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.input) + " " + ::testing::PrintToString(c.args));
    const TempDir dir;
    const Outcome run = run_program(dir, {.input = c.input, .args = c.args});
    expect_status(run, 0);
    EXPECT_EQ(run.errors, "");
    EXPECT_TRUE(run.output == c.text) << ::testing::PrintToString(run.output);
  }
}

// A label alone on its line, before a section, another label or the end, is an empty listing;
// before room or code it marks no data, which -n NAME then says.
TEST(decode_test, a_label_alone_is_an_empty_listing_only_where_no_room_or_code_follows) {
  expect_readings({
      {{"-d"}, "VarName\tDB\t", ""},
      {{"-d"}, "msg:", ""},
      {{"-d", "-s", "nasm"}, "msg:\n", ""},
      {{"-d", "-n", "msg"}, "\t.data\nmsg:\n\t.section .rodata\n\t.byte 1\n", ""},
      {{"-d", "-n", "msg"}, "\t.data\nmsg:\nnext:\n\tret\n", ""},
      // Without -n, a label before room or code is not the listing: the one after it is.
      {{"-d"}, "\t.data\nbuf:\n\t.space 4\nmsg:\n\t.byte 72, 100\n", "He"},
      {{"-d"}, "\tsection .text\nmain:\n\tret\n\tsection .data\nmsg db 72\n", "H"},
  });
  expect_failures({
      {{"-d", "-n", "buf"},
       "\t.data\nbuf:\n\t.space 4\n",
       "offsetdb: u:2:1: buf labels no data: .space reserves room\n"},
      {{"-d", "-n", "buf"},
       "\t.export buf\nbuf: .res 4\n",
       "offsetdb: u:2:1: buf labels no data: .res reserves room\n"},
      {{"-d", "-s", "nasm", "-n", "buf"},
       "\tsection .bss\nbuf:\n\tresb 4\n",
       "offsetdb: u:2:1: buf labels no data: resb reserves room\n"},
      {{"-d", "-n", "main"},
       "\t.globl main\nmain:\n\tret\n",
       "offsetdb: u:2:1: main labels no data: a statement that defines none follows it\n"},
      {{"-d", "-n", "_msg"},
       "\t.area _DATA\n_msg::\n\t.ds 5\n",
       "offsetdb: u:2:1: _msg labels no data: .ds reserves room\n"},
  });
}

// sdcc keeps an initialised array's bytes under __xinit__NAME and its room in RAM under _NAME:
// -n _NAME, or NAME, reads the bytes, in offsetdb's unit and in sdcc's own output, where the
// room comes first and the values are immediates.
TEST(decode_test, sdcc_s_c_name_reads_the_bytes_its_initializer_holds) {
  const std::string hello = "Hello";
  const std::string unit = sdas_unit(hello);
  for (const std::string& label : {"_msg"s, "msg"s}) {
    expect_readings(
        {{{"-d", "-n", label}, unit, hello}, {{"-d", "-s", "sdas", "-n", label}, unit, hello}});
  }
  const Command compile = {"sdcc", "-mz80", "-S", "-o", "{dir}/s.asm", "{dir}/s.c"};
  if (lacks_tools({compile})) {
    return;
  }
  const TempDir dir;
  write_file(dir.file("s.c"), "signed char other[2];\nsigned char msg[] = {72, 100, -1};\n");
  ASSERT_EQ(run_tool(dir, expand(compile, dir)).exit_status, 0);
  const std::string output = *read_file(dir.file("s.asm"));
  ASSERT_NE(output.find("_msg::"), std::string::npos) << output;
  ASSERT_LT(output.find("_msg::"), output.find("__xinit__msg:")) << output;
  const std::string bytes = "He\x01"s;  // 72, 100 and -1, each raised by its position
  for (const std::vector<std::string>& args : {std::vector<std::string>{"-d", "-n", "_msg"},
                                               {"-d", "-n", "msg"},
                                               {"-d"},
                                               {"-d", "-s", "sdas", "-n", "_msg"}}) {
    expect_readings({{args, output, bytes}});
  }
}

}  // namespace
}  // namespace offsetdb::testing
