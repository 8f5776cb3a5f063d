// Parsing the command line.
#include "cli/options.hpp"

#include <getopt.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <iterator>
#include <optional>

#include "cli/target_messages.hpp"
#include "common/char_class.hpp"
#include "common/rare.hpp"

namespace offsetdb {
namespace {

// The values start above any unsigned char, so what getopt_long returns for these options cannot
// be mistaken for an option letter, '?' or ':'.
enum LongOnly : int {
  help_option = 256,
  version_option,
  decoder_option,
  const_option,
  cpu_option,
  list_targets_option
};

// A ':' after a letter means that it takes an argument, so d alone takes none. The letters and
// their arguments must agree with the rows of long_options, as both spellings end in the same case
// of parse_options.
constexpr char short_options[] = ":o:n:c:s:d";  // ":" first: a missing argument returns ':'

// The null third field makes getopt_long return the fourth, which the switch in parse_options
// tells apart. The row of zeros ends the table for getopt_long and must stay last; a new row needs
// a case of its own there.
constexpr option long_options[] = {
    {"output", required_argument, nullptr, 'o'},
    {"label", required_argument, nullptr, 'n'},
    {"per-line", required_argument, nullptr, 'c'},
    {"syntax", required_argument, nullptr, 's'},
    {"decoder", no_argument, nullptr, decoder_option},
    {"const", no_argument, nullptr, const_option},
    {"cpu", required_argument, nullptr, cpu_option},
    {"decode", no_argument, nullptr, 'd'},
    {"help", no_argument, nullptr, help_option},
    {"version", no_argument, nullptr, version_option},
    {"list-targets", no_argument, nullptr, list_targets_option},
    {nullptr, 0, nullptr, 0},
};

// What the errors say of the choices, made from the rows.
OFFSETDB_RARE constexpr auto label_rule = make_text([](TextSink& sink) {
  sink.put(": a letter or '_' first, then letters, digits and '_', at most ");
  sink.put_number(max_label_length);
});
OFFSETDB_RARE constexpr auto syntax_rule = make_text([](TextSink& sink) {
  sink.put(": ");
  sink.put(view_of(target_messages::syntax_choices));
});
OFFSETDB_RARE constexpr auto cpu_rule = make_text([](TextSink& sink) {
  sink.put(": ");
  sink.put(view_of(target_messages::cpu_choices));
});

// For an error without a subject: has_subject stays false, so put_usage_error quotes nothing.
Options usage_error(std::string_view problem) noexcept {
  Options options;
  options.mode = Mode::usage_error;
  options.error = {problem, {}, {}, false};
  return options;
}

// has_subject is true even for an empty subject, so that an empty file name still shows as a
// quoted name. The error holds views, not copies: the arguments must be text that outlives it,
// such as literals, static tables or argv.
Options usage_error(std::string_view problem, std::string_view subject,
                    std::string_view detail = {}) noexcept {
  Options options;
  options.mode = Mode::usage_error;
  options.error = {problem, subject, detail, true};
  return options;
}

// What the tools take a reserved label for, in pieces: "nasm, yasm and fasm", " take it for ",
// "an instruction". Named by the tools that refused it where the table says which, else by the
// syntax's own name.
std::array<std::string_view, 10> reservation_words(Reservation reservation, Syntax syntax,
                                                   Cpu cpu) noexcept {
  // Pieces left unset are empty and print as nothing. Naming n tools takes n names, n - 1
  // separators and 2 closing pieces: three tools fill 7 places, four fill 9. Five would need 11,
  // so the array's size has to follow max_tools.
  std::array<std::string_view, 10> pieces{};
  std::size_t count = 0;
  // This kind and the next have whole sentences of their own and return early, which is why the
  // switch at the end leaves both empty.
  if (reservation.kind == ReservedKind::predefined_by_cpp) {
    pieces = {"gcc predefines it as a macro for ", name_of(cpu),
              ", and .S files go through the C preprocessor"};
    return pieces;
  }
  if (reservation.kind == ReservedKind::compiler_name) {
    pieces = {title_of(syntax),
              " keeps names that begin with '__', or '_' and a capital, for the compiler"};
    return pieces;
  }
  // Counted by hand: std::popcount would call libgcc's, and load libgcc_s with it.
  std::size_t tool_count = 0;
  // Each round clears the lowest set bit, so the loop runs once for each tool: 0b101 becomes
  // 0b100, then 0, which counts two.
  for (unsigned bits = reservation.tools; bits != 0; bits &= bits - 1) {
    ++tool_count;
  }
  if (tool_count == 0 && reservation.kind == ReservedKind::directive) {
    // The processor's words fail one of its assemblers at least, not each.
    pieces[count++] = "an assembler of ";
    pieces[count++] = name_of(cpu);
  } else if (tool_count == 0) {
    pieces[count++] = title_of(syntax);
  }
  std::size_t named = 0;
  for (std::size_t bit = 0; bit < max_tools; ++bit) {
    if ((static_cast<unsigned>(reservation.tools) >> bit & 1U) != 0) {
      if (named > 0) {
        // The last name gets " and ", the earlier ones a comma. Of three tools, the second finds
        // named at 1, and 1 + 1 is not 3; the third finds it at 2, and 2 + 1 is.
        pieces[count++] = named + 1 == tool_count ? " and " : ", ";
      }
      pieces[count++] = tool_of(syntax, bit);
      ++named;
    }
  }
  // With no tool bits set, tool_count is 0 and the single subject put in above takes the singular
  // too.
  pieces[count++] = tool_count > 1 ? " take it for " : " takes it for ";
  switch (reservation.kind) {
    case ReservedKind::register_name:
      pieces[count] = "a register";
      break;
    case ReservedKind::instruction:
      pieces[count] = "an instruction";
      break;
    case ReservedKind::directive:
      pieces[count] = "a directive or operator";
      break;
    case ReservedKind::keyword:
      pieces[count] = "a keyword";
      break;
    case ReservedKind::macro:
      pieces[count] = "a macro";
      break;
    case ReservedKind::declared_name:
      pieces[count] = "a name the standard headers declare";
      break;
    case ReservedKind::start_up_label:
      pieces[count] = "a label of its start-up code";
      break;
    case ReservedKind::compiler_name:
    case ReservedKind::predefined_by_cpp:
      break;
  }
  return pieces;
}

// Every byte value once, so that a single letter can be named by a view that stays valid.
constexpr auto every_byte = [] {
  std::array<char, 256> bytes{};
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    bytes[i] = static_cast<char>(i);
  }
  return bytes;
}();

// A view of the parameter itself would dangle once the error is returned, hence the static table.
// The cast keeps the index within 0 to 255 even for a letter that came out negative as a char.
std::string_view letter(int c) noexcept {
  return {&every_byte[static_cast<unsigned char>(c)], 1};
}

using Possibilities = decltype(UsageError::possibilities);
// An empty prefix matches every name, so the array must have room for all rows but the closing
// one; long_options_starting does not check its count.
static_assert(std::size(long_options) - 1 <= std::tuple_size_v<Possibilities>);

// The long options that prefix could be, in the table's order, which is getopt_long's.
Possibilities long_options_starting(std::string_view prefix) noexcept {
  Possibilities found{};
  std::size_t count = 0;
  for (const option& known : long_options) {
    // The closing row's name is null, and a string_view must not be made from that, so the null
    // test comes first.
    if (known.name != nullptr && std::string_view(known.name).starts_with(prefix)) {
      found[count++] = known.name;
    }
  }
  return found;
}

// What --const cannot make: a plain assembler listing, which names no section its codes could lie
// in read-only, and a unit the pair lacks.
std::optional<Options> constant_error(const ListingStyle& style) noexcept {
  // Without --decoder only the syntax matters; with it, the pair of processor and syntax does. The
  // caller must therefore have settled style.cpu before the call.
  if (!style.decoder && !has_const_listing(style.syntax)) {
    return usage_error("--const with syntax ", name_of(style.syntax),
                       " needs --decoder: a plain listing names no section to make read-only");
  }
  if (style.decoder && !supports_constant(style.cpu, style.syntax)) {
    // The table is flat, a run of syntax_count texts for each processor, so the processor's index
    // is multiplied and the syntax's added.
    return usage_error(
        "processor ", name_of(style.cpu),
        target_messages::missing_constant[static_cast<std::size_t>(style.cpu) * syntax_count +
                                          static_cast<std::size_t>(style.syntax)]);
  }
  return std::nullopt;
}

// getopt_long's '?' or ':' told apart: a long option advances optind past its element, a letter
// in the middle of a cluster such as -xd does not.
Options option_error(int found, int before, char* argv[]) noexcept {
  // before is optind as it stood ahead of the call. For "--foo" as the first argument optind goes
  // from 1 to 2 and argv[1] is the element; for an unknown x in "-xd" it stays at 1, the element
  // is empty, and the error is told by its letter.
  const std::string_view element = optind > before ? argv[optind - 1] : "";
  if (!element.starts_with("--")) {
    return found == ':' ? usage_error("option requires an argument -- ", letter(optopt))
                        : usage_error("invalid option -- ", letter(optopt));
  }
  // find gives npos where there is no '=', and min turns that into the whole length: "--cpu=avr"
  // is cut to "--cpu", while "--foo" stays as it is.
  const std::string_view name(element.data(), std::min(element.find('='), element.size()));
  // An "=value" where none is allowed: glibc returns '?' with optopt set, BSD's getopt, which
  // MinGW has, returns ':'.
  const bool has_value = name.size() < element.size();
  // A missing argument, as for a final "--output", is a ':' with no '=' in the element. This must
  // be settled before the next test, which takes any nonzero optopt for an unwanted value.
  if (found == ':' && !has_value) {
    return usage_error("option ", name, " requires an argument");
  }
  if ((found == ':' && has_value) || optopt != 0) {
    return usage_error("option ", name, " doesn't allow an argument");
  }
  // What remains is an unknown or an ambiguous name, which getopt_long reports alike, so the table
  // is searched again without the leading dashes. "--de" finds decoder and decode, and a filled
  // second place means ambiguous. A full name such as "--decode" does not get here as ambiguous,
  // since getopt_long prefers an exact match.
  const auto possibilities = long_options_starting({name.data() + 2, name.size() - 2});
  if (!possibilities[1].empty()) {
    Options ambiguous = usage_error("option ", name, " is ambiguous");
    ambiguous.error.possibilities = possibilities;
    return ambiguous;
  }
  return usage_error("unrecognized option ", name);
}

}  // namespace

