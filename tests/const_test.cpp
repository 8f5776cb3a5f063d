// --const end to end, as a build or a script runs the program: every pair --list-targets says
// takes it writes a unit with NAME_decode_to that -d reads back to its exact bytes, a broken one
// is refused at its line and column, the others are refused; the C listing's const array; the
// option's usage errors.
#include <algorithm>
#include <string>
#include <string_view>
#include <tuple>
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

const std::string try_help = "Try 'offsetdb --help' for more information.\n";

// A pair as --list-targets names it: the processor's first name and a syntax.
struct Pair {
  std::string cpu;
  std::string syntax;
  bool constant = false;  // named after "; --const:"
};

std::vector<std::string> words_of(std::string_view text) {
  std::vector<std::string> words;
  while (!text.empty()) {
    const std::size_t start = text.find_first_not_of(' ');
    if (start == std::string_view::npos) {
      break;
    }
    text.remove_prefix(start);
    const std::size_t end = std::min(text.find(' '), text.size());
    words.emplace_back(text.substr(0, end));
    text.remove_prefix(end);
  }
  return words;
}

// Every pair of a processor and a syntax of its units, read from the program's --list-targets,
// each marked where its line names the syntax after "; --const:" too.
std::vector<Pair> listed_pairs() {
  const TempDir dir;
  const Outcome listed = run_program(dir, {.args = {"--list-targets"}});
  expect_status(listed, 0);
  std::vector<Pair> pairs;
  std::string_view text = listed.output;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    text.remove_prefix(std::min(end + 1, text.size()));
    const std::size_t colon = line.find(':');
    const std::size_t semicolon = std::min(line.find(';'), line.size());
    const std::string cpu(line.substr(0, line.find_first_of(" :")));
    const std::vector<std::string> constant =
        semicolon == line.size() ? std::vector<std::string>()
                                 : words_of(line.substr(line.find(':', semicolon) + 1));
    for (const std::string& syntax : words_of(line.substr(colon + 1, semicolon - colon - 1))) {
      pairs.push_back(
          {cpu, syntax, std::find(constant.begin(), constant.end(), syntax) != constant.end()});
    }
  }
  return pairs;
}

// The decoration of the pair's --const unit, from the rows: what its names begin with.
std::string decoration_of(const Pair& pair) {
  for (const CpuRow& cpu : cpu_rows) {
    for (const Unit& unit : cpu.const_units) {
      if (cpu.name == pair.cpu && row_of(unit.syntax).name == pair.syntax) {
        return std::string(unit.decoration);
      }
    }
  }
  ADD_FAILURE() << pair.cpu << " " << pair.syntax << " has no --const unit in the rows";
  return {};
}

// The pairs that --list-targets says take --const are those the rows give a unit with read-only
// codes; each writes one with NAME_decode_to and no NAME_decode, and each other pair is refused.
TEST(const_test, the_pairs_list_targets_names_write_a_unit_and_the_others_are_refused) {
  for (const Pair& pair : listed_pairs()) {
    SCOPED_TRACE(pair.cpu + " " + pair.syntax);
    const TempDir dir;
    write_file(dir.file("text"), "Hello");
    const Outcome run = run_program(dir, {.args = {"--cpu", pair.cpu, "-s", pair.syntax, "-n",
                                                   "Msg", "--decoder", "--const", "text"}});
    EXPECT_EQ(names_in(dir), std::vector<std::string>{"text"});
    if (!pair.constant) {
      expect_status(run, 2);
      EXPECT_EQ(run.output, "");
      EXPECT_TRUE(
          run.errors.starts_with("offsetdb: processor '" + pair.cpu + "' has no --const unit in "))
          << run.errors;
      EXPECT_TRUE(run.errors.ends_with(try_help)) << run.errors;
      continue;
    }
    expect_status(run, 0);
    EXPECT_EQ(run.errors, "");
    EXPECT_NE(run.output.find("Msg_decode_to"), std::string::npos);
    // NAME_decode would write to the read-only codes: the unit names no routine but NAME_decode_to.
    for (std::size_t at = run.output.find("Msg_decode"); at != std::string::npos;
         at = run.output.find("Msg_decode", at + 1)) {
      EXPECT_EQ(run.output.compare(at, 13, "Msg_decode_to"), 0) << run.output.substr(at, 40);
    }
  }
}

