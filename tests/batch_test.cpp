// The built program's batch modes, run as a build or a script runs them: the exact output, the
// exact message on standard error and the exit status of every mode.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "session.hpp"
#include "target_lists.hpp"
#include "targets/targets.hpp"
#include "test_support.hpp"

namespace offsetdb::testing {
namespace {

using namespace std::string_literals;

// Closes every usage error's message below; the messages are compared whole, so a change of
// wording here fails each case of that test.
const std::string try_help = "Try 'offsetdb --help' for more information.\n";

// Runs the dialogue first and the batch encoding second, in one directory, then compares the saved
// file with standard output byte for byte.
TEST(batch_test, encode_writes_the_listing_the_dialogue_saves) {
  // Texts the dialogue can hold: the same listing from both.
  for (const std::string& text : {""s, "Hello"s, std::string(1999, 'a'), "Hi\nthere\t\xe9"s}) {
    SCOPED_TRACE("text of " + std::to_string(text.size()) + " bytes");
    const TempDir dir;
    // The "@" ends the typed text, so a text added to the list above must not hold one. With no
    // -o, the dialogue saves to Wenlowe.txt.
    run_program(dir, {.input = text + "@y\n\n"});
    const std::optional<std::string> saved = read_file(dir.file("Wenlowe.txt"));
    write_file(dir.file("text"), text);
    const Outcome run = run_program(dir, {.args = {"text"}});
    expect_status(run, 0);
    EXPECT_EQ(run.errors, "");
    // A string equals an optional only when the optional holds that string, so a dialogue that
    // saved nothing fails here, for the empty text too.
    EXPECT_EQ(run.output, saved);
  }
}

// The batch mode has neither of the dialogue's limits: "@" is a byte like any other, and a text
// may be longer than 1999 bytes.
TEST(batch_test, encode_takes_every_byte_of_any_length) {
  struct Case {
    std::string what;
    std::string text;
    std::vector<std::string> args;
    std::string listing;
  };
  // Long enough for positions to pass 65,536, so a position kept in 16 bits or a fault between two
  // pieces of input would show. The fixed seed gives the same bytes on every run.
  const std::string long_text = random_bytes(70'000, 1);
  // Each code is the byte minus its position: "a@\0b" is 97, 64 - 1 = 63, 0 - 2 = -2 and 98 - 3 =
  // 95. A line break follows every full line, even the last: one code a line ends "ab" with a
  // carriage return, while "abcde" in twos ends with a line of one code and has none after it.
  const Case cases[] = {
      {"@ and zero bytes", "a@\0b"s, {"-"}, "VarName\tDB\t97,63,-2,95"},
      {"past 1999 bytes", long_text, {"-"}, listing_of(long_text)},
      {"a label", "Hi", {"-n", "_msg2", "-"}, "_msg2\tDB\t72,104"},
      {"a line break after every 2nd code",
       "abcde",
       {"--per-line=2", "-"},
       "VarName\tDB\t97,97,\r97,97,\r97"},
      {"one code a line", "ab", {"-c", "1", "-"}, "VarName\tDB\t97,\r97\r"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const TempDir dir;
    const Outcome run = run_program(dir, {.input = c.text, .args = c.args});
    expect_status(run, 0);
    EXPECT_EQ(run.errors, "");
    // Compared inside EXPECT_TRUE, so that a failure does not print two listings of 70,000 codes.
    EXPECT_TRUE(run.output == c.listing);
  }
}

// Encodes to a file, then decodes that file twice: by name to standard output, and through
// standard input to a file. Both ways must return the same bytes.
TEST(batch_test, decode_gives_back_the_bytes_encode_took) {
  // The lengths sit at the edges: nothing at all, a full line of 100 codes and one code more, and
  // 256 and 257 bytes, where the position subtracted from a byte starts again at 0 modulo 256.
  for (const std::size_t length : {0U, 1U, 100U, 101U, 256U, 257U, 70'000U}) {
    SCOPED_TRACE(std::to_string(length) + " bytes");
    const TempDir dir;
    // The length doubles as the seed, so a failing length fails again with the same bytes.
    const std::string text = random_bytes(length, static_cast<unsigned>(length));
    write_file(dir.file("text"), text);
    expect_status(run_program(dir, {.args = {"-o", "listing", "text"}}), 0);
    const Outcome from_file = run_program(dir, {.args = {"-d", "listing"}});
    expect_status(from_file, 0);
    EXPECT_EQ(from_file.errors, "");
    EXPECT_TRUE(from_file.output == text);
    const Outcome piped = run_program(
        dir, {.input = *read_file(dir.file("listing")), .args = {"--decode", "-o", "back"}});
    expect_status(piped, 0);
    // With -o, the bytes go to the file alone; any on standard output would be a second copy in a
    // build's log or pipe.
    EXPECT_EQ(piped.output, "");
    EXPECT_TRUE(read_file(dir.file("back")) == text);
  }
}

// Every processor's name with each of its units.
std::vector<std::pair<std::string, const Unit*>> every_unit() {
  std::vector<std::pair<std::string, const Unit*>> all;
  for (const CpuRow& cpu : cpu_rows) {
    for (const Unit& unit : cpu.units) {
      // The pointer is to the table's own row, which both loops take by reference; looping over
      // copies would leave it dangling.
      all.emplace_back(cpu.name, &unit);
    }
  }
  return all;
}

// What offsetdb writes, offsetdb reads: the unit of every syntax, for every processor, gives
// back its codes' bytes, found by the label the user gave or by the decorated one the unit
// spells (the 32-bit MASM unit's and ca65's _NAME, sdas's __xinit__NAME).
TEST(batch_test, decode_reads_every_unit_it_writes) {
  for (const std::size_t length : {0U, 1U, 257U, 5000U}) {
    // One text serves every unit of this length, so the units differ only in how they spell the
    // same codes.
    const std::string text = random_bytes(length, static_cast<unsigned>(length) + 7);
    for (const auto& [cpu, unit] : every_unit()) {
      const std::string syntax(row_of(unit->syntax).name);
      SCOPED_TRACE(::testing::Message() << cpu << " " << syntax << ", " << length << " bytes");
      const TempDir dir;
      write_file(dir.file("text"), text);
      expect_status(run_program(dir, {.args = {"--cpu", cpu, "-s", syntax, "-n", "Msg", "--decoder",
                                               "-o", "u", "text"}}),
                    0);
      // For a unit whose decoration is "_" this is "_Msg", the name as it stands in the file; with
      // an empty decoration it is "Msg" again.
      const std::string label = std::string(unit->decoration) + "Msg";
      // Without -s the reader has to recognise the syntax by itself, and without -n it has to pick
      // the codes out of a unit that also holds their number and a routine. The label is tried
      // both as the file spells it and as the user gave it.
      for (const std::vector<std::string>& args :
           {std::vector<std::string>{"-d", "u"}, std::vector<std::string>{"-d", "-n", label, "u"},
            std::vector<std::string>{"-d", "-n", "Msg", "u"},
            std::vector<std::string>{"-d", "-s", syntax, "u"},
            std::vector<std::string>{"-d", "-s", syntax, "-n", "Msg", "u"}}) {
        const Outcome run = run_program(dir, {.args = args});
        expect_status(run, 0);
        EXPECT_EQ(run.errors, "");
        EXPECT_TRUE(run.output == text);
      }
    }
  }
}

// The dialogue saves the unit of the processor the command line names, as encode writes it: in
// the first syntax of each processor's units other than C, whose unit serves every processor,
// that processor's own, unlike every other's in that syntax.
TEST(batch_test, dialogue_saves_the_unit_of_the_processor_named) {
  // Takes the first unit that is not C, or "c" when a processor has no other. C would not do for
  // the last check of this test, which wants output that differs from processor to processor.
  const auto assembler_syntax = [](const CpuRow& cpu) {
    const auto unit = std::find_if(cpu.units.begin(), cpu.units.end(),
                                   [](const Unit& u) { return u.syntax != Syntax::c; });
    return unit == cpu.units.end() ? std::string("c") : std::string(row_of(unit->syntax).name);
  };
  for (const CpuRow& cpu : cpu_rows) {
    SCOPED_TRACE(cpu.name);
    const TempDir dir;
    const std::string syntax = assembler_syntax(cpu);
    const std::vector<std::string> unit = {
        "--cpu", std::string(cpu.name), "-s", syntax, "--decoder", "-n", "Hi"};
    // These options name no input, so they start the dialogue, which saves the unit to
    // Wenlowe.txt.
    const Outcome saved = run_program(dir, {.input = "Hi there@y\n\n", .args = unit});
    EXPECT_EQ(saved.exit_status, 0);
    EXPECT_EQ(saved.errors, "");
    std::vector<std::string> encode = unit;
    // The "-" is the only difference from the dialogue's command line: it turns the same options
    // into an encoding of standard input.
    encode.emplace_back("-");
    const Outcome written = run_program(dir, {.input = "Hi there", .args = encode});
    expect_status(written, 0);
    EXPECT_EQ(read_file(dir.file("Wenlowe.txt")), written.output);
    for (const CpuRow& other : cpu_rows) {
      // A pair that is not supported would be refused with empty output, which differs from any
      // unit and would pass the check below without testing it. The syntax's name came from the
      // table, so looking it up again finds it.
      if (other.cpu != cpu.cpu && supports(other.cpu, *syntax_named(syntax))) {
        const Outcome others = run_program(dir, {.input = "Hi there",
                                                 .args = {"--cpu", std::string(other.name), "-s",
                                                          syntax, "--decoder", "-n", "Hi", "-"}});
        EXPECT_NE(others.output, written.output) << other.name;
      }
    }
  }
}

TEST(batch_test, decode_takes_one_listing_out_of_a_whole_program) {
  const TempDir dir;
  // Msg runs over a trailing comma, a line of its own and a second db without a label, in decimal
  // and both hexadecimal spellings, and stops at the label "after". Its codes 72, 100, 106, 105,
  // 107 plus positions 0 to 4 give 72, 101, 108, 108, 111: "Hello".
  write_file(dir.file("prog.asm"),
             "; prints a greeting\n        global  _start\n        section .data\n"
             "banner  db 'Hi', 13, 10\nMsg     db 72,100,\n        106\n        db 0x69, 6Bh\n"
             "after:  db 1, 2\n        section .text\n_start: mov eax, 60\n        syscall\n");
  const Outcome found = run_program(dir, {.args = {"-d", "-n", "Msg", "prog.asm"}});
  expect_status(found, 0);
  EXPECT_EQ(found.errors, "");
  EXPECT_EQ(found.output, "Hello");

  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  write_file(dir.file("twice.asm"), "Msg db 1\nnext: ret\nMsg db 2\n");
  // Starts with UTF-8's byte order mark, which has to be passed over rather than read as part of
  // the label.
  write_file(dir.file("bom.inc"), "\xef\xbb\xbfVarName\tDB\t72,100");
  // UTF-16's little-endian mark and four characters of two bytes each. The length of 10 is given
  // because a string made from the literal alone would end at its first zero byte.
  write_file(dir.file("utf16.inc"), std::string("\xff\xfeV\0 \0D\0B\0", 10));
  const Case cases[] = {
      {{"-d", "-n", "Nope", "prog.asm"}, "offsetdb: prog.asm: no listing labelled Nope\n"},
      {{"-d", "-n", "Msg", "twice.asm"},
       "offsetdb: twice.asm:3:1: a second listing labelled Msg, after the one on line 1\n"},
      {{"-d", "-s", "nasm", "prog.asm"},  // without -n, its first definition is the listing
       "offsetdb: prog.asm:5:1: expected no second data definition (-n NAME takes one of "
       "several)\n"},
      {{"-d", "utf16.inc"},
       "offsetdb: utf16.inc:1:1: expected UTF-8 or ANSI text, not UTF-16: save the listing as "
       "UTF-8 or ANSI\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    std::vector<std::string> args = c.args;
    // With -o the fault must leave no file, even in twice.asm, where a whole listing has been read
    // before the second label turns up.
    args.insert(args.begin(), {"-o", "out"});
    const Outcome run = run_program(dir, {.args = args});
    expect_status(run, 1);
    EXPECT_EQ(run.errors, c.message);
    EXPECT_FALSE(read_file(dir.file("out")));  // nothing written
  }
  const Outcome bom = run_program(dir, {.args = {"-d", "bom.inc"}});
  expect_status(bom, 0);
  // The codes 72 and 100 at positions 0 and 1 give 72 and 101.
  EXPECT_EQ(bom.output, "He");

  // Named C, an assembler's listing is refused where it is not C.
  const Outcome not_c =
      run_program(dir, {.input = std::string(hello_listing), .args = {"-d", "-s", "c"}});
  // A listing that does not fit the named syntax is a fault of the input, so the status is 1; 2 is
  // kept for a faulty command line.
  expect_status(not_c, 1);
  EXPECT_EQ(not_c.errors,
            "offsetdb: standard input:1:1: expected a C declaration; it reads as a MASM listing: "
            "try -s masm, or leave -s out\n");
}

TEST(batch_test, help_and_version_go_to_standard_output) {
  const TempDir dir;
  const Outcome help = run_program(dir, {.args = {"--help"}});
  expect_status(help, 0);
  EXPECT_EQ(help.errors, "");
  // Compares only the first 42 characters, so the rest of the help can change without failing this
  // test.
  EXPECT_EQ(help.output.substr(0, 42), "Usage: offsetdb [OPTION]...              t");
  const Outcome version = run_program(dir, {.args = {"--version"}});
  expect_status(version, 0);
  // The macro is joined to the literals around it by the compiler, so it has to be defined as a
  // string literal.
  EXPECT_EQ(version.output, "offsetdb " OFFSETDB_VERSION "\n");
  // Every write to /dev/full fails for lack of space. A text that never arrived must not end with
  // status 0, or a script would take it for printed.
  const Outcome nowhere = run_program(dir, {.args = {"--version"}, .output_file = "/dev/full"});
  expect_status(nowhere, 1);
  EXPECT_EQ(nowhere.errors, "offsetdb: standard output: No space left on device\n");
}

// Without --decoder the listing is the same for every processor whose tools read the syntax:
// the syntaxes of its units and of its plain listings alone (MASM's, for the 8086). Any other
// pair is a usage error.
TEST(batch_test, a_plain_listing_is_the_same_for_every_processor_that_reads_it) {
  const TempDir dir;
  write_file(dir.file("text"), "Hi there\r\n");
  for (const SyntaxRow& syntax : syntax_rows) {
    // The run without --cpu is the reference that each processor's run is held against.
    const Outcome plain = run_program(dir, {.args = {"-s", std::string(syntax.name), "text"}});
    expect_status(plain, 0);
    for (const CpuRow& cpu : cpu_rows) {
      SCOPED_TRACE(::testing::Message() << cpu.name << " " << syntax.name);
      // Either a unit or a plain listing is enough. The 8086 has no MASM unit but has MASM among
      // its listings, so this pair passes here, though it is refused with --decoder.
      const bool reads =
          find_unit(cpu, syntax.syntax) ||
          std::find(cpu.listings.begin(), cpu.listings.end(), syntax.syntax) != cpu.listings.end();
      const Outcome run = run_program(
          dir, {.args = {"--cpu", std::string(cpu.name), "-s", std::string(syntax.name), "text"}});
      expect_status(run, reads ? 0 : 2);
      EXPECT_EQ(run.output, reads ? plain.output : "");
    }
  }
  const Outcome masm = run_program(dir, {.args = {"--cpu=i8086", "-s", "masm", "text"}});
  expect_status(masm, 0);
  // The literal pins what the loop only compares with itself. "Hi there\r\n" holds ten bytes: 72,
  // 105 - 1 = 104, 32 - 2 = 30, and so on to 13 - 8 = 5 and 10 - 9 = 1.
  EXPECT_EQ(masm.output, "VarName\tDB\t72,104,30,113,100,96,108,94,5,1");
}

// The processors, their other names and the syntaxes of their units, in the order of --help.
TEST(batch_test, list_targets_names_every_processor_and_its_syntaxes) {
  const TempDir dir;
  const Outcome listed = run_program(dir, {.args = {"--list-targets"}});
  expect_status(listed, 0);
  EXPECT_EQ(listed.errors, "");
  // The whole text is compared, so the order of the processors and of their syntaxes counts as
  // well as their names.
  EXPECT_EQ(listed.output, target_lines());
  const Outcome nowhere =
      run_program(dir, {.args = {"--list-targets"}, .output_file = "/dev/full"});
  expect_status(nowhere, 1);
  EXPECT_EQ(nowhere.errors, "offsetdb: standard output: No space left on device\n");
}

TEST(batch_test, usage_errors_exit_2_and_write_nothing) {
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  // Where the arguments give neither an operand nor -d, the dialogue would start, and the refusal
  // has to come before it; this is why an empty -o has two messages, one for each mode. "--de" is
  // ambiguous because --decoder and --decode both begin with it.
  const Case cases[] = {
      {{"-o", "out", "-x", "text"}, "offsetdb: invalid option -- 'x'\n"},
      {{"-o", "out", "--bogus", "text"}, "offsetdb: unrecognized option '--bogus'\n"},
      {{"-o", "out", "-c", "0", "text"},
       "offsetdb: invalid count '0' for --per-line: a number from 1 to 65535\n"},
      {{"-o", "out", "-n", "1st", "text"},
       "offsetdb: invalid label '1st': a letter or '_' first, then letters, digits and '_', at "
       "most 240\n"},
      {{"-o", "out", "text", "more"}, "offsetdb: extra operand 'more'\n"},
      {{"-o", "out", "-d", "-c", "5"},
       "offsetdb: --per-line and --decoder shape a listing; they do not apply to --decode\n"},
      {{"-o", "out", "--cpu=sparc", "--decoder", "text"},
       "offsetdb: invalid processor 'sparc': " + cpu_choices() + "\n"},
      {{"-o", "out", "--cpu=i8086", "-s", "masm", "--decoder", "text"},
       "offsetdb: processor 'i8086' has no MASM unit (only its plain listing, without --decoder, "
       "which MASM, TASM and emu8086 take): write -s nasm, -s gas or -s c instead\n"},
      {{"--cpu=arm64", "--decoder"},  // the dialogue, which would save MASM's
       "offsetdb: processor 'arm64' has no MASM unit or listing (-s masm is the default): add -s "
       "gas or -s c\n"},
      {{"--cpu=z80", "-s", "ca65"},  // the dialogue too
       "offsetdb: processor 'z80' has no ca65 unit or listing, which only 6502 has: write -s "
       "c or -s sdas instead\n"},
      {{"-o", "out", "-s", "sdas", "--cpu=i386", "text"},
       "offsetdb: processor 'i386' has no sdas unit or listing, which only z80 has: write -s "
       "masm, -s nasm, -s gas or -s c instead\n"},
      {{"-o", "out", "-s", "ca65", "--decoder", "-n", "Lda", "text"},
       "offsetdb: invalid label 'Lda': ca65 takes it for an instruction\n"},
      {{"-o", "out", "--cpu=riscv64", "-s", "gas", "-n", "ra", "text"},
       "offsetdb: invalid label 'ra': GNU as takes it for a register\n"},
      {{"-o", "out", "--de", "text"},
       "offsetdb: option '--de' is ambiguous; possibilities: '--decoder' '--decode'\n"},
      {{"-o", "", "text"},
       "offsetdb: invalid file name '' for --output: name a FILE to write, or - for standard "
       "output\n"},
      {{"-o", ""}, "offsetdb: invalid file name '' for --output: name the FILE to save to\n"},
      {{"-o", "out", "-d", ""},
       "offsetdb: invalid file name '': name a FILE to read, or - for standard input\n"},
      {{"-n", "a\nb\x1b[2J"},
       "offsetdb: invalid label 'a'$'\\n''b'$'\\033''[2J': a letter or '_' first, then letters, "
       "digits and '_', at most 240\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    const TempDir dir;
    write_file(dir.file("text"), "Hello");
    // The input would carry a dialogue through to its save, so a bad option that slipped through
    // would leave a Wenlowe.txt for the last check to find.
    const Outcome run = run_program(dir, {.input = "Hello@y\n\n", .args = c.args});
    expect_status(run, 2);
    EXPECT_EQ(run.output, "");
    EXPECT_EQ(run.errors, c.message + try_help);
    // Only the input is left: no "out", no dialogue's save and no temporary file.
    EXPECT_EQ(names_in(dir), std::vector<std::string>{"text"});
  }
}

// A unit whose NAME_len is 16 bits holds at most 65,535 codes: one more writes nothing, to a
// file or to standard output, from a file or from a pipe.
TEST(batch_test, units_of_16_bit_processors_refuse_a_65536th_code) {
  const TempDir dir;
  // 65,535 is the largest number that 16 bits hold; the extra byte in "more" makes 65,536, whose
  // low 16 bits are 0.
  const std::string most = random_bytes(65535, 3);
  write_file(dir.file("most"), most);
  write_file(dir.file("more"), most + "x");
  std::vector<std::vector<std::string>> pairs;  // every unit of every 16-bit processor
  for (const CpuRow& cpu : cpu_rows) {
    for (const Unit& unit : cpu.units) {
      if (cpu.size_bits == 16) {
        // The processor is joined to its option in one argument, which the test takes apart again
        // below, while the syntax follows its own option.
        pairs.push_back(
            {"--cpu=" + std::string(cpu.name), "-s", std::string(row_of(unit.syntax).name)});
      }
    }
  }
  // With no pairs the loop below would check nothing and the test would still pass.
  ASSERT_FALSE(pairs.empty());
  for (const std::vector<std::string>& pair : pairs) {
    SCOPED_TRACE(::testing::PrintToString(pair));
    // Drops the six characters of "--cpu=", leaving the name as the message spells it.
    const std::string cpu = pair[0].substr(6);
    std::vector<std::string> unit = pair;
    unit.insert(unit.end(), {"--decoder", "-n", "Msg"});
    // A pipe does not tell its length beforehand as a file can, so the limit is tried with both,
    // and with both kinds of output.
    for (const bool piped : {false, true}) {
      for (const bool to_file : {false, true}) {
        std::vector<std::string> args = unit;
        if (to_file) {
          args.insert(args.end(), {"-o", "out"});
        }
        args.emplace_back(piped ? "-" : "more");
        const Outcome refused =
            run_program(dir, {.input = piped ? most + "x" : std::string(), .args = args});
        expect_status(refused, 1);
        // Through a pipe the excess shows only when the 65,536th byte arrives, so this holds only
        // if nothing of the unit was written until then.
        EXPECT_EQ(refused.output, "");
        EXPECT_EQ(refused.errors, "offsetdb: " + std::string(piped ? "standard input" : "more") +
                                      ": too long: a unit for " + cpu +
                                      " holds at most 65535 codes\n");
        // All the runs share one directory, so an "out" left by one of them would fail the later
        // ones too.
        EXPECT_FALSE(read_file(dir.file("out")));
      }
    }
    std::vector<std::string> args = unit;
    args.emplace_back("most");
    const Outcome taken = run_program(dir, {.args = args});
    expect_status(taken, 0);
    // A code is a single byte and has at most three digits, so these five cannot come from the
    // codes themselves.
    EXPECT_NE(taken.output.find("65535"), std::string::npos);
    // A listing without the routine has no NAME_len to bound it.
    const Outcome listing = run_program(dir, {.args = {pair[0], pair[1], pair[2], "more"}});
    expect_status(listing, 0);
  }
}

TEST(batch_test, inputs_that_cannot_be_read_or_decoded_exit_1) {
  struct Case {
    std::vector<std::string> args;
    std::string input;
    std::string output;
    std::string message;
  };
  // The columns count a tab as one character: in "V\tDB\t300" the value starts at column 6. "\r\n"
  // ends one line, so the x after " 100," is at 2:6, with 72 and 100 already decoded to "He".
  // Under -s masm, "signed" passes for a label and "char" stands at column 8 where DB should.
  const Case cases[] = {
      {{"nope.txt"}, "", "", "offsetdb: nope.txt: No such file or directory\n"},
      {{"-d", "nope.txt"}, "", "", "offsetdb: nope.txt: No such file or directory\n"},
      {{"."}, "", "", "offsetdb: .: Is a directory\n"},
      {{"-d", "."}, "", "", "offsetdb: .: Is a directory\n"},
      {{"-d"}, "V\tDB\t72,\r\n 100,x", "He", "offsetdb: standard input:2:6: expected a value\n"},
      {{"-d", "-"},
       "V\tDB\t300",
       "",
       "offsetdb: standard input:1:6: expected a value from -128 "
       "to 255\n"},
      {{"-d", "-s", "masm"},
       "signed char V[] = {1};",
       "",
       "offsetdb: standard input:1:8: expected DB; it reads as a C listing: try -s c, or leave -s "
       "out\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    const TempDir dir;
    const Outcome run = run_program(dir, {.input = c.input, .args = c.args});
    expect_status(run, 1);
    EXPECT_EQ(run.output, c.output);  // what was decoded before the fault
    EXPECT_EQ(run.errors, c.message);
  }
  const TempDir dir;
  write_file(dir.file("bad.inc"), "V DB 1\nV DB 2\n");
  // On standard output the bytes before a fault stay, as above; with -o the file appears only when
  // the whole listing has been read.
  const Outcome named = run_program(dir, {.args = {"-d", "-o", "out", "bad.inc"}});
  expect_status(named, 1);
  EXPECT_EQ(named.errors, "offsetdb: bad.inc:2:1: expected DB\n");
  EXPECT_EQ(names_in(dir), std::vector<std::string>{"bad.inc"});  // no output, no temporary file
}

// A name that holds a line end or a terminal's escape is shown in a shell's quotes, one line that
// a shell reads back as the name.
TEST(batch_test, names_in_messages_stay_one_line_that_a_shell_reads_back) {
  const TempDir dir;
  // Each unprintable byte is shown in a $'...' of its own, and the text around it in plain quotes,
  // so the digits of an escape cannot run into what follows.
  const std::string coloured = "no\nsuch\033[31mRED";
  const Outcome missing = run_program(dir, {.args = {coloured}});
  expect_status(missing, 1);
  EXPECT_EQ(missing.errors,
            "offsetdb: 'no'$'\\n''such'$'\\033''[31mRED': No such file or directory\n");
  write_file(dir.file("a\nb.inc"), "V DB 1\nV DB 2\n");
  const Outcome bad = run_program(dir, {.args = {"-d", "a\nb.inc"}});
  expect_status(bad, 1);
  EXPECT_EQ(bad.errors, "offsetdb: 'a'$'\\n''b.inc':2:1: expected DB\n");

  // The exact messages above need no shell. What follows does, and bash in particular, since not
  // every sh reads $'...'.
  if (!available(find_on_path("bash").has_value(), "bash")) {
    return;
  }
  std::string every_byte;
  // Zero is left out because it would end the argument, and "/" is replaced because it would split
  // the name into directories. The 255 bytes that result are the most Linux takes in one file
  // name; a longer one would fail with another message.
  for (int c = 1; c < 256; ++c) {
    every_byte += c == '/' ? '_' : static_cast<char>(c);
  }
  const Outcome any = run_program(dir, {.args = {"-d", every_byte}});
  expect_status(any, 1);
  const std::string prefix = "offsetdb: ";
  const std::string suffix = ": No such file or directory\n";
  // Stops the test if either end is missing, because the lengths of both are subtracted below to
  // cut out the name.
  ASSERT_TRUE(any.errors.starts_with(prefix) && any.errors.ends_with(suffix)) << any.errors;
  const std::string shown =
      any.errors.substr(prefix.size(), any.errors.size() - prefix.size() - suffix.size());
  // Bytes above 127 fail this whether char is signed, when they are negative, or unsigned, when
  // they exceed the upper bound.
  EXPECT_TRUE(std::all_of(shown.begin(), shown.end(), [](char c) { return c >= ' ' && c < 127; }))
      << shown;
  // printf %s adds no line end and leaves backslashes alone, so the output is exactly what bash
  // made of the quoted name.
  const ToolRun back = run_tool(dir, {"bash", "-c", "printf %s " + shown});
  EXPECT_EQ(back.exit_status, 0);
  EXPECT_EQ(back.output, every_byte);
}

}  // namespace
}  // namespace offsetdb::testing
