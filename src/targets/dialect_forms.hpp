// What the listing reader accepts in each syntax: its data directives and their number forms, its
// comments, characters and names, the words that open a unit or a C declaration, and the words
// its errors name.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <span>
#include <string_view>

namespace offsetdb {

/// A set of bytes, built at compile time from the characters it holds.
class ByteSet {
 public:
  constexpr ByteSet() noexcept = default;

  constexpr explicit ByteSet(std::string_view members, std::string_view more = {},
                             std::string_view further = {}) noexcept {
    for (const std::string_view part : {members, more, further}) {
      for (const char c : part) {
        const auto byte = static_cast<unsigned char>(c);
        bits_[byte / 64] |= std::uint64_t{1} << (byte % 64);
      }
    }
  }

  /// True when c is in the set.
  [[nodiscard]] constexpr bool has(char c) const noexcept {
    const auto byte = static_cast<unsigned char>(c);
    return (bits_[byte / 64] >> (byte % 64) & 1U) != 0;
  }

 private:
  std::uint64_t bits_[4] = {};
};

/// A letter that gives a value its radix, in either case: after a leading 0 (0x1F) or at the
/// value's end (1Fh).
struct RadixLetter {
  char letter = 0;  ///< Upper case; 0 for none.
  std::uint8_t radix = 10;
};

/// How the values of a data directive are written. They are decimal unless a letter says
/// otherwise.
struct NumberForms {
  std::span<const RadixLetter> prefixes;  ///< After a leading 0.
  std::span<const RadixLetter> sigils;    ///< Before the digits, with no 0: ca65's $1F, %101.
  RadixLetter suffix;                     ///< Ends a value; its digits may hold its radix's.
  std::uint8_t leading_zero_radix = 10;   ///< Of a value of 0 and more digits, no prefix.
  char unread_prefix = 0;                 ///< One that other syntaxes read, upper case.
  std::string_view a_value_written = {};  ///< What the errors say where it is met.
  char immediate = 0;                     ///< May stand before a value: sdcc's .db #0x48.
};

/// How a data directive's strings are written, each of them bytes among its values.
struct StringForms {
  ByteSet quotes;              ///< Around a string; none where a directive takes no strings.
  bool escapes = false;        ///< GNU as's backslash escapes: \n, \101, \x41, \".
  bool zero_after = false;     ///< Each string ends in a 0 byte.
  bool doubled_quote = false;  ///< Its quote written twice stands for itself: 'It''s'.
  char nasm_quote = 0;         ///< Around a string that reads nasm's escapes: `Hi\n`.
};

/// A data directive and how its values are written.
struct DataDirective {
  std::string_view word;  ///< Upper case, matched in any case.
  NumberForms numbers;
  bool unclosed_character = false;  ///< A character may do without its closing quote: 'H.
  bool character_escapes = false;   ///< A character may be a simple escape: '\n, '\\.
  StringForms strings = {};
  bool strings_only = false;   ///< Its values are strings, and no numbers or characters.
  bool gas_statement = false;  ///< GNU as's: a ';' after it may start the next statement.
};

/// Which grammar reads a syntax's listings.
enum class Grammar : std::uint8_t { assembler, c };

/// What the reader accepts in one syntax.
struct DialectForms {
  Grammar grammar;
  std::span<const DataDirective> data_directives;  ///< Assemblers; C's initializer takes numbers.
  NumberForms numbers;                             ///< C's values.
  ByteSet comment_starts;  ///< What opens a comment or a line passed over, to the line's end.
  ByteSet name_starts;
  ByteSet name_chars;
  char character_quote;   ///< Around a character that stands for its code.
  ByteSet string_quotes;  ///< Around the strings of lines passed over.
  std::span<const std::string_view> unit_directives;    ///< A file opening with one is a unit.
  std::span<const std::string_view> declaration_words;  ///< What a C declaration opens with.
  std::string_view a_directive;                         ///< What the errors call a data directive.
  std::string_view a_first_item;     ///< What the errors say a listing opens with.
  std::string_view no_listing = {};  ///< What the errors say of a text with no data in it.
  /// What may follow a label alone, its listing then empty: sections, alignment, symbols'
  /// attributes. Another statement there shows that the label marks no data.
  std::span<const std::string_view> closing_directives = {};
  /// What reserves room under a label without data in it.
  std::span<const std::string_view> room_directives = {};
  /// sdcc's names: the bytes of the data a C name _NAME stands for in RAM lie under
  /// __xinit__NAME, which -n _NAME then reads.
  std::string_view ram_decoration = {};
  std::string_view initializer_decoration = {};
  /// GNU as's: whether ';' ends a statement or starts a comment depends on the processor.
  bool gas_semicolon = false;
};

namespace dialect {

inline constexpr std::string_view letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
inline constexpr std::string_view digits = "0123456789";

/// The words of lists, each once, in the order they first come.
template <const auto&... lists>
constexpr auto union_of() noexcept {
  constexpr std::size_t most = (std::size(lists) + ...);
  struct Words {
    std::array<std::string_view, most> words{};
    std::size_t count = 0;
  };
  constexpr Words found = [] {
    Words all;
    const auto add = [&all](const auto& list) {
      for (const std::string_view word : list) {
        if (std::find(all.words.begin(), all.words.begin() + static_cast<std::ptrdiff_t>(all.count),
                      word) == all.words.begin() + static_cast<std::ptrdiff_t>(all.count)) {
          all.words.at(all.count++) = word;
        }
      }
    };
    (add(lists), ...);
    return all;
  }();
  std::array<std::string_view, found.count> words{};
  std::copy(found.words.begin(), found.words.begin() + static_cast<std::ptrdiff_t>(found.count),
            words.begin());
  return words;
}

inline constexpr RadixLetter hex_prefix[] = {{'X', 16}};
inline constexpr RadixLetter c_prefixes[] = {{'X', 16}, {'B', 2}};
inline constexpr RadixLetter hex_suffix = {'H', 16};

/// DB as MASM reads it: 1Fh, but no 0x.
inline constexpr NumberForms masm_numbers = {
    {}, {}, hex_suffix, 10, 'X', "hexadecimal as MASM writes it, 48h rather than 0x48"};
/// DB as nasm and GNU as read it: 0x1F and 1Fh.
inline constexpr NumberForms db_numbers = {hex_prefix, {}, hex_suffix, 10};
/// C's and GNU as's .byte: 0x1F, 0b11 and 017 in octal.
inline constexpr NumberForms c_numbers = {c_prefixes, {}, {}, 8};

// GNU as's .byte, in every assembler's listing: GNU as writes 'H for 'H', and '\n.
inline constexpr DataDirective gas_byte = {".BYTE", c_numbers, true, true, {}, false, true};
// DB's strings: 'Hi' or "Hi", a quote inside written twice in MASM; a one-byte string is the
// same byte as the character. nasm reads its escapes in a string in backquotes.
inline constexpr StringForms masm_string = {ByteSet("'\""), false, false, true};
inline constexpr StringForms nasm_string = {ByteSet("'\"`"), false, false, false, '`'};
inline constexpr StringForms any_db_string = {ByteSet("'\"`"), false, false, true, '`'};
inline constexpr DataDirective masm_directives[] = {{"DB", masm_numbers, false, false, masm_string},
                                                    gas_byte};
inline constexpr DataDirective directives[] = {{"DB", db_numbers, false, false, nasm_string},
                                               gas_byte};
// GNU as's strings, .asciz and .string each ended by a 0 byte.
inline constexpr StringForms gas_string = {ByteSet("\""), true, false};
inline constexpr StringForms gas_string_zero = {ByteSet("\""), true, true};
inline constexpr DataDirective gas_ascii = {".ASCII",   c_numbers, false, false,
                                            gas_string, true,      true};
inline constexpr DataDirective gas_asciz = {".ASCIZ",        c_numbers, false, false,
                                            gas_string_zero, true,      true};
inline constexpr DataDirective gas_string_directive = {".STRING",       c_numbers, false, false,
                                                       gas_string_zero, true,      true};
// .byte first: a ';' before any directive is read as after .byte.
inline constexpr DataDirective gas_directives[] = {gas_byte,
                                                   {"DB", db_numbers, false, false, masm_string},
                                                   gas_ascii,
                                                   gas_asciz,
                                                   gas_string_directive};

// SPIM's .byte, and its strings, .asciiz's ended by a 0 byte.
inline constexpr DataDirective spim_directives[] = {
    gas_byte,
    {".ASCII", c_numbers, false, false, gas_string, true},
    {".ASCIIZ", c_numbers, false, false, gas_string_zero, true}};

// In MASM's, nasm's and GNU as's words. The word each of the syntaxes' own units opens with is
// one too (.code16, .abicalls, ...): reader_forms.hpp adds those from the units' texts.
inline constexpr std::string_view unit_directives[] = {
    "PUBLIC", ".DATA",   ".CODE",  ".MODEL",  ".386",     "GLOBAL", "SECTION",
    "BITS",   "DEFAULT", ".GLOBL", ".GLOBAL", ".SECTION", ".TEXT"};

// ca65's .byte: decimal, a leading zero too, $1F in hexadecimal and %101 in binary.
inline constexpr RadixLetter ca65_sigils[] = {{'$', 16}, {'%', 2}};
inline constexpr NumberForms ca65_numbers = {{}, ca65_sigils, {}, 10};
inline constexpr DataDirective ca65_directives[] = {{".BYTE", ca65_numbers},
                                                    {".BYT", ca65_numbers}};
inline constexpr std::string_view ca65_unit_directives[] = {
    ".EXPORT", ".IMPORT", ".IMPORTZP", ".DATA", ".RODATA", ".CODE", ".SEGMENT"};

// sdas's .db: decimal unless a letter after a leading 0 says otherwise, each value perhaps after
// the "#" of an immediate value, as sdcc writes them.
inline constexpr RadixLetter sdas_prefixes[] = {{'X', 16}, {'H', 16}, {'B', 2},
                                                {'O', 8},  {'Q', 8},  {'D', 10}};
inline constexpr NumberForms sdas_numbers = {sdas_prefixes, {}, {}, 10, 0, {}, '#'};
inline constexpr DataDirective sdas_directives[] = {
    {".DB", sdas_numbers}, {".BYTE", sdas_numbers}, {".FCB", sdas_numbers}};
inline constexpr std::string_view sdas_unit_directives[] = {".GLOBL", ".AREA", ".MODULE",
                                                            ".OPTSDCC"};

// Found out: GNU as's and sdas's data. Not the union of the others: SPIM's .asciiz, ca65's and
// sdas's other directives are read only where their syntax is named.
inline constexpr DataDirective found_out_directives[] = {
    {"DB", db_numbers, false, false, any_db_string},
    gas_byte,
    gas_ascii,
    gas_asciz,
    gas_string_directive,
    {".DB", sdas_numbers}};

// What may follow a label alone whose listing is empty, as the units and the tools' own output
// have it: the section changes, alignments and symbols' attributes of each assembler.
inline constexpr std::string_view masm_closing[] = {
    ".DATA", ".DATA?", ".CONST", ".CODE",  ".FARDATA", ".FARDATA?", ".MODEL", "END",
    "ENDS",  "ALIGN",  "EVEN",   "PUBLIC", "EXTERN",   "EXTRN",     "INCLUDE"};
inline constexpr std::string_view nasm_closing[] = {
    "SECTION", "SEGMENT", "ALIGN",   "ALIGNB", "GLOBAL", "EXTERN", "COMMON",
    "STATIC",  "BITS",    "DEFAULT", "CPU",    "USE16",  "USE32",  "USE64"};
inline constexpr std::string_view gas_closing[] = {
    ".SECTION",     ".TEXT",       ".DATA",   ".BSS",      ".RODATA",  ".PREVIOUS",
    ".PUSHSECTION", ".POPSECTION", ".ALIGN",  ".BALIGN",   ".P2ALIGN", ".GLOBL",
    ".GLOBAL",      ".LOCAL",      ".WEAK",   ".HIDDEN",   ".TYPE",    ".SIZE",
    ".END",         ".CODE16",     ".CODE32", ".ABICALLS", ".IDENT",   ".FILE"};
inline constexpr std::string_view spim_closing[] = {".DATA",  ".TEXT",  ".KDATA", ".KTEXT",
                                                    ".ALIGN", ".GLOBL", ".EXTERN"};
inline constexpr std::string_view ca65_closing[] = {
    ".SEGMENT",  ".CODE",   ".DATA",     ".RODATA", ".BSS",      ".ZEROPAGE", ".EXPORT",
    ".EXPORTZP", ".IMPORT", ".IMPORTZP", ".GLOBAL", ".GLOBALZP", ".ALIGN",    ".END"};
inline constexpr std::string_view sdas_closing[] = {".AREA", ".GLOBL", ".MODULE", ".OPTSDCC",
                                                    ".EVEN", ".ODD",   ".BNDRY"};
// Not the union of the others: the reader that finds the syntax out takes only these after a
// label alone, and a union would take more (.ident, CPU, INCLUDE, ...).
inline constexpr std::string_view found_out_closing[] = {
    ".DATA",   ".DATA?",    ".CONST",    ".CODE",     ".FARDATA", ".MODEL",   "END",
    "ENDS",    "ALIGN",     "EVEN",      "PUBLIC",    "EXTERN",   "EXTRN",    "SECTION",
    "SEGMENT", "ALIGNB",    "GLOBAL",    "BITS",      "DEFAULT",  ".SECTION", ".TEXT",
    ".BSS",    ".RODATA",   ".PREVIOUS", ".ALIGN",    ".BALIGN",  ".P2ALIGN", ".GLOBL",
    ".GLOBAL", ".LOCAL",    ".WEAK",     ".HIDDEN",   ".TYPE",    ".SIZE",    ".END",
    ".CODE16", ".ABICALLS", ".SEGMENT",  ".ZEROPAGE", ".EXPORT",  ".IMPORT",  ".IMPORTZP",
    ".AREA",   ".MODULE",   ".OPTSDCC"};

// What reserves room and no data: nasm's RESB and the others, GNU as's .space and .skip (its
// zeros are no codes), ca65's .res, sdas's .ds.
inline constexpr std::string_view nasm_room[] = {"RESB", "RESW", "RESD", "RESQ",
                                                 "REST", "RESO", "RESY", "RESZ"};
inline constexpr std::string_view gas_room[] = {".SPACE", ".SKIP", ".ZERO", ".FILL",
                                                ".DS",    ".COMM", ".LCOMM"};
inline constexpr std::string_view spim_room[] = {".SPACE"};
inline constexpr std::string_view ca65_room[] = {".RES"};
inline constexpr std::string_view sdas_room[] = {".DS", ".BLKB", ".RMB", ".RS"};
inline constexpr auto found_out_room =
    union_of<nasm_room, gas_room, spim_room, ca65_room, sdas_room>();

// The words any assembler's unit opens with, its own units' first words added in
// reader_forms.hpp.
inline constexpr auto found_out_unit_directives =
    union_of<unit_directives, ca65_unit_directives, sdas_unit_directives>();

inline constexpr std::string_view c_declaration_words[] = {
    "signed",  "unsigned", "char",    "const", "static", "extern", "enum",  "int8_t",
    "uint8_t", "volatile", "typedef", "int",   "void",   "struct", "size_t"};

// MASM's names, which take in the other assemblers' names.
inline constexpr std::string_view name_punctuation = "_$?@.";

/// An assembler's listing whose data directives are data_directives, its unit opened by one of
/// unit_words and its comments by one of comments; its errors name a_directive.
constexpr DialectForms assembler(std::span<const DataDirective> data_directives,
                                 std::span<const std::string_view> unit_words,
                                 std::string_view comments, std::string_view a_directive,
                                 std::string_view a_first_item, std::string_view no_listing,
                                 std::span<const std::string_view> closing,
                                 std::span<const std::string_view> room) noexcept {
  return {.grammar = Grammar::assembler,
          .data_directives = data_directives,
          .numbers = c_numbers,
          .comment_starts = ByteSet(comments),
          .name_starts = ByteSet(letters, name_punctuation),
          .name_chars = ByteSet(letters, name_punctuation, digits),
          .character_quote = '\'',
          .string_quotes = ByteSet("'\""),
          .unit_directives = unit_words,
          .declaration_words = {},
          .a_directive = a_directive,
          .a_first_item = a_first_item,
          .no_listing = no_listing,
          .closing_directives = closing,
          .room_directives = room};
}

}  // namespace dialect

// Each syntax's errors name the data directive its own listings are written in.
inline constexpr DialectForms masm_forms =
    dialect::assembler(dialect::masm_directives, dialect::unit_directives, ";#", "DB",
                       "a label or DB", "no DB data found", dialect::masm_closing, {});
inline constexpr DialectForms nasm_forms =
    dialect::assembler(dialect::directives, dialect::unit_directives, ";#", "db", "a label or db",
                       "no db data found", dialect::nasm_closing, dialect::nasm_room);
/// GNU as's, where ';' ends a statement on most processors and starts a comment on some.
inline constexpr DialectForms gas_forms = [] {
  DialectForms forms = dialect::assembler(dialect::gas_directives, dialect::unit_directives, ";#",
                                          ".byte", "a label or .byte", "no .byte data found",
                                          dialect::gas_closing, dialect::gas_room);
  forms.gas_semicolon = true;
  return forms;
}();
/// SPIM's: it has no DB.
inline constexpr DialectForms spim_forms = dialect::assembler(
    dialect::spim_directives, dialect::unit_directives, ";#", ".byte", "a label or .byte",
    "no .byte data found", dialect::spim_closing, dialect::spim_room);
/// An assembler's listing whose syntax the reader finds out: the forms any of them writes.
inline constexpr DialectForms found_out_assembler_forms = [] {
  DialectForms forms = dialect::assembler(
      dialect::found_out_directives, dialect::found_out_unit_directives, ";#", "DB",
      "a label or DB", "no listing found: no DB, .byte or .db data, nor a C array",
      dialect::found_out_closing, dialect::found_out_room);
  forms.ram_decoration = "_";
  forms.initializer_decoration = "__xinit__";
  forms.gas_semicolon = true;
  return forms;
}();
// ca65 and sdas take "#" for an immediate value, not a comment.
inline constexpr DialectForms ca65_forms = dialect::assembler(
    dialect::ca65_directives, dialect::ca65_unit_directives, ";", ".byte", "a label or .byte",
    "no .byte data found", dialect::ca65_closing, dialect::ca65_room);
/// sdas's, where sdcc's _NAME is room in RAM for the bytes under __xinit__NAME.
inline constexpr DialectForms sdas_forms = [] {
  DialectForms forms = dialect::assembler(dialect::sdas_directives, dialect::sdas_unit_directives,
                                          ";", ".db", "a label or .db", "no .db data found",
                                          dialect::sdas_closing, dialect::sdas_room);
  forms.ram_decoration = "_";
  forms.initializer_decoration = "__xinit__";
  return forms;
}();

static_assert(!masm_forms.data_directives.empty() && !nasm_forms.data_directives.empty() &&
                  !gas_forms.data_directives.empty() && !spim_forms.data_directives.empty() &&
                  !found_out_assembler_forms.data_directives.empty() &&
                  !ca65_forms.data_directives.empty() && !sdas_forms.data_directives.empty(),
              "an assembler's listing defines its data by a directive");

inline constexpr DialectForms c_forms = {
    .grammar = Grammar::c,
    .data_directives = {},
    .numbers = dialect::c_numbers,
    .comment_starts = ByteSet("#/"),
    .name_starts = ByteSet(dialect::letters, dialect::digits, "_"),
    .name_chars = ByteSet(dialect::letters, dialect::digits, "_"),
    .character_quote = '\'',
    .string_quotes = ByteSet("'\""),
    .unit_directives = {},
    .declaration_words = dialect::c_declaration_words,
    .a_directive = {},
    .a_first_item = "a value"};

}  // namespace offsetdb