// What offsetdb writes, offsetdb reads: every --const unit gives back its codes' bytes, the one
// listing in it, under the label given and the decorated one it spells, with or without the
// syntax and the processor named.
TEST(const_test, every_const_unit_reads_back_to_its_bytes) {
  std::vector<std::pair<std::string, std::string>> texts;  // the text and --per-line
  for (const std::size_t length : {0U, 1U, 256U, 1999U}) {
    texts.emplace_back(random_bytes(length, static_cast<unsigned>(length) + 31), "100");
  }
  texts.emplace_back("Hello, world!\n", "100");
  texts.emplace_back(random_bytes(300, 5), "7");
  for (const Pair& pair : listed_pairs()) {
    if (!pair.constant) {
      continue;
    }
    const std::string decorated = decoration_of(pair) + "Msg";
    for (const auto& [text, per_line] : texts) {
      SCOPED_TRACE(::testing::Message()
                   << pair.cpu << " " << pair.syntax << ", " << text.size() << " bytes");
      const TempDir dir;
      write_file(dir.file("text"), text);
      expect_status(
          run_program(dir, {.args = {"--cpu", pair.cpu, "-s", pair.syntax, "-n", "Msg", "-c",
                                     per_line, "--decoder", "--const", "-o", "u", "text"}}),
          0);
      for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
               {"-d", "u"},
               {"-d", "-n", "Msg", "u"},
               {"-d", "-n", decorated, "u"},
               {"-d", "-s", pair.syntax, "u"},
               {"-d", "-s", pair.syntax, "-n", "Msg", "u"},
               {"-d", "--cpu", pair.cpu, "-s", pair.syntax, "-n", "Msg", "u"},
               {"-d", "--cpu", pair.cpu, "-s", pair.syntax, "-n", decorated, "u"}}) {
        SCOPED_TRACE(::testing::PrintToString(args));
        const Outcome run = run_program(dir, {.args = args});
        expect_status(run, 0);
        EXPECT_EQ(run.errors, "");
        EXPECT_TRUE(run.output == text);
      }
    }
  }
}

// A --const unit whose first code is broken is refused with the place of the fault, as any broken
// listing is, whether the reader finds its syntax out or is told it and the label.
TEST(const_test, a_broken_const_unit_is_refused_at_its_line_and_column) {
  for (const Pair& pair : listed_pairs()) {
    if (!pair.constant) {
      continue;
    }
    SCOPED_TRACE(pair.cpu + " " + pair.syntax);
    const TempDir dir;
    write_file(dir.file("text"), "wx");  // the codes 119, 119
    const Outcome unit = run_program(dir, {.args = {"--cpu", pair.cpu, "-s", pair.syntax, "-n",
                                                    "Msg", "--decoder", "--const", "text"}});
    expect_status(unit, 0);
    const std::size_t at = unit.output.find("119");
    ASSERT_NE(at, std::string::npos);
    const std::size_t line_start = unit.output.rfind('\n', at) + 1;  // 0 past npos
    const std::size_t line =
        1 + static_cast<std::size_t>(std::count(
                unit.output.begin(), unit.output.begin() + static_cast<std::ptrdiff_t>(at), '\n'));
    std::string broken = unit.output;
    broken[at + 1] = 'x';  // "1x9"
    write_file(dir.file("u"), broken);
    const std::string place = "offsetdb: u:" + std::to_string(line) + ":" +
                              std::to_string(at + 1 - line_start + 1) + ": expected a comma or ";
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"-d", "-o", "out", "u"}, {"-d", "-s", pair.syntax, "-n", "Msg", "-o", "out", "u"}}) {
      SCOPED_TRACE(::testing::PrintToString(args));
      const Outcome run = run_program(dir, {.args = args});
      expect_status(run, 1);
      EXPECT_EQ(run.output, "");
      EXPECT_TRUE(run.errors.starts_with(place)) << run.errors << "not at\n" << place;
      EXPECT_EQ(std::count(run.errors.begin(), run.errors.end(), '\n'), 1) << run.errors;
      EXPECT_EQ(names_in(dir), (std::vector<std::string>{"text", "u"}));
    }
  }
}

