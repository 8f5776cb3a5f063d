// What the listing reader accepts in each syntax: its data directives and their number forms, its
// comments, characters and names, the words that open a unit or a C declaration, and the words
// its errors name.
#pragma once

#include <cstdint>
#include <initializer_list>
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
  RadixLetter suffix;                     ///< Ends a value; its digits may hold its radix's.
  std::uint8_t leading_zero_radix = 10;   ///< Of a value of 0 and more digits, no prefix.
  char unread_prefix = 0;                 ///< One that other syntaxes read, upper case.
  std::string_view a_value_written = {};  ///< What the errors say where it is met.
};

/// How a data directive's strings are written, each of them bytes among its values.
struct StringForms {
  ByteSet quotes;              ///< Around a string; none where a directive takes no strings.
  bool escapes = false;        ///< GNU as's backslash escapes: \n, \101, \x41, \".
  bool zero_after = false;     ///< Each string ends in a 0 byte.
  bool doubled_quote = false;  ///< Its quote written twice stands for itself: 'It''s'.
};

/// A data directive and how its values are written.
struct DataDirective {
  std::string_view word;  ///< Upper case, matched in any case.
  NumberForms numbers;
  bool unclosed_character = false;  ///< A character may do without its closing quote: 'H.
  bool character_escapes = false;   ///< A character may be a simple escape: '\n, '\\.
  StringForms strings = {};
  bool strings_only = false;  ///< Its values are strings, and no numbers or characters.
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
  std::string_view a_first_item;  ///< What the errors say a listing opens with.
};

namespace dialect {

inline constexpr std::string_view letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
inline constexpr std::string_view digits = "0123456789";

inline constexpr RadixLetter hex_prefix[] = {{'X', 16}};
inline constexpr RadixLetter c_prefixes[] = {{'X', 16}, {'B', 2}};
inline constexpr RadixLetter hex_suffix = {'H', 16};

/// DB as MASM reads it: 1Fh, but no 0x.
inline constexpr NumberForms masm_numbers = {
    {}, hex_suffix, 10, 'X', "hexadecimal as MASM writes it, 48h rather than 0x48"};
/// DB as nasm and GNU as read it: 0x1F and 1Fh.
inline constexpr NumberForms db_numbers = {hex_prefix, hex_suffix, 10};
/// C's and GNU as's .byte: 0x1F, 0b11 and 017 in octal.
inline constexpr NumberForms c_numbers = {c_prefixes, {}, 8};

// GNU as's .byte, in every assembler's listing: GNU as writes 'H for 'H', and '\n.
inline constexpr DataDirective gas_byte = {".BYTE", c_numbers, true, true};
// DB's strings: 'Hi' or "Hi", a quote inside written twice in MASM; a one-byte string is the
// same byte as the character.
inline constexpr StringForms masm_string = {ByteSet("'\""), false, false, true};
inline constexpr StringForms nasm_string = {ByteSet("'\""), false, false, false};
inline constexpr DataDirective masm_directives[] = {{"DB", masm_numbers, false, false, masm_string},
                                                    gas_byte};
inline constexpr DataDirective directives[] = {{"DB", db_numbers, false, false, nasm_string},
                                               gas_byte};
// GNU as's strings, .asciz and .string each ended by a 0 byte.
inline constexpr StringForms gas_string = {ByteSet("\""), true, false};
inline constexpr StringForms gas_string_zero = {ByteSet("\""), true, true};
inline constexpr DataDirective gas_directives[] = {
    {"DB", db_numbers, false, false, masm_string},
    gas_byte,
    {".ASCII", c_numbers, false, false, gas_string, true},
    {".ASCIZ", c_numbers, false, false, gas_string_zero, true},
    {".STRING", c_numbers, false, false, gas_string_zero, true}};

// SPIM's .byte, and its strings, .asciiz's ended by a 0 byte.
inline constexpr DataDirective spim_directives[] = {
    gas_byte,
    {".ASCII", c_numbers, false, false, gas_string, true},
    {".ASCIIZ", c_numbers, false, false, gas_string_zero, true}};

// In MASM's, nasm's and GNU as's words; GNU as' 16-bit DOS units open with .code16, its MIPS
// units with .abicalls.
inline constexpr std::string_view unit_directives[] = {
    "PUBLIC",  ".DATA",  ".CODE",   ".MODEL",   ".386",  "GLOBAL",  "SECTION",  "BITS",
    "DEFAULT", ".GLOBL", ".GLOBAL", ".SECTION", ".TEXT", ".CODE16", ".ABICALLS"};

// ca65's .byte: decimal, a leading zero too. ($1F and %101 are not read.)
inline constexpr NumberForms ca65_numbers = {{}, {}, 10};
inline constexpr DataDirective ca65_directives[] = {{".BYTE", ca65_numbers},
                                                    {".BYT", ca65_numbers}};
inline constexpr std::string_view ca65_unit_directives[] = {
    ".EXPORT", ".IMPORT", ".IMPORTZP", ".DATA", ".RODATA", ".CODE", ".SEGMENT"};

// sdas's .db: decimal unless a letter after a leading 0 says otherwise.
inline constexpr RadixLetter sdas_prefixes[] = {{'X', 16}, {'H', 16}, {'B', 2},
                                                {'O', 8},  {'Q', 8},  {'D', 10}};
inline constexpr NumberForms sdas_numbers = {sdas_prefixes, {}, 10};
inline constexpr DataDirective sdas_directives[] = {
    {".DB", sdas_numbers}, {".BYTE", sdas_numbers}, {".FCB", sdas_numbers}};
inline constexpr std::string_view sdas_unit_directives[] = {".GLOBL", ".AREA", ".MODULE",
                                                            ".OPTSDCC"};

// Found out: GNU as's and sdas's data, and the words that open any assembler's unit.
inline constexpr DataDirective found_out_directives[] = {
    {"DB", db_numbers, false, false, masm_string},
    gas_byte,
    {".ASCII", c_numbers, false, false, gas_string, true},
    {".ASCIZ", c_numbers, false, false, gas_string_zero, true},
    {".STRING", c_numbers, false, false, gas_string_zero, true},
    {".DB", sdas_numbers}};
inline constexpr std::string_view found_out_unit_directives[] = {
    "PUBLIC",  ".DATA",    ".CODE",   ".MODEL",   ".386",     "GLOBAL",  "SECTION",  "BITS",
    "DEFAULT", ".GLOBL",   ".GLOBAL", ".SECTION", ".TEXT",    ".EXPORT", ".IMPORT",  ".IMPORTZP",
    ".RODATA", ".SEGMENT", ".AREA",   ".MODULE",  ".OPTSDCC", ".CODE16", ".ABICALLS"};

inline constexpr std::string_view c_declaration_words[] = {
    "signed",  "unsigned", "char",    "const", "static", "extern", "enum",  "int8_t",
    "uint8_t", "volatile", "typedef", "int",   "void",   "struct", "size_t"};

// MASM's names, which take in the other assemblers' names.
inline constexpr std::string_view name_punctuation = "_$?@.";

/// An assembler's listing whose data directives are data_directives, its unit opened by one of
/// unit_words and its comments by one of comments.
constexpr DialectForms assembler(std::span<const DataDirective> data_directives,
                                 std::span<const std::string_view> unit_words = unit_directives,
                                 std::string_view comments = ";#",
                                 std::string_view a_directive = "DB",
                                 std::string_view a_first_item = "a label or DB") noexcept {
  return {Grammar::assembler,
          data_directives,
          c_numbers,
          ByteSet(comments),
          ByteSet(letters, name_punctuation),
          ByteSet(letters, name_punctuation, digits),
          '\'',
          ByteSet("'\""),
          unit_words,
          {},
          a_directive,
          a_first_item};
}

}  // namespace dialect