bool is_valid_label(std::string_view name) noexcept {
  // The test for an empty name must stay ahead of front(), which has no meaning on an empty view.
  return !name.empty() && name.size() <= max_label_length && is_name_start(name.front()) &&
         std::all_of(name.begin(), name.end(),
                     [](char c) { return is_name_start(c) || is_digit(c); });
}

// The loop only records options and checks each value by itself. Checks that join several options
// wait until it is done, so the order in which they were given does not matter; then the processor
// is settled, and the final mode after it. The result keeps pointers into argv, which must outlive
// it.
Options parse_options(int argc, char* argv[]) noexcept {
  Options options;
  if (argc <= 1 || argv == nullptr) {
    return options;  // nothing to parse, not even, in a hostile start, the program's name
  }
  // Remembers that --per-line or --decoder was given, for the refusal under --decode: the stored
  // values cannot tell, as "-c 100" asks for what is the default anyway.
  bool listing_option = false;
  const char* cpu_name = nullptr;
  opterr = 0;  // the messages are the program's own
  optind = 0;  // starts afresh, even when parsed before
  for (;;) {
    const int before = optind == 0 ? 1 : optind;  // the first call starts at 1
    const int found = getopt_long(argc, argv, short_options, long_options, nullptr);
    if (found == -1) {
      break;
    }
    switch (found) {
      case 'o':
        // A repeated option replaces the earlier value, so the last one counts; the same holds for
        // the other options that take an argument.
        options.output = optarg;
        break;
      case 'n':
        if (!is_valid_label(optarg)) {
          return usage_error("invalid label ", optarg, view_of(label_rule));
        }
        options.style.label = optarg;
        options.label_given = true;
        break;
      case 'c': {
        const std::string_view text = optarg;
        std::uint32_t count = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), count);
        // The empty test guards front(). "12x" stops before the end of the text, "99999999999"
        // overflows and sets error, and 70000 parses but is above the range; each is refused
        // rather than cut short.
        if (text.empty() || !is_digit(text.front()) || error != std::errc() ||
            end != text.data() + text.size() || count < 1 || count > 65535) {
          return usage_error("invalid count ", text, " for --per-line: a number from 1 to 65535");
        }
        options.style.per_line = count;
        listing_option = true;
        break;
      }
      case 's': {
        const std::optional<Syntax> syntax = syntax_named(optarg);
        if (!syntax) {
          return usage_error("invalid syntax ", optarg, view_of(syntax_rule));
        }
        options.style.syntax = *syntax;
        options.syntax_given = true;
        break;
      }
      case decoder_option:
        options.style.decoder = true;
        listing_option = true;
        break;
      case const_option:
        // listing_option is left alone here, because --const has its own message under --decode.
        options.style.constant = true;
        break;
      case cpu_option: {
        const std::optional<Cpu> cpu = cpu_named(optarg);
        if (!cpu) {
          return usage_error("invalid processor ", optarg, view_of(cpu_rule));
        }
        options.style.cpu = *cpu;
        cpu_name = optarg;
        options.cpu_given = true;
        break;
      }
      case 'd':
        options.mode = Mode::decode;
        break;
      case help_option:
        // Returns at once with fresh options: nothing given before counts, and nothing after is
        // looked at, though an error found earlier has already ended the parse.
        return Options{.mode = Mode::help};
      case version_option:
        return Options{.mode = Mode::version};
      case list_targets_option:
        return Options{.mode = Mode::list_targets};
      default:
        // Every value in the option tables has a case above, so only '?' and ':' come here.
        return option_error(found, before, argv);
    }
  }
  if (optind < argc) {
    // One operand is taken and optind moves past it; with "a b", b is then the extra one. A
    // getopt_long that moves operands behind the options, as glibc's does by default, lets "FILE
    // -c 8" work as well.
    options.input = argv[optind++];
  }
  if (optind < argc) {
    return usage_error("extra operand ", argv[optind]);
  }
  // A null input means that no FILE was given and may lead to the dialogue; an empty string is a
  // FILE that was given and cannot name one.
  if (options.input != nullptr && *options.input == '\0') {
    return usage_error("invalid file name ", "", ": name a FILE to read, or - for standard input");
  }
  if (cpu_name == nullptr) {
    // Chosen after the loop because it depends on the final syntax. cpu_given stays false, so
    // decoding does not treat this processor as one the user named.
    options.style.cpu = implied_cpus[static_cast<std::size_t>(options.style.syntax)];
  } else if (options.mode != Mode::decode &&
             !(options.style.decoder ? supports(options.style.cpu, options.style.syntax)
                                     : reads_listing(options.style.cpu, options.style.syntax))) {
    // The message depends on whether the syntax was asked for: with -s it is about the pair,
    // without it about the default syntax, which the user may not know was in play.
    const auto cpu = static_cast<std::size_t>(options.style.cpu);
    return usage_error(
        "processor ", cpu_name,
        options.syntax_given
            ? target_messages::missing_syntax[cpu * syntax_count +
                                              static_cast<std::size_t>(options.style.syntax)]
            : target_messages::missing_default_syntax[cpu]);
  }
  if (options.mode != Mode::decode && options.style.constant) {
    if (std::optional<Options> refused = constant_error(options.style)) {
      return *refused;
    }
  }
  // A pair whose tools take shorter names than the program, less what the listing or unit adds
  // to the label, takes a shorter label: the 32-bit MASM unit's "_NAME_decode" in MASM's 247,
  // cc65's C names in its 64.
  if (const std::size_t limit =
          label_limit_index(options.style.cpu, options.style.syntax, unit_kind(options.style));
      options.mode != Mode::decode && options.style.label.size() > label_limits[limit]) {
    // limit is an index shared by label_limits and label_limit_texts, not a length; the length it
    // selects is label_limits[limit].
    return usage_error("invalid label ", options.style.label,
                       target_messages::label_limit_texts[limit]);
  }
  // VarName is no tool's word: only a label of the user's needs looking up.
  if (options.mode != Mode::decode && options.label_given) {
    if (const std::optional<Reservation> reservation =
            reservation_of(options.style.label, options.style.syntax, options.style.cpu)) {
      // The detail ends in ": " because the pieces in more follow it directly: problem, quoted
      // label, detail, then the reason.
      Options refused = usage_error("invalid label ", options.style.label, ": ");
      refused.error.more = reservation_words(*reservation, options.style.syntax, options.style.cpu);
      return refused;
    }
  }
  if (options.mode == Mode::decode) {
    if (options.style.constant) {
      // Options that shape output are refused here, while --label, --syntax and --cpu pass, since
      // they steer the reading.
      return usage_error("--const shapes a listing; it does not apply to --decode");
    }
    if (listing_option) {
      return usage_error("--per-line and --decoder shape a listing; they do not apply to --decode");
    }
    if (options.input == nullptr) {
      // Only decoding falls back to standard input; without -d, a missing FILE leaves the dialogue
      // as the mode.
      options.input = "-";
    }
  } else if (options.input != nullptr) {
    // Without -d, the operand alone turns the run into an encoding one.
    options.mode = Mode::encode;
  } else if (options.output != nullptr && std::string_view(options.output) == "-") {
    return usage_error(
        "the dialogue saves to a file, not to standard output; "
        "give -o FILE to write its listing there");
  }
  // Tested last because the wording needs the final mode: "-" is offered as an alternative only
  // where it would be accepted.
  if (options.output != nullptr && *options.output == '\0') {
    return usage_error("invalid file name ", "",
                       options.mode == Mode::dialogue
                           ? " for --output: name the FILE to save to"
                           : " for --output: name a FILE to write, or - for standard output");
  }
  return options;
}

