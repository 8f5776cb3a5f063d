// The command line: which mode each form chooses, the options' values, what each usage error
// says, and how a message shows the names it quotes.
#include "cli/options.hpp"

#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "cli/quoted_name.hpp"
#include "target_lists.hpp"

namespace offsetdb {
namespace {

// Runs parse_options on whole command lines and compares the mode, the values or the complete
// error text with tables. parse supplies the program name and keeps the words in static storage,
// so the views in an Options result hold only until the next call of parse. message_of joins the
// parts of a UsageError into one string that a table row can spell out. The quoting test calls
// quote_name directly, and the help test rebuilds the expected lists from syntax_rows and
// cpu_rows, so those rows and the help text have to change together.
Options parse(std::vector<std::string> words) {
  // This becomes argv[0], so the words of a table row start at argv[1], as they would on a real
  // command line.
  words.insert(words.begin(), "offsetdb");
  static std::vector<std::string> kept;  // the parsed views point into the words
  // Replaces the words of the previous call, which ends the life of what its result points to. The
  // pointers for argv are taken only after this assignment, and kept is not touched again before
  // the parse.
  kept = words;
  std::vector<char*> argv;
  argv.reserve(kept.size() + 1);
  for (std::string& word : kept) {
    argv.push_back(word.data());
  }
  // argv ends in a null pointer, as main's does, and the count passed below leaves it out: for the
  // words "-c" and "7" the count is 3 and argv has 4 entries.
  argv.push_back(nullptr);
  return parse_options(static_cast<int>(kept.size()), argv.data());
}

// Puts the parts in the order problem, quoted subject, detail, further pieces, possible options.
// The subject goes in raw, without the escapes of quote_name, so a label with a line break in it
// is expected with that line break. The text is copied, so the string outlives the views in the
// error.
std::string message_of(const UsageError& error) {
  std::string message(error.problem);
  // The flag, not the length, decides whether a subject is quoted: an empty label still has to
  // appear as '' in "invalid label ''".
  if (error.has_subject) {
    message.append(1, '\'').append(error.subject).append(1, '\'');
  }
  message.append(error.detail);
  for (const std::string_view piece : error.more) {
    message.append(piece);
  }
  // An empty first name means that there is no list to show. front() needs an element to read, so
  // the container itself must not be empty, even for errors that suggest nothing.
  if (!error.possibilities.front().empty()) {
    message.append("; possibilities:");
    for (const std::string_view name : error.possibilities) {
      // Unused places in the list hold empty names; skipping them keeps a bare '--' out of the
      // message.
      if (!name.empty()) {
        message.append(" '--").append(name).append(1, '\'');
      }
    }
  }
  return message;
}

// Each row gives the words after the program name and the result they must have. A row without an
// operand chooses the dialogue unless an option picks another mode, an operand chooses encoding,
// and -d without an operand reads "-".
TEST(options_test, forms_choose_their_mode_and_values) {
  struct Case {
    std::vector<std::string> words;
    Mode mode;
    // Empty stands for a null pointer in the parsed options, here and for output below.
    std::string input;
    std::string output;
    std::string label;
    std::uint32_t per_line;
  };
  // The longest label that a plain listing takes; the table of usage errors refuses one of 241
  // characters.
  const std::string longest(240, 'x');
  // Values may be attached or separate, and short options may share a word: in "-do t l.inc" the d
  // is a flag and the o takes the next word, t. "0042" must give 42, so a leading zero does not
  // mean octal, which would give 34. "--help" wins over the unknown option after it. With "--lab=L
  // --vers" the mode is version and the label is expected to be the default again, not L.
  const Case cases[] = {
      {{}, Mode::dialogue, "", "", "VarName", 100},
      {{"-o", "out.inc"}, Mode::dialogue, "", "out.inc", "VarName", 100},
      {{"-n", "_msg1", "-c", "7"}, Mode::dialogue, "", "", "_msg1", 7},
      {{"msg.txt"}, Mode::encode, "msg.txt", "", "VarName", 100},
      {{"-"}, Mode::encode, "-", "", "VarName", 100},
      {{"--output=x", "--label", "Msg", "--per-line=65535", "in"},
       Mode::encode,
       "in",
       "x",
       "Msg",
       65535},
      {{"in", "-oout", "-c1"}, Mode::encode, "in", "out", "VarName", 1},  // options after operands
      {{"-o", "-", "in"}, Mode::encode, "in", "-", "VarName", 100},
      {{"--", "-o"}, Mode::encode, "-o", "", "VarName", 100},          // -- ends the options
      {{"-s", "c", "-n", "rax"}, Mode::dialogue, "", "", "rax", 100},  // a register is a name in C
      {{"-n", "int", "--syntax=gas"}, Mode::dialogue, "", "", "int", 100},
      {{"-s", "c", "-n", "printf_"}, Mode::dialogue, "", "", "printf_", 100},
      {{"-s", "gas", "-n", "unionize"}, Mode::dialogue, "", "", "unionize", 100},
      {{"-d"}, Mode::decode, "-", "", "VarName", 100},
      {{"--decode", "l.inc", "-o", "t"}, Mode::decode, "l.inc", "t", "VarName", 100},
      {{"-do", "t", "l.inc"}, Mode::decode, "l.inc", "t", "VarName", 100},
      {{"-d", "-n", "Msg", "prog.asm"}, Mode::decode, "prog.asm", "", "Msg", 100},
      // The processor whose GNU as reads the listing: what a ';' after its data is.
      {{"-d", "--cpu=arm", "-s", "sdas"}, Mode::decode, "-", "", "VarName", 100},
      {{"--lab=L", "--vers"}, Mode::version, "", "", "VarName", 100},  // unique prefixes
      {{"-n", longest}, Mode::dialogue, "", "", longest, 100},
      {{"-c", "0042"}, Mode::dialogue, "", "", "VarName", 42},
      {{"--help", "--bogus"}, Mode::help, "", "", "VarName", 100},
      {{"--version"}, Mode::version, "", "", "VarName", 100},
  };
  for (const Case& c : cases) {
    const Options options = parse(c.words);
    // Adds the words of the row to each failure below, since the rows share the same checks.
    SCOPED_TRACE(::testing::PrintToString(c.words));
    // A row that is wrongly refused fails here, and the error text then says why the parser
    // refused it.
    EXPECT_EQ(options.mode, c.mode) << message_of(options.error);
    // Maps null to an empty string, because a std::string cannot be compared with a null pointer.
    // The check therefore does not tell null from an empty name; the rows with empty file names
    // among the usage errors cover that.
    EXPECT_EQ(options.input != nullptr ? options.input : "", c.input);
    EXPECT_EQ(options.output != nullptr ? options.output : "", c.output);
    EXPECT_EQ(options.style.label, c.label);
    EXPECT_EQ(options.style.per_line, c.per_line);
  }
}

// Compares complete messages, so a change of wording in the parser needs the same change here. The
// strings below hold the endings that several rows share.
TEST(options_test, usage_errors_name_the_problem) {
  const std::string label_rule =
      ": a letter or '_' first, then letters, digits and '_', at most 240";
  const std::string count_rule = " for --per-line: a number from 1 to 65535";
  const std::string compiler_names =
      ": C keeps names that begin with '__', or '_' and a capital, for the compiler";
  const std::string declared = ": gcc and g++ take it for a name the standard headers declare";
  const std::string preprocessed = ": gcc predefines it as a macro for ";
  const std::string through = ", and .S files go through the C preprocessor";
  // Built by a helper instead of being spelled out, unlike the list of syntaxes, which stands in
  // full in the rows for "fasm" and the empty syntax.
  const std::string processors = ": " + testing::cpu_choices();
  // Rows give this conflict with -d before and after the other option, so the order of the words
  // must not matter. --const has a message of its own.
  const std::string shapes =
      "--per-line and --decoder shape a listing; they do not apply to --decode";
  // In the table, an unknown letter is reported wherever it stands in a bundle, and "--bogus=1" is
  // named without its value. An abbreviation must fit one option: "--dec" fits --decoder and
  // --decode, while "--decode" in full is taken although --decoder begins with it too. "--=x" has
  // an empty name, which begins every long option, so all eleven are listed.
  struct Case {
    std::vector<std::string> words;
    std::string message;
  };
  // The length limits follow from the longest name that is built from the label. "_decode" adds 7
  // characters, so 57 + 7 = 64 fits a limit of 64 and 58 gives 65. "_len" adds 4, so 60 fits and
  // 61 does not. In the MASM unit for i386 "_NAME_decode" adds 8, so 239 + 8 = 247 fits and 240
  // does not. The count of twenty nines is beyond 64 bits and must be refused, not wrapped round.
  // The tools named for a label depend on the syntax: "mov" names yasm alone for the default, but
  // nasm, yasm and fasm for nasm.
  const Case cases[] = {
      {{"-x"}, "invalid option -- 'x'"},
      {{"-dx"}, "invalid option -- 'x'"},
      {{"-xd"}, "invalid option -- 'x'"},
      {{"--decode", "-dxd"}, "invalid option -- 'x'"},
      {{"--bogus"}, "unrecognized option '--bogus'"},
      {{"--bogus=1"}, "unrecognized option '--bogus'"},
      {{"--help=1"}, "option '--help' doesn't allow an argument"},
      {{"--decode=yes"}, "option '--decode' doesn't allow an argument"},
      {{"-o"}, "option requires an argument -- 'o'"},
      {{"-dn"}, "option requires an argument -- 'n'"},
      {{"--output"}, "option '--output' requires an argument"},
      {{"in", "--label"}, "option '--label' requires an argument"},
      {{"a", "b"}, "extra operand 'b'"},
      {{"-d", "a", "b"}, "extra operand 'b'"},
      {{"-n", ""}, "invalid label ''" + label_rule},
      {{"-n", "1x"}, "invalid label '1x'" + label_rule},
      {{"-n", std::string(241, 'x')}, "invalid label '" + std::string(241, 'x') + "'" + label_rule},
      {{"-n", "a b"}, "invalid label 'a b'" + label_rule},
      {{"-n", "a,b"}, "invalid label 'a,b'" + label_rule},
      {{"-n", "a?"}, "invalid label 'a?'" + label_rule},
      {{"-n", "@a"}, "invalid label '@a'" + label_rule},
      {{"-n", "$a"}, "invalid label '$a'" + label_rule},
      {{"-n", "a\nb"}, "invalid label 'a\nb'" + label_rule},
      {{"-n", "a\x01"}, "invalid label 'a\x01'" + label_rule},
      {{"-n", "caf\xc3\xa9"}, "invalid label 'caf\xc3\xa9'" + label_rule},
      {{"-c", "0"}, "invalid count '0'" + count_rule},
      {{"-c", "65536"}, "invalid count '65536'" + count_rule},
      {{"-c", "99999999999999999999"}, "invalid count '99999999999999999999'" + count_rule},
      {{"-c", "-1"}, "invalid count '-1'" + count_rule},
      {{"-c", "+5"}, "invalid count '+5'" + count_rule},
      {{"-c", " 5"}, "invalid count ' 5'" + count_rule},
      {{"-c", "5x"}, "invalid count '5x'" + count_rule},
      {{"-c", ""}, "invalid count ''" + count_rule},
      {{"-c", "5", "-d"}, shapes},
      {{"-d", "--decoder"}, shapes},
      {{"--dec"}, "option '--dec' is ambiguous; possibilities: '--decoder' '--decode'"},
      {{"--d=1"}, "option '--d' is ambiguous; possibilities: '--decoder' '--decode'"},
      {{"--=x"},
       "option '--' is ambiguous; possibilities: '--output' '--label' '--per-line' '--syntax' "
       "'--decoder' '--const' '--cpu' '--decode' '--help' '--version' '--list-targets'"},
      {{"-s", "nasm", "--const", "in"},
       "--const with syntax 'nasm' needs --decoder: a plain listing names no section to make "
       "read-only"},
      {{"--cpu=mips", "-s", "spim", "--decoder", "--const", "in"},
       "processor 'mips' has no --const unit in SPIM: SPIM has no read-only segment: write -s gas "
       "or -s c instead"},
      {{"-d", "--const"}, "--const shapes a listing; it does not apply to --decode"},
      {{"-o", ""}, "invalid file name '' for --output: name the FILE to save to"},
      {{"--output=", "in"},
       "invalid file name '' for --output: name a FILE to write, or - for standard output"},
      {{"-d", "-o", ""},
       "invalid file name '' for --output: name a FILE to write, or - for standard output"},
      {{""}, "invalid file name '': name a FILE to read, or - for standard input"},
      {{"-d", "--", ""}, "invalid file name '': name a FILE to read, or - for standard input"},
      {{"-s", "fasm"}, "invalid syntax 'fasm': masm, nasm, gas, c, spim, ca65 or sdas"},
      {{"--syntax="}, "invalid syntax '': masm, nasm, gas, c, spim, ca65 or sdas"},
      {{"-n", "db"}, "invalid label 'db': llvm-ml and yasm take it for a directive or operator"},
      {{"-n", "RAX", "x"}, "invalid label 'RAX': MASM takes it for a register"},
      {{"-s", "nasm", "-n", "xmm15"},
       "invalid label 'xmm15': nasm and fasm take it for a register"},
      {{"-s", "gas", "-n", "Byte"},
       "invalid label 'Byte': an assembler of x86_64 takes it for a directive or operator"},
      {{"-s", "masm", "-n", "r8d"}, "invalid label 'r8d': MASM takes it for a register"},
      {{"-s", "c", "-n", "int"}, "invalid label 'int': gcc and g++ take it for a keyword"},
      {{"-s", "c", "-n", "class"}, "invalid label 'class': g++ takes it for a keyword"},
      {{"-s", "c", "-n", "__x"}, "invalid label '__x'" + compiler_names},
      {{"-s", "c", "-n", "_Bool"}, "invalid label '_Bool'" + compiler_names},
      {{"-s", "c", "-n", "printf"}, "invalid label 'printf'" + declared},
      {{"-s", "c", "-n", "sqrtf"}, "invalid label 'sqrtf'" + declared},
      {{"-s", "nasm", "-n", "wrt"},
       "invalid label 'wrt': nasm and yasm take it for a directive or operator"},
      {{"-s", "nasm", "-n", "Use32"},
       "invalid label 'Use32': nasm and fasm take it for a directive or operator"},
      {{"-n", "IF"}, "invalid label 'IF': llvm-ml takes it for a directive or operator"},
      {{"-s", "nasm", "-n", "mov"},
       "invalid label 'mov': nasm, yasm and fasm take it for an instruction"},
      {{"-n", "mov"}, "invalid label 'mov': yasm takes it for an instruction"},
      {{"-n", "comment"}, "invalid label 'comment': llvm-ml takes it for a keyword"},
      {{"-n", "__FILE__"}, "invalid label '__FILE__': yasm takes it for a macro"},
      {{"-s", "nasm", "-n", "__FILE__"},
       "invalid label '__FILE__': nasm, yasm and fasm take it for a macro"},
      {{"-s", "c", "-n", "EOF"}, "invalid label 'EOF': gcc and g++ take it for a macro"},
      {{"-s", "gas", "-n", "linux"}, "invalid label 'linux'" + preprocessed + "x86_64" + through},
      {{"-s", "gas", "--decoder", "-n", "__FILE__"},
       "invalid label '__FILE__'" + preprocessed + "x86_64" + through},
      {{"-s", "gas", "--cpu=i386", "-n", "i386"},
       "invalid label 'i386'" + preprocessed + "i386" + through},
      {{"-s", "gas", "--cpu=arm64", "-n", "__aarch64__"},
       "invalid label '__aarch64__'" + preprocessed + "aarch64" + through},
      // Not by m68k's gcc's default 68020, but for the 68040 and CPU32 of its family.
      {{"-s", "gas", "--cpu=m68k", "-n", "mc68040"},
       "invalid label 'mc68040'" + preprocessed + "m68k" + through},
      {{"-s", "gas", "--cpu=m68k", "--decoder", "-n", "mcpu32"},
       "invalid label 'mcpu32'" + preprocessed + "m68k" + through},
      {{"-s", "spim", "-n", "move"}, "invalid label 'move': spim takes it for an instruction"},
      {{"-s", "spim", "--decoder", "-n", "main"},
       "invalid label 'main': spim takes it for a label of its start-up code"},
      {{"--cpu=8086", "-s", "nasm", "-n", "ax"},
       "invalid label 'ax': nasm, yasm and fasm take it for a register"},
      {{"--cpu=sparc"}, "invalid processor 'sparc'" + processors},
      {{"--cpu="}, "invalid processor ''" + processors},
      {{"--cpu", "X86_64"}, "invalid processor 'X86_64'" + processors},
      {{"--cpu=aarch64"},
       "processor 'aarch64' has no MASM unit or listing (-s masm is the default): add -s gas or "
       "-s c"},
      {{"--cpu=riscv64", "-s", "nasm", "in"},
       "processor 'riscv64' has no nasm unit or listing: write -s gas or -s c instead"},
      {{"-s", "masm", "--cpu=armhf", "--decoder"},
       "processor 'armhf' has no MASM unit or listing: write -s gas or -s c instead"},
      {{"--cpu=i8086", "-s", "masm", "--decoder"},
       "processor 'i8086' has no MASM unit (only its plain listing, without --decoder, which "
       "MASM, TASM and emu8086 take): write -s nasm, -s gas or -s c instead"},
      {{"--cpu=i8086", "-s", "spim"},
       "processor 'i8086' has no SPIM unit or listing, which only mips has: write -s nasm, -s "
       "gas or -s c instead"},
      {{"--cpu=i8086", "-s", "masm", "-n", "ax"},
       "invalid label 'ax': yasm takes it for a register"},
      {{"--cpu=i8086", "-s", "c", "-n", "defined"},
       "invalid label 'defined': bcc takes it for a keyword"},
      {{"--cpu=8086", "-s", "c", "--decoder", "-n", "cc_t"},
       "invalid label 'cc_t': bcc takes it for a name the standard headers declare"},
      {{"--cpu=i8086", "-s", "c", "--decoder", "-n", std::string(58, 'x')},
       "invalid label '" + std::string(58, 'x') +
           "': at most 57 characters in a C unit for i8086: bcc takes names of at most 64 "
           "characters, and the unit's longest name is NAME_decode"},
      {{"--cpu=x86_64", "-s", "spim", "--decoder"},
       "processor 'x86_64' has no SPIM unit or listing, which only mips has: write -s masm, -s "
       "nasm, -s gas or -s c instead"},
      {{"--cpu=mipsel", "-s", "nasm"},
       "processor 'mipsel' has no nasm unit or listing: write -s gas, -s c or -s spim instead"},
      {{"--cpu=i8086", "--decoder"},
       "processor 'i8086' has no MASM unit (-s masm is the default; only its plain listing, "
       "without --decoder, which MASM, TASM and emu8086 take): add -s nasm, -s gas or -s c"},
      {{"--cpu=riscv64", "-s", "nasm", "in"},
       "processor 'riscv64' has no nasm unit or listing: write -s gas or -s c instead"},
      {{"--cpu=6502", "-s", "gas", "--decoder", "in"},
       "processor '6502' has no GNU as unit or listing: write -s c or -s ca65 instead"},
      {{"--cpu=6502", "-s", "sdas", "in"},
       "processor '6502' has no sdas unit or listing, which only z80 has: write -s c or -s "
       "ca65 instead"},
      {{"--cpu=z80", "-s", "ca65", "in"},
       "processor 'z80' has no ca65 unit or listing, which only 6502 has: write -s c or -s "
       "sdas instead"},
      {{"--cpu=z80", "-s", "masm", "--decoder"},
       "processor 'z80' has no MASM unit or listing: write -s c or -s sdas instead"},
      {{"--cpu=avr", "-s", "sdas", "in"},
       "processor 'avr' has no sdas unit or listing, which only z80 has: write -s gas or -s "
       "c instead"},
      {{"--cpu=avr", "-s", "nasm", "--decoder", "in"},
       "processor 'avr' has no nasm unit or listing: write -s gas or -s c instead"},
      {{"-s", "ca65", "--cpu=x86_64", "in"},
       "processor 'x86_64' has no ca65 unit or listing, which only 6502 has: write -s masm, "
       "-s nasm, -s gas or -s c instead"},
      {{"--cpu=arm", "-s", "sdas", "--decoder", "in"},
       "processor 'arm' has no sdas unit or listing, which only z80 has: write -s gas or -s "
       "c instead"},
      {{"-s", "ca65", "-n", "TAX"}, "invalid label 'TAX': ca65 takes it for an instruction"},
      {{"-s", "ca65", "-n", "z"}, "invalid label 'z': ca65 takes it for a directive or operator"},
      {{"-s", "ca65", "-n", "F"}, "invalid label 'F': ca65 takes it for a directive or operator"},
      {{"-s", "sdas", "-n", "IX"}, "invalid label 'IX': sdas takes it for a register"},
      {{"-s", "sdas", "-n", "af"}, "invalid label 'af': sdas takes it for a register"},
      {{"--cpu=avr", "-s", "gas", "-n", "r31"},
       "invalid label 'r31': GNU as takes it for a register"},
      {{"--cpu=avr", "-s", "gas", "-n", "Z"}, "invalid label 'Z': GNU as takes it for a register"},
      {{"--cpu=i386", "--decoder", "-n", std::string(240, 'x')},
       "invalid label '" + std::string(240, 'x') +
           "': at most 239 characters in a MASM unit for i386: MASM takes names of at most 247 "
           "characters, and the unit's longest name is _NAME_decode"},
      {{"-s", "ca65", "--decoder", "-n", std::string(58, 'x')},
       "invalid label '" + std::string(58, 'x') +
           "': at most 57 characters in a ca65 unit for 6502: cc65 takes names of at most 64 "
           "characters, and the unit's longest name is NAME_decode"},
      {{"--cpu=6502", "-s", "c", "--decoder", "-n", std::string(58, 'x')},
       "invalid label '" + std::string(58, 'x') +
           "': at most 57 characters in a C unit for 6502: cc65 takes names of at most 64 "
           "characters, and the unit's longest name is NAME_decode"},
      {{"--cpu=6502", "-s", "c", "-n", std::string(61, 'x')},
       "invalid label '" + std::string(61, 'x') +
           "': at most 60 characters in a C listing for 6502: cc65 takes names of at most 64 "
           "characters, and the listing's longest name is NAME_len"},
      {{"-o", "-"},
       "the dialogue saves to a file, not to standard output; give -o FILE to write its "
       "listing there"},
  };
  for (const Case& c : cases) {
    const Options options = parse(c.words);
    SCOPED_TRACE(::testing::PrintToString(c.words));
    // EXPECT rather than ASSERT, so that the message is still compared, and shown, when the mode
    // is wrong.
    EXPECT_EQ(options.mode, Mode::usage_error);
    EXPECT_EQ(message_of(options.error), c.message);
  }
}

// Each processor by its names, and the labels its registers take from the assemblers.
TEST(options_test, processors_have_their_own_registers) {
  // Command lines that must be accepted, with the processor each selects. Many sit just past a
  // rule that refuses their neighbour: r16 is free on arm, where r15 is a register; s12 is free on
  // riscv64, whose s registers end at s11; r32 is free on avr, where r31 is taken; and a01 is not
  // a0 or a1. The labels of 57 and 239 characters are the longest that fit the limits in the usage
  // errors above.
  const std::pair<std::vector<std::string>, Cpu> taken[] = {
      {{}, Cpu::x86_64},
      {{"--cpu=amd64", "-s", "nasm"}, Cpu::x86_64},
      {{"--cpu", "i386", "--decoder", "-n", std::string(239, 'x')}, Cpu::i386},
      {{"--cpu=i386", "-n", std::string(240, 'x')}, Cpu::i386},  // a listing has no '_'
      {{"-s", "sdas", "--decoder", "-n", std::string(240, 'x')}, Cpu::z80},
      {{"-s", "ca65", "--decoder", "-n", std::string(57, 'x')}, Cpu::mos6502},
      {{"-s", "ca65", "-n", std::string(240, 'x')}, Cpu::mos6502},  // only ca65 reads it
      {{"--cpu=arm64", "-s", "gas", "-n", "rax"}, Cpu::aarch64},    // x86's, not AArch64's
      {{"--cpu=aarch64", "-s", "c", "-n", "x0"}, Cpu::aarch64},     // a register is a name in C
      {{"--cpu=armhf", "-s", "gas", "-n", "x0"}, Cpu::arm},
      {{"--cpu=arm", "-s", "gas", "-n", "r16"}, Cpu::arm},
      {{"--cpu=riscv64", "-s", "gas", "-n", "s12"}, Cpu::riscv64},
      {{"--cpu=riscv64", "-s", "gas", "-n", "a01"}, Cpu::riscv64},
      {{"--cpu=8086", "-s", "gas"}, Cpu::i8086},
      // The plain MASM listing is the 8086's too, for MASM, TASM and emu8086; its C is bcc's.
      {{"--cpu=i8086", "-s", "masm"}, Cpu::i8086},
      {{"--cpu=8086"}, Cpu::i8086},
      {{"--cpu=i8086", "-s", "c", "--decoder", "-n", std::string(57, 'x')}, Cpu::i8086},
      {{"--cpu=i386", "-s", "c", "--decoder", "-n", "cc_t"}, Cpu::i386},
      {{"--cpu=i8086", "-s", "c", "-n", "far"}, Cpu::i8086},
      {{"--cpu=mipsel", "-s", "gas", "-n", "t0"}, Cpu::mips},  // MIPS writes $t0
      // -s spim is for mips alone; SPIM takes register names and capitals as labels.
      {{"-s", "spim", "--decoder", "-n", "zero"}, Cpu::mips},
      {{"-s", "spim", "-n", "MOVE"}, Cpu::mips},
      {{"-s", "gas"}, Cpu::x86_64},
      // A syntax that one processor alone has means that processor.
      {{"-s", "ca65", "--decoder"}, Cpu::mos6502},
      {{"-s", "sdas"}, Cpu::z80},
      {{"--cpu=6502", "-s", "c", "--decoder", "-n", "TAX"}, Cpu::mos6502},
      {{"-s", "ca65", "-n", "r0"}, Cpu::mos6502},
      {{"-s", "sdas", "-n", "ixl1"}, Cpu::z80},
      {{"-s", "sdas", "--decoder", "-n", std::string(231, 'x')}, Cpu::z80},
      {{"--cpu=avr", "-s", "gas", "-n", "r32"}, Cpu::avr},
      {{"--cpu=avr", "-s", "gas", "-n", "rax"}, Cpu::avr},
      {{"--cpu=avr", "-s", "c", "-n", "r0"}, Cpu::avr},
      {{"--cpu=z80", "-s", "c", "--decoder", "-n", "hl"}, Cpu::z80},
  };
  for (const auto& [words, cpu] : taken) {
    SCOPED_TRACE(::testing::PrintToString(words));
    const Options options = parse(words);
    // None of the rows has an operand, so an accepted one is in dialogue mode; a refused label
    // would give usage_error and its message here.
    EXPECT_EQ(options.mode, Mode::dialogue) << message_of(options.error);
    EXPECT_EQ(options.style.cpu, cpu);
  }
  // Labels that are refused when written for GNU as, by processor. The lists mix the ends of
  // numbered ranges, such as x0 and x31, with aliases such as lr and fp, and X30 and R15 check
  // that capitals do not get round the rule. x0 is refused for aarch64 and riscv64 but is accepted
  // for arm in the table above.
  const std::pair<const char*, std::vector<const char*>> refused[] = {
      {"aarch64",
       {"x0", "X30", "w0", "w30", "sp", "wsp", "xzr", "wzr", "lr", "fp", "v31", "q0", "d15", "s7",
        "h1", "b2", "z31", "p15", "ip0"}},
      {"arm", {"r0", "R15", "sp", "lr", "pc", "ip", "fp", "a1", "v8", "s31", "d31", "q15", "cpsr"}},
      {"riscv64",
       {"x0", "x31", "zero", "ra", "sp", "gp", "tp", "fp", "t0", "t6", "s0", "s11", "a0", "a7",
        "f31", "ft11", "fs0", "fs11", "fa7"}},
  };
  for (const auto& [cpu, labels] : refused) {
    for (const char* label : labels) {
      SCOPED_TRACE(std::string(cpu) + " " + label);
      // -s gas is needed in every case: the default syntax is MASM, which these processors do not
      // have, and the error would then be about the processor instead of the label.
      const Options options = parse({std::string("--cpu=") + cpu, "-s", "gas", "-n", label});
      EXPECT_EQ(message_of(options.error),
                "invalid label '" + std::string(label) + "': GNU as takes it for a register");
    }
  }
}

// A name made of valid, printable UTF-8 is shown as it is unless always is set, even with spaces
// or an apostrophe in it. An empty name, a control character, a line separator or a byte that is
// not valid UTF-8 causes quoting. The quoted form is made of shell words: printable runs in '...',
// other bytes in $'...' and an apostrophe as \' outside the quotes.
TEST(options_test, names_are_quoted_where_a_terminal_would_act_on_them) {
  struct Case {
    std::string name;
    // Asks for quotes even where the name could be shown plain.
    bool always;
    std::string shown;
  };
  // Traced: "it's" with always set becomes 'it', then \', then 's'. Bytes without a short escape
  // get three octal digits: 0x9b is 2 * 64 + 3 * 8 + 3, so \233. The name that begins with a zero
  // byte is built with an explicit length, since a plain literal would end at that byte. F4 8F BF
  // BF, the last code point of Unicode, stays as it is, and F4 90 80 80, one past it, is escaped
  // byte by byte.
  const Case cases[] = {
      {"msg.txt", false, "msg.txt"},
      {"my file's.txt", false, "my file's.txt"},
      {"caf\xc3\xa9 \xc2\xa0\xe6\x97\xa5\xf0\x9f\x98\x80\xf4\x8f\xbf\xbf", false,
       "caf\xc3\xa9 \xc2\xa0\xe6\x97\xa5\xf0\x9f\x98\x80\xf4\x8f\xbf\xbf"},
      {"", false, "''"},
      {"msg.txt", true, "'msg.txt'"},
      {"it's", true, R"('it'\''s')"},
      {"'", true, R"(\')"},
      {"no\nsuch\033[31mRED", false, R"('no'$'\n''such'$'\033''[31mRED')"},
      {"\nx", false, R"($'\n''x')"},
      {"x\a\b\t\n\v\f\r", false, R"('x'$'\a\b\t\n\v\f\r')"},
      {std::string("\0\x1f\x7f", 3), false, R"($'\000\037\177')"},
      {"a\x01'b", false, R"('a'$'\001'\''b')"},
      {"\x01'", true, R"($'\001'\')"},
      {"\xc2\x9b[2J", false, R"($'\302\233''[2J')"},          // the C1 CSI, as UTF-8
      {"\x9b[2J", false, R"($'\233''[2J')"},                  // and as a byte
      {"\xe2\x80\xa8", false, R"($'\342\200\250')"},          // U+2028, a line separator
      {"\xff\xc0\xaf", false, R"($'\377\300\257')"},          // never UTF-8, an overlong '/'
      {"\xed\xa0\x80", false, R"($'\355\240\200')"},          // a surrogate
      {"\xf4\x90\x80\x80", false, R"($'\364\220\200\200')"},  // past U+10FFFF
      {"\xe2\x82x", false, R"($'\342\202''x')"},              // a sequence cut short
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.name));
    std::string shown;
    // quote_name hands its result over in pieces, so they are appended in the order they come and
    // only the joined text is compared.
    quote_name(c.name, c.always, [&shown](std::string_view piece) { shown += piece; });
    EXPECT_EQ(shown, c.shown);
  }
}