// -s c --const without --decoder: the plain C listing, its array const, from a file or standard
// input, and read back; the dialogue asks as it always does and saves that listing.
TEST(const_test, the_c_listing_with_const_holds_a_const_array) {
  const std::string hello =
      "const signed char VarName[] = {\n    72, 100, 106, 105, 107,\n};\n"
      "enum { VarName_len = 5 };\n";
  const std::string empty =
      "const signed char Msg[] = {\n    0  /* no codes: a C array cannot be empty */\n};\n"
      "enum { Msg_len = 0 };\n";
  const TempDir dir;
  write_file(dir.file("hello"), "Hello");
  write_file(dir.file("empty"), "");
  for (const auto& [args, listing, text] :
       {std::tuple{std::vector<std::string>{"-s", "c", "--const", "hello"}, hello, "Hello"s},
        std::tuple{std::vector<std::string>{"--const", "-s", "c", "-n", "Msg", "empty"}, empty,
                   ""s}}) {
    SCOPED_TRACE(::testing::PrintToString(args));
    const Outcome run = run_program(dir, {.args = args});
    expect_status(run, 0);
    EXPECT_EQ(run.errors, "");
    EXPECT_EQ(run.output, listing);
    write_file(dir.file("listing"), listing);
    const Outcome back = run_program(dir, {.args = {"-d", "listing"}});
    expect_status(back, 0);
    EXPECT_EQ(back.output, text);
  }
  const Outcome piped =
      run_program(dir, {.args = {"-s", "c", "--const", "-"}, .input_file = dir.file("hello")});
  expect_status(piped, 0);
  EXPECT_EQ(piped.output, hello);

  const TempDir session;
  const Outcome dialogue =
      run_program(session, {.input = "Hello@y\n\n", .args = {"-s", "c", "--const"}});
  expect_status(dialogue, 0);
  EXPECT_EQ(dialogue.errors, "");
  EXPECT_EQ(dialogue.output, screen(6, hello_codes, confirmation));
  EXPECT_EQ(read_file(session.file("Wenlowe.txt")), hello);
}

// The usage errors of --const: status 2, the message alone on standard error, nothing written.
TEST(const_test, usage_errors_of_const_exit_2_and_write_nothing) {
  std::vector<std::string> mips_const;
  for (const std::string& syntax : const_syntaxes(row_of(Cpu::mips))) {
    mips_const.push_back("-s " + syntax);
  }
  const std::string spim_refusal =
      "offsetdb: processor 'mips' has no --const unit in SPIM: SPIM has no read-only segment" +
      (mips_const.empty() ? ""s : ": write " + choices(mips_const) + " instead") + "\n";
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"-s", "nasm", "--const", "-o", "out", "text"},
       "offsetdb: --const with syntax 'nasm' needs --decoder: a plain listing names no section to "
       "make read-only\n"},
      {{"--const"},  // the dialogue, which would save MASM's plain listing
       "offsetdb: --const with syntax 'masm' needs --decoder: a plain listing names no section to "
       "make read-only\n"},
      {{"--cpu=mips", "-s", "spim", "--decoder", "--const", "-o", "out", "text"}, spim_refusal},
      {{"-s", "spim", "--decoder", "--const"}, spim_refusal},
      {{"-d", "--const", "-o", "out", "text"},
       "offsetdb: --const shapes a listing; it does not apply to --decode\n"},
  };
  for (const auto& [args, message] : cases) {
    SCOPED_TRACE(::testing::PrintToString(args));
    const TempDir dir;
    write_file(dir.file("text"), "Hello");
    const Outcome run = run_program(dir, {.input = "Hello@y\n\n", .args = args});
    expect_status(run, 2);
    EXPECT_EQ(run.output, "");
    EXPECT_EQ(run.errors, message + try_help);
    EXPECT_EQ(names_in(dir), std::vector<std::string>{"text"});
  }
}

}  // namespace
}  // namespace offsetdb::testing