namespace {

// The paragraphs of --help that list the targets, made from the rows.
OFFSETDB_RARE constexpr auto syntax_paragraph = make_text([](TextSink& sink) {
  sink.put("write for the tools of SYNTAX: ");
  sink.put(view_of(target_messages::syntax_help));
  sink.put("; with -d, read it instead of finding it out");
});
OFFSETDB_RARE constexpr auto cpu_paragraph = make_text([](TextSink& sink) {
  sink.put("write that routine for processor NAME: ");
  sink.put(view_of(target_messages::cpu_help));
  sink.put(
      "; with -d, read the listing as NAME's GNU as does, whose ';' after data ends a "
      "statement, but on ");
  // left counts the processors still to be named, and is lowered before the separator is chosen.
  // With three, the first leaves 2 and gets a comma, the second leaves 1 and gets " and ", the
  // third leaves 0 and gets nothing.
  std::size_t left = 0;
  for (const CpuRow& cpu : cpu_rows) {
    left += cpu.semicolon_separates ? 0 : 1;
  }
  for (const CpuRow& cpu : cpu_rows) {
    if (!cpu.semicolon_separates) {
      sink.put(cpu.name);
      --left;
      sink.put(left > 1 ? ", " : left == 1 ? " and " : "");
    }
  }
  sink.put(" starts a comment");
});

OFFSETDB_RARE constexpr auto usage = make_text([](TextSink& sink) {
  // The defaults quoted here, such as VarName, 100 and the dialogue's file name, are typed out
  // rather than taken from constants, so a change to one has to be made in this text too.
  sink.put(
      "Usage: offsetdb [OPTION]...              type a text and save its listing\n"
      "  or:  offsetdb [OPTION]... FILE         write the listing of FILE\n"
      "  or:  offsetdb -d [OPTION]... [FILE]    write the bytes a listing stands for\n"
      "Lower every byte of a text by its position in it, modulo 256, and write the\n"
      "results as a listing: an assembler's data definition, or a C array. With no\n"
      "FILE, ask for the text and offer to save its listing to Wenlowe.txt. With\n"
      "FILE, or - for standard input, write the listing of all of FILE's bytes to\n"
      "standard output.\n"
      "\n"
      "  -o, --output=FILE    write to FILE, replacing it whole once all is written\n"
      "                         (- is standard output, but not for the dialogue)\n"
      "  -n, --label=NAME     label the listing NAME (default VarName); with -d, read\n"
      "                         the data under NAME in a whole program\n"
      "  -c, --per-line=N     end a line after every Nth code (default 100)\n");
  // The two paragraphs made from the target rows can grow with them and are wrapped by
  // put_wrapped; 25 matches the indent of the continuation lines wrapped by hand around them.
  target_messages::put_wrapped(sink, "  -s, --syntax=SYNTAX  ", 25, view_of(syntax_paragraph));
  sink.put(
      "      --decoder        write a unit that assembles and links on its own, with\n"
      "                         NAME_len and a routine NAME_decode that turns the codes\n"
      "                         back into the text\n");
  target_messages::put_wrapped(sink, "      --cpu=NAME       ", 25, view_of(cpu_paragraph));
  sink.put(
      "      --const          put the codes in read-only memory: a C listing's array\n"
      "                         const, a unit's codes in a read-only section, with the\n"
      "                         routine NAME_decode_to that writes the text into a\n"
      "                         buffer of the caller's instead\n"
      "  -d, --decode         read a listing from FILE and write its bytes\n"
      "      --list-targets   show the processors and the syntaxes of each, and exit\n"
      "      --help           show this help and exit\n"
      "      --version        show the version and exit\n"
      "\n"
      "Exit status: 0 on success, 1 when an input cannot be read or decoded or an\n"
      "output cannot be written, 2 for a wrong command line. The dialogue exits with\n"
      "0, saved or not. Interrupted, the program ends as interrupted programs do,\n"
      "killed by the signal (a shell gives 130 for Ctrl-C).\n");
});

}  // namespace

// A view of the constexpr text above, which has static storage, so it stays valid for the whole
// run.
const std::string_view usage_text = view_of(usage);

const std::string_view target_table = view_of(target_messages::target_table);

}  // namespace offsetdb