// The help's lists of syntaxes and processors, from the rows: the default marked, the
// processors grouped by the syntaxes of their units in the order of their first, each group but
// the default syntax's after "with -s" and its syntaxes; and the processors whose GNU as takes a
// ';' for a comment. Every line within 80 columns.
TEST(options_test, help_lists_the_syntaxes_and_processors_within_80_columns) {
  // Asks the parser for the default by leaving out -s, so the test follows a change of default.
  // The syntax is copied out before the temporary Options is gone.
  const Syntax default_syntax = parse({"file"}).style.syntax;
  std::vector<std::string> syntaxes;
  for (const SyntaxRow& syntax : syntax_rows) {
    syntaxes.push_back(std::string(syntax.name) +
                       (syntax.syntax == default_syntax ? " (default)" : ""));
  }
  EXPECT_EQ(testing::help_paragraph(usage_text, "--syntax=SYNTAX"),
            "-s, --syntax=SYNTAX  write for the tools of SYNTAX: " + testing::choices(syntaxes) +
                "; with -d, read it instead of finding it out");
  std::string groups;
  // Marks the processors already placed in a group; all start as false.
  std::vector<bool> grouped(cpu_count);
  std::vector<std::string> comment_at_semicolon;
  for (std::size_t i = 0; i < cpu_count; ++i) {
    // Stands before the skip below, because this list needs every processor, including those that
    // an earlier row has already put in a group.
    if (!cpu_rows[i].semicolon_separates) {
      comment_at_semicolon.emplace_back(cpu_rows[i].name);
    }
    if (grouped[i]) {
      continue;
    }
    // The group's key. Sets are compared as vectors, so two processors share a group only if their
    // syntaxes also come in the same order.
    const std::vector<std::string> set = testing::unit_syntaxes(cpu_rows[i]);
    const bool is_default = supports(cpu_rows[i].cpu, default_syntax);
    std::vector<std::string> names;
    // Starts at i, since the rows before it are already in groups. Row i matches itself, so names
    // has at least one entry, and it comes first.
    for (std::size_t j = i; j < cpu_count; ++j) {
      if (!grouped[j] && testing::unit_syntaxes(cpu_rows[j]) == set) {
        grouped[j] = true;
        // The first row of cpu_rows is the one expected to be marked as the default.
        names.push_back(std::string(cpu_rows[j].name) + (j == 0 ? " (default)" : ""));
      }
    }
    // A group without the default syntax gets its own lead-in, ending in a comma and a space, to
    // which the names are added directly. The first group has to be one with the default syntax,
    // or the sentence would begin with a comma.
    groups += is_default ? "" : ", or with -s " + testing::choices(set) + ", ";
    for (std::size_t n = 0; n < names.size(); ++n) {
      groups += (n == 0 ? "" : ", ") + names[n];
    }
  }
  EXPECT_EQ(testing::help_paragraph(usage_text, "--cpu=NAME"),
            "--cpu=NAME       write that routine for processor NAME: " + groups +
                "; with -d, read the listing as NAME's GNU as does, whose ';' after data ends a "
                "statement, but on " +
                testing::choices(comment_at_semicolon, "and") + " starts a comment");
  // Searches the raw text, so the line breaks and the indents count too. The leading line break
  // ties the match to the start of a line, and the two options must stand on neighbouring lines.
  EXPECT_NE(
      usage_text.find("\n  -d, --decode         read a listing from FILE and write its bytes\n"
                      "      --list-targets   show the processors and the syntaxes of each, "
                      "and exit\n"),
      std::string_view::npos)
      << usage_text;
  // Cuts one line off the front each time round, so the text must end in a line break for the loop
  // to finish with nothing left.
  for (std::string_view rest = usage_text; !rest.empty();) {
    const std::size_t end = rest.find('\n');
    // This has to be an ASSERT: without a line break end is npos, end + 1 wraps to 0, nothing
    // would be removed and the loop would not end.
    ASSERT_NE(end, std::string_view::npos) << "the help ends in a line break";
    // end is the length of the line in bytes without its line break, so a line of exactly 80
    // passes. Bytes equal columns only while the help is plain ASCII.
    EXPECT_LE(end, 80U) << rest.substr(0, end);
    rest.remove_prefix(end + 1);
  }
}

// The option wins over an operand that would otherwise choose encoding, and its shortest unique
// prefix is longer than "--l", which --label shares.
TEST(options_test, list_targets_is_a_mode_of_its_own) {
  EXPECT_EQ(parse({"--list-targets"}).mode, Mode::list_targets);
  EXPECT_EQ(parse({"-s", "nasm", "--list-targets", "file"}).mode, Mode::list_targets);
  const Options ambiguous = parse({"--l=x"});
  EXPECT_EQ(ambiguous.mode, Mode::usage_error);
  EXPECT_EQ(message_of(ambiguous.error),
            "option '--l' is ambiguous; possibilities: '--label' '--list-targets'");
}

TEST(options_test, no_arguments_at_all_is_the_dialogue) {
  // Only the closing null, without even a program name. parse cannot make this case, as it puts
  // "offsetdb" first, so parse_options is called directly and must not count on argv[0] being
  // there.
  char* none[] = {nullptr};
  EXPECT_EQ(parse_options(0, none).mode, Mode::dialogue);
}

}  // namespace
}  // namespace offsetdb