inline constexpr DialectForms masm_forms = dialect::assembler(dialect::masm_directives);
inline constexpr DialectForms nasm_forms = dialect::assembler(dialect::directives);
inline constexpr DialectForms gas_forms = dialect::assembler(dialect::gas_directives);
/// SPIM's, whose errors name its own data directive: it has no DB.
inline constexpr DialectForms spim_forms = [] {
  DialectForms forms = dialect::assembler(dialect::spim_directives);
  forms.a_directive = ".byte";
  forms.a_first_item = "a label or .byte";
  return forms;
}();
/// An assembler's listing whose syntax the reader finds out: the forms any of them writes.
inline constexpr DialectForms found_out_assembler_forms =
    dialect::assembler(dialect::found_out_directives, dialect::found_out_unit_directives);
// ca65 and sdas take "#" for an immediate value, not a comment.
inline constexpr DialectForms ca65_forms = dialect::assembler(
    dialect::ca65_directives, dialect::ca65_unit_directives, ";", ".byte", "a label or .byte");
inline constexpr DialectForms sdas_forms = dialect::assembler(
    dialect::sdas_directives, dialect::sdas_unit_directives, ";", ".db", "a label or .db");

static_assert(!masm_forms.data_directives.empty() && !nasm_forms.data_directives.empty() &&
                  !gas_forms.data_directives.empty() && !spim_forms.data_directives.empty() &&
                  !found_out_assembler_forms.data_directives.empty() &&
                  !ca65_forms.data_directives.empty() && !sdas_forms.data_directives.empty(),
              "an assembler's listing defines its data by a directive");

inline constexpr DialectForms c_forms = {Grammar::c,
                                         {},
                                         dialect::c_numbers,
                                         ByteSet("#/"),
                                         ByteSet(dialect::letters, dialect::digits, "_"),
                                         ByteSet(dialect::letters, dialect::digits, "_"),
                                         '\'',
                                         ByteSet("'\""),
                                         {},
                                         dialect::c_declaration_words,
                                         {},
                                         "a value"};

}  // namespace offsetdb
