// The listing reader: what it accepts and where it stops, in each syntax and in whole programs,
// and round trips through the writer.
#include <algorithm>
#include <bit>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "encoding/offset_code.hpp"
#include "listing/listing_reader.hpp"
#include "listing/listing_writer.hpp"
#include "listing_pieces.hpp"
#include "session.hpp"
#include "test_files.hpp"

namespace offsetdb {
namespace {

using testing::random_bytes;

// Runs ListingReader over listings held as strings and checks the text it gives back, or the place
// and reason of its refusal. read_by drives the reader along one value path and gathers the
// outcome in a Reading; read_listing repeats that for the vector paths the machine has, holds them
// to the portable path and returns the portable result. The tables state codes, not text, and
// decoded turns them into the bytes to expect. The last two tests instead compare with the random
// text they encoded, or with a second reading of the same listing.
struct Reading {
  std::string bytes;
  bool ok = false;
  ReadError error{};
};

// Reads listing in pieces of the given size, as a stream would bring it, taking its runs of
// values by the path given.
Reading read_by(ValuePath path, std::string_view listing, std::size_t piece,
                std::optional<Syntax> syntax, std::string_view label) {
  ListingReader reader(syntax, label, path);
  Reading reading;
  // One read may put out more bytes than the piece it is given, which is what slack leaves room
  // for: in pieces of 1, nasm's \U7FFFFFFF comes out as six bytes at once. finish writes to the
  // same buffer.
  std::string out(piece + ListingReader::slack, '\0');
  auto* into = reinterpret_cast<unsigned char*>(out.data());
  for (std::size_t at = 0; at < listing.size() && !reader.failed(); at += piece) {
    const std::size_t got = reader.read(listing.substr(at, piece), into);
    reading.bytes.append(out.data(), got);
  }
  // finish can fail too, for what only the end of the text shows, such as the missing value after
  // "V DB 1,". So ok and error are taken after it, and it is left out once read has failed.
  if (!reader.failed()) {
    reading.bytes.append(out.data(), reader.finish(into));
  }
  reading.ok = !reader.failed();
  reading.error = reader.error();
  return reading;
}

// Bytes put out before a fault count as well as the fault itself. They are compared inside
// EXPECT_TRUE, so a mismatch does not print two strings of up to 70000 bytes.
void expect_same(const Reading& reading, const Reading& other, std::string_view what) {
  EXPECT_TRUE(reading.bytes == other.bytes) << what;
  EXPECT_EQ(reading.ok, other.ok) << what;
  EXPECT_EQ(reading.error.fault, other.error.fault) << what;
  EXPECT_EQ(reading.error.line, other.error.line) << what;
  EXPECT_EQ(reading.error.column, other.error.column) << what;
  EXPECT_EQ(reading.error.expected, other.error.expected) << what;
  EXPECT_EQ(reading.error.first_line, other.error.first_line) << what;
}

// Reads listing in pieces of the given size, as a stream would bring it: by every path for runs
// of values that this build and processor have, which must agree with the portable one.
Reading read_listing(std::string_view listing, std::size_t piece,
                     std::optional<Syntax> syntax = std::nullopt, std::string_view label = {}) {
  // The callers' expectations judge this path alone; the vector paths are tied to it by
  // expect_same. Its checks are not fatal, so a path that disagrees is reported by name and the
  // caller's own checks still run.
  Reading portable = read_by(ValuePath::portable, listing, piece, syntax, label);
  for (const ValuePath path : {ValuePath::avx2, ValuePath::sse2}) {
    if (ListingReader::has_value_path(path)) {
      expect_same(read_by(path, listing, piece, syntax, label), portable,
                  path == ValuePath::avx2 ? "AVX2 against portable" : "SSE2 against portable");
    }
  }
  return portable;
}

// The bytes of the codes given as values, each raised by its position.
std::string decoded(const std::vector<int>& values) {
  // The cast to unsigned char takes each sum modulo 256. 72, 100, 106, 105, 107 become 72, 101,
  // 108, 108, 111, which is "Hello"; in 1, 2, 3, -4 the last gives -4 + 3 = -1, the byte 255.
  std::string bytes;
  for (std::size_t i = 0; i < values.size(); ++i) {
    bytes += static_cast<char>(static_cast<unsigned char>(values[i] + static_cast<int>(i)));
  }
  return bytes;
}

// All these listings are shorter than 4096 bytes, so the largest piece hands one over whole, while
// pieces of 1 and 3 cut it inside words, numbers and escapes. In "V DB 1,\r\n2" the CR and LF
// arrive apart in pieces of 1 but together in pieces of 3.
TEST(listing_test, reader_accepts_what_offsetdb_writes_and_what_a_person_edits) {
  struct Case {
    std::string_view what;
    std::string listing;
    std::vector<int> values;
  };
  // GNU as's escapes have their own rules: \x4142 keeps its low byte, 42h or B; \1234 takes three
  // digits, octal 123 or S, and leaves the 4; \08 takes 8 as a digit and gives 0 * 8 + 8 = 8.
  // .asciz and .string add a zero after each string, so "y", "", "c" is y 0 0 c 0. A C array of
  // just 0 gives nothing where the writer's comment and V_len = 0 go with it, and one code where
  // V_len is 1.
  const Case cases[] = {
      {"the dialogue's listing", "VarName\tDB\t72,100,106,105,107", {72, 100, 106, 105, 107}},
      {"an empty listing", "VarName\tDB\t", {}},
      {"a line break after the last code", "V\tDB\t1,2\r", {1, 2}},
      {"lines going on after a comma", "V\tDB\t1,\r2,\n3,\r\n4", {1, 2, 3, 4}},
      {"CR LF cut between pieces", "V DB 1,\r\n2", {1, 2}},
      {"further DB lines", "V DB 1, 2\n  db 3\r\nDb -4\n", {1, 2, 3, -4}},
      {"no label", "DB 5,6", {5, 6}},
      {"blanks and tabs around items", " \t V \t DB \t 1 \t , \t 2 \t ", {1, 2}},
      {"comments", "; made by hand\nV DB 1, ; one\n 2 ; two\n; end", {1, 2}},
      {"blank lines between definitions", "V DB 1\n\n \r\nDB 2\n\n", {1, 2}},
      {"values from -128 to 255",
       "DB -128,255,0,-0,127,128,-1,007",
       {-128, 255, 0, 0, 127, 128, -1, 7}},
      {"no blank after DB", "DB-1,2", {-1, 2}},
      {"a label MASM takes", "$msg?.1@ DB 9", {9}},
      {"nasm's listing", "V db 1,2\ndb 3\n", {1, 2, 3}},
      {"nasm's empty listing", "V:\n", {}},
      {"a label with a colon", "V: db 1\n", {1}},
      {"GNU as's listing", "V:\n\t.byte 1,2\n\t.byte 3\n", {1, 2, 3}},
      {"GNU as's radix", ".byte 010,0x1F,0B11,-0x80,0,255", {8, 31, 3, -128, 0, 255}},
      {"GNU as's strings, as it reads their escapes",
       "V:\n"
       R"(.ascii "a\101\x41\x4142\q\n\t\\\"\08\1234", "b")"
       "\n.asciz \"z\"\n.STRING \"y\", \"\",\n \"c\" # x\n",
       {'a', 'A', 'A', 'B', 'q', '\n', '\t', '\\', '"', 8,
        'S', '4', 'b', 'z', 0,   'y',  0,    0,    'c', 0}},
      {"GNU as's characters, closed or not",
       "V:\n.byte 'H, 'i', 'a,'b\n.byte 'c\n.byte ' \n.byte '',1\n.byte 'a ,2 # c\n.byte 'z\n.byte "
       "'\\n', '\\\\, '\\q, '\\'",
       {'H', 'i', 'a', 'b', 'c', ' ', '\'', 1, 'a', 2, 'z', '\n', '\\', 'q', '\''}},
      {"# comments", "# made by hand\nV:\n .BYTE 1 # one\n", {1}},
      {"a C listing", "signed char V[] = {\n    72, 100,\n};\nenum { V_len = 2 };\n", {72, 100}},
      {"C's empty listing",
       "signed char V[] = {\n    0  /* no codes: a C array cannot be empty */\n};\n"
       "enum { V_len = 0 };\n",
       {}},
      {"a C listing of one code", "signed char V[] = {0};\nenum { V_len = 1 };", {0}},
      {"C as a person writes it",
       "#include <stddef.h>\n// the text\nstatic const unsigned char m[] = { 1, /* two */ 2,\r\n"
       "010, 0x10, -1 , }; const char *s = \"= {9}\";",
       {1, 2, 8, 16, -1}},
      {"C after a comment", "/* made by hand */ const signed char m[] = {+3};", {3}},
      {"values as the assemblers write them",
       "V DB 0x10, 1Fh, 01fH, 0FFh, -0x80, 'a', ' ', -10h\n.byte 'b', 0x1F",
       {16, 31, 31, 255, -128, 'a', ' ', -16, 'b', 31}},
      {"C's lines spliced by a backslash",
       "// not \\\nchar V[] = {9};\n#define X { \\\r\n 8 }\nconst char *s = \"a\\\n\";\n"
       "char W[] = {'\\\n\\\\', 1\\\n2, '\\\\', '\\n'};",
       {'\\', 12, '\\', '\n'}},
      {"C's character constants",
       R"(char V[] = {'A', '\n', '\'', '\0', 0x41};)",
       {'A', '\n', '\'', 0, 0x41}},
      {"a UTF-8 byte-order mark", "\xef\xbb\xbfV DB 1", {1}},
      {"a byte-order mark before C", "\xef\xbb\xbf/* */ signed char V[] = {1, 2};", {1, 2}},
  };
  for (const Case& c : cases) {
    for (const std::size_t piece : {1U, 3U, 4096U}) {
      SCOPED_TRACE(std::string(c.what) + ", pieces of " + std::to_string(piece));
      const Reading reading = read_listing(c.listing, piece);
      EXPECT_TRUE(reading.ok) << reading.error.line << ":" << reading.error.column << ": "
                              << reading.error.expected;
      EXPECT_EQ(reading.bytes, decoded(c.values));
    }
  }
}

TEST(listing_test, reader_stops_where_a_listing_stops_making_sense) {
  struct Case {
    std::string listing;
    std::uint64_t line;
    std::uint64_t column;
    std::string_view expected;
  };
  // Lines and columns count from 1. A value out of range is reported at its first character, sign
  // included: after twenty "1," the 256 starts at 5 + 40 + 1 = 46. A character that does not fit
  // is reported where it stands, as the F of "V DB 1F" at column 7, and the missing value of "V DB
  // 1," one past the end, at column 8. Listings with zero bytes state their length, since a
  // literal alone would end at the first of them.
  const Case cases[] = {
      {"V DX 1", 1, 3, "DB"},
      {"V\n", 1, 2, "DB"},
      {"V", 1, 2, "DB"},
      {"V DB 1\nW DB 2", 2, 1, "DB"},
      {"V W DB 1", 1, 3, "DB"},
      {"V DB 1 2", 1, 8, "a comma or the end of the line"},
      {"V DB 1,,2", 1, 8, "a value"},
      {"V DB ,1", 1, 6, "a value"},
      {"V DB 1,", 1, 8, "a value"},
      {std::string(256, 'L') + " DB 1", 1, 1, "a label of at most 255 characters"},
      {"V DB 1, ; more to come", 1, 23, "a value"},
      {"V DB 1,\n", 2, 1, "a value"},
      {"V DB 1,\n\n2", 2, 1, "a value"},
      {"V DB 1,\r\n; note\r\n2", 2, 1, "a value"},
      {"V DB 1,\nDB 2", 2, 1, "a value"},
      {"V DB 256", 1, 6, "a value from -128 to 255"},
      {"V DB 1,\r\n  -129", 2, 3, "a value from -128 to 255"},
      {"V DB 99999999999999999999", 1, 6, "a value from -128 to 255"},
      {"V DB -", 1, 7, "a digit"},
      {"V DB -x", 1, 7, "a digit"},
      // Deep in a run, where values are read eight bytes at a time.
      {"V DB " + repeat("1,", 20) + "256,1", 1, 46, "a value from -128 to 255"},
      {"V DB " + repeat("12,", 10) + "1-2,3", 1, 37, "a comma or the end of the line"},
      {"V DB " + repeat("7,", 12) + ",1", 1, 30, "a value"},
      {"V DB " + repeat("-9,", 12) + "-,1", 1, 43, "a digit"},
      {"V DB 1F", 1, 7, "a digit"},
      {"V DB 0x", 1, 8, "a digit"},
      {"V DB 100h", 1, 6, "a value from -128 to 255"},
      {"V DB 1Fhx", 1, 9, "a comma or the end of the line"},
      {"V DB 'ab", 1, 9, "a closing quote"},
      {"V DB '", 1, 7, "a closing quote"},
      {"V DB 'a", 1, 8, "a closing quote"},
      {"V DB 'a,1", 1, 10, "a closing quote"},
      {".ascii 1", 1, 8, "a string"},
      {".asciz \"a\", 'b'", 1, 13, "a string"},
      {".ascii \"a\\\"\n", 1, 12, "a closing quote"},
      {".ascii \"a\\", 1, 11, "a closing quote"},
      {".byte '", 1, 8, "a character"},
      {".byte '\\101", 1, 9,
       "a simple escape such as \\n (GNU as reads '\\0 as the character 0, and '\\101 or "
       "'\\x41 as a character followed by more digits)"},
      {std::string("\xff\xfeV\0 \0D\0B\0", 10), 1, 1,
       "UTF-8 or ANSI text, not UTF-16: save the listing as UTF-8 or ANSI"},
      {std::string("\xfe\xff\0V", 4), 1, 1,
       "UTF-8 or ANSI text, not UTF-16: save the listing as UTF-8 or ANSI"},
      {"\xef\xbbV DB 1", 1, 1, "a label or DB"},
      {"\xef\xbb", 1, 1, "a label or DB"},
      {"signed char V[] = {1, 2};\n/* never ends", 2, 14, "the end of the comment, \"*/\""},
      {"signed char V[] = {1, 2};\nconst char *s = \"never ends", 2, 28, "a closing quote"},
      {"signed char V[] = {'ab'};", 1, 22, "a closing quote"},
      {"signed char V[] = {'\\q'};", 1, 22, R"(an escape such as \n, \101 or \x41)"},
      {"signed char V[] = {1, \\2};", 1, 23, "a value"},
      {"signed char V[] = {1, \\", 1, 23, "a value"},
      {"global V\nV db 1\nW db 2\n", 3, 1,
       "no second data definition (-n NAME takes one of several)"},
      {"global V\nV:\nW db 2\n", 3, 1, "no second data definition (-n NAME takes one of several)"},
      {std::string("V DB 1\0", 7), 1, 7, "a comma or the end of the line"},
      {"1,2", 1, 1, "a label or DB"},
      {"DB 1\n2", 2, 1, "DB"},
      {"V:\n.byte 0x", 2, 9, "a digit"},
      {"V:\n.byte 09", 2, 8, "a comma or the end of the line"},
      {".byte 0x100", 1, 7, "a value from -128 to 255"},
      {"V\n.byte 1", 1, 2, "DB"},
      {"signed char V[] = { 1, x };", 1, 24, "a value"},
      {"signed char V[] = { 1 2 };", 1, 23, "a comma or '}'"},
      {"signed char V[] = {\n  1,", 2, 5, "a comma or '}'"},
      {"signed char V[] = { 1, 256 };", 1, 24, "a value from -128 to 255"},
      {"signed char V[] = { - };", 1, 23, "a digit"},
      {"signed char V;", 1, 15, "an initializer, \"= {\""},
  };
  for (const Case& c : cases) {
    // The position must not depend on how the text arrives. In pieces of 1, the 6 that makes 256
    // too large comes two reads after the 2 that the error has to point at.
    for (const std::size_t piece : {1U, 4096U}) {
      SCOPED_TRACE(::testing::PrintToString(c.listing) + ", pieces of " + std::to_string(piece));
      const Reading reading = read_listing(c.listing, piece);
      EXPECT_FALSE(reading.ok);
      EXPECT_EQ(reading.error.line, c.line);
      EXPECT_EQ(reading.error.column, c.column);
      EXPECT_EQ(reading.error.expected, c.expected);
    }
  }
}

// One record for either result: an empty expected means the listing must be read to its end, and
// then line and column are not checked, so such cases give 0, 0. With expected set, values stays
// empty and the bytes read before the fault are not compared.
struct Outcome {
  std::vector<int> values;  // with an empty expected, what it reads
  std::uint64_t line = 0;
  std::uint64_t column = 0;
  std::string_view expected;  // where it stops making sense, if it does
};

void expect_outcome(const Reading& reading, const Outcome& outcome) {
  EXPECT_EQ(reading.ok, outcome.expected.empty());
  if (outcome.expected.empty()) {
    EXPECT_EQ(reading.bytes, decoded(outcome.values));
  } else {
    EXPECT_EQ(reading.error.line, outcome.line);
    EXPECT_EQ(reading.error.column, outcome.column);
    EXPECT_EQ(reading.error.expected, outcome.expected);
  }
}

// Named, a syntax is read in its own forms: MASM takes no 0x, and C's words are no label.
TEST(listing_test, reader_takes_the_forms_of_the_syntax_named) {
  // With the syntax named, nothing is found out from the text. 'It''s' is the four characters It's
  // in MASM, but in nasm the string ends at its second quote and the third, at column 10, is
  // refused.
  struct Case {
    Syntax syntax;
    std::string listing;
    Outcome outcome;
  };
  const Case cases[] = {
      {Syntax::masm,
       "V DB 0x10",
       {{}, 1, 6, "hexadecimal as MASM writes it, 48h rather than 0x48"}},
      {Syntax::masm,
       "V DB 1,\r\n -0X48",
       {{}, 2, 2, "hexadecimal as MASM writes it, 48h rather than 0x48"}},
      {Syntax::masm, "V DB 10x", {{}, 1, 8, "a comma or the end of the line"}},
      {Syntax::masm, "V DB 10h, 'a'\n.byte 010", {{16, 'a', 8}, 0, 0, {}}},
      {Syntax::nasm, "V DB 0x10", {{16}, 0, 0, {}}},
      // Strings are bytes among the values; only MASM reads a quote written twice as one.
      {Syntax::masm,
       R"(V DB 'It''s', "a""b", 0)",
       {{'I', 't', '\'', 's', 'a', '"', 'b', 0}, 0, 0, {}}},
      {Syntax::masm, "V DB 'Hi", {{}, 1, 9, "a closing quote"}},
      {Syntax::nasm, R"(V: db 'Hi', 0, "Hi")", {{'H', 'i', 0, 'H', 'i'}, 0, 0, {}}},
      {Syntax::nasm, "V db 'It''s'", {{}, 1, 10, "a comma or the end of the line"}},
      {Syntax::gas, "V DB 0x10, 1Fh\n.byte 0b11", {{16, 31, 3}, 0, 0, {}}},
      {Syntax::nasm, "signed char V[] = {1};", {{}, 1, 8, "db"}},
      {Syntax::gas, "/* c */", {{}, 1, 1, "a label or .byte"}},
      {Syntax::c, "V DB 1", {{}, 1, 1, "a C declaration"}},
      {Syntax::c, "  V\\\r\nW DB 1", {{}, 1, 3, "a C declaration"}},
      {Syntax::c, "char V[] = {0x10, 0b11, 010, 1Fh};", {{}, 1, 31, "a comma or '}'"}},
      // SPIM's: .byte and its strings, without DB or MASM's 1Fh.
      {Syntax::spim, "V:\n\t.byte 0x10, 1\n\t.asciiz \"Hi\"", {{16, 1, 'H', 'i', 0}, 0, 0, {}}},
      {Syntax::spim, "V DB 1", {{}, 1, 3, ".byte"}},
      {Syntax::spim, "V: .byte 1Fh", {{}, 1, 11, "a comma or the end of the line"}},
      {Syntax::spim, "/* c */", {{}, 1, 1, "a label or .byte"}},
      // ca65's values are decimal, a leading zero too; sdas's take a radix after a leading 0.
      {Syntax::ca65, "V:\n\t.byte 010, 255\n\t.byt 'a'", {{10, 255, 'a'}, 0, 0, {}}},
      {Syntax::ca65, "V: .byte 0x10", {{}, 1, 11, "a comma or the end of the line"}},
      {Syntax::ca65, "V db 1", {{}, 1, 3, ".byte"}},
      {Syntax::ca65, "# 1", {{}, 1, 1, "a label or .byte"}},
      {Syntax::sdas,
       "V:\n\t.db 0x10, 0b11, 010, 0o17, -1\n\t.byte 1",
       {{16, 3, 10, 15, -1, 1}, 0, 0, {}}},
      {Syntax::sdas, "V: .db 1Fh", {{}, 1, 9, "a comma or the end of the line"}},
      // The forms of each syntax's own sources, read a byte at a time too: an escape's UTF-8
      // comes out whole after the pieces its digits came in.
      {Syntax::nasm,
       R"(db `\U7FFFFFFF\u00e9\x41`)",
       {{0xFD, 0xBF, 0xBF, 0xBF, 0xBF, 0xBF, 0xC3, 0xA9, 'A'}, 0, 0, {}}},
      {Syntax::ca65, "V:\n\t.byte $48, %101, -$10, $", {{}, 2, 26, "a digit"}},
      {Syntax::ca65, "V:\n\t.byte $48, %101, -$10", {{0x48, 5, -16}, 0, 0, {}}},
      {Syntax::sdas, "\t.area _CODE\n_m::\n\t.db #0x48, #-1, #'a'", {{0x48, -1, 'a'}, 0, 0, {}}},
      {Syntax::sdas, "V:\n\t.db #", {{}, 2, 7, "a value"}},
      {Syntax::c, R"(char V[] = {'\x41', '\101', '\0', '\e'};)", {{'A', 'A', 0, 0x1B}, 0, 0, {}}},
      {Syntax::c, R"(char V[] = {'\x100'};)", {{}, 1, 13, R"(a code of at most \377 or \xff)"}},
      {Syntax::masm, "\xef\xbb", {{}, 1, 1, "a label or DB"}},
      {Syntax::c, "\xef\xbb", {{}, 1, 1, "a value"}},
  };
  for (const Case& c : cases) {
    for (const std::size_t piece : {1U, 4096U}) {
      SCOPED_TRACE(::testing::PrintToString(c.listing) + ", pieces of " + std::to_string(piece));
      expect_outcome(read_listing(c.listing, piece, c.syntax), c.outcome);
    }
  }
}

// Unnamed, a text is C when a comment only C opens, or a word that opens a C declaration, comes
// before any other word; comments of both and blank lines may come first.
TEST(listing_test, reader_finds_out_c_from_the_text_s_first_word) {
  struct Case {
    std::string listing;
    std::string_view label;
    Outcome outcome;
  };
  // Only whole words count: signedness and char$ begin with a C word but are labels, while char
  // alone is C even if a line end or the end of the text is what completes it. A definition read
  // first settles the matter, so char after "V DB 1" is refused as a line that lacks DB. A label
  // is given just in the cases that are whole programs.
  const Case cases[] = {
      {"; note\n# more\n\n  signed char V[] = {1, 2};", {}, {{1, 2}, 0, 0, {}}},
      {"\r\n  // c\nchar V[] = {'A'};", {}, {{'A'}, 0, 0, {}}},
      {"V DB 1\nchar", {}, {{}, 2, 1, "DB"}},
      {"V:\n/* c */", {}, {{}, 2, 1, "DB"}},
      {"signedness DB 1", {}, {{1}, 0, 0, {}}},
      {"unsigned_values_of_the_text DB 1", {}, {{1}, 0, 0, {}}},
      {"char$ DB 1", {}, {{1}, 0, 0, {}}},
      {"char\n", {}, {{}, 2, 1, "an initializer, \"= {\""}},
      {"char", {}, {{}, 1, 5, "an initializer, \"= {\""}},  // the end ends the word
      // In a whole program, lines that start with no name come first, and what goes on from them.
      {"1,2\nchar Msg[] = {1};", "Msg", {{1}, 0, 0, {}}},
      {"1,\n\nchar Msg[] = {1};", "Msg", {{1}, 0, 0, {}}},
  };
  for (const Case& c : cases) {
    for (const std::size_t piece : {1U, 4096U}) {
      SCOPED_TRACE(::testing::PrintToString(c.listing) + ", pieces of " + std::to_string(piece));
      expect_outcome(read_listing(c.listing, piece, std::nullopt, c.label), c.outcome);
    }
  }
  for (const std::string_view program : {"1,\nchar Msg[] = {1};", "1,\nMsg db 1"}) {
    SCOPED_TRACE(::testing::PrintToString(program));
    const Reading reading = read_listing(program, 4096, std::nullopt, "Msg");
    EXPECT_FALSE(reading.ok);
    EXPECT_EQ(reading.error.fault, ReadFault::not_found);  // its second line goes on the first
  }
}

// A listing pasted into a whole program, found by its label among code, directives, comments
// and other data, in every syntax.
TEST(listing_test, reader_takes_the_listing_under_a_label_out_of_a_whole_program) {
  struct Case {
    std::string_view what;
    std::string program;
    std::vector<int> values;
  };
  // Msg inside a comment or a string is passed over. Under the label, the listing goes on through
  // unlabelled definitions and lines continued by a comma, and ends at the next label or other
  // statement: in the MASM case 72, 100, then 106 after a lone CR, then 1Fh as 31, up to count
  // DWORD. A label with no bytes before the next label gives an empty text, not the data of Other.
  const Case cases[] = {
      {"MASM",
       "; greets\n.data\nbanner DB 'Hi', 13, 10, 0\nMsg\tDB\t72,100,\r106\n DB 1Fh\n"
       "count DWORD 3\n.code\nmain PROC\n  mov eax, 1 ; Msg DB 9\n  ret\nmain ENDP\nEND\n",
       {72, 100, 106, 31}},
      {"nasm",
       "        global  _start\n        section .data\nother:  db 1,2,3\nMsg:\n  db 0x48, 'e'\n"
       "  db 0\nafter db \"x;y\", 5\n        section .text\n_start: mov eax, 60\n        syscall\n",
       {0x48, 'e', 0}},
      {"GNU as",
       "\t.data\n\t.globl Msg\nfirst:\n\t.byte 9, 9, \\\n\t.byte 8\nMsg:\n\t.byte 010, 0x20,\n"
       "\t\t1\n\t.text\n\t.globl main\nmain:\n\tret # .byte 5\n",
       {8, 32, 1}},
      {"C",
       "#include <stdio.h>\nstatic const int table[2][2] = {{1, 2}, {3, 4}};\n"
       "/* Msg[] = {9} */ const char *s = \"Msg[] = {9}\";\n"
       "signed char Msg[] = {'H', 100, 0x6A};\nenum { Msg_len = 3 };\n"
       "int main(void) { return Msg[0] == 'H' ? 0 : 1; }\n",
       {'H', 100, 0x6A}},
      {"GNU as's string", "x: .ascii \"no\"\nMsg:\n\t.asciz \"Hi\"\n\t.text\n", {'H', 'i', 0}},
      // cc65's and sdcc's C names begin with "_"; sdcc's initialised data lies under
      // __xinit__NAME, and _NAME beside it is only room in RAM.
      {"ca65, as cc65 names it",
       "\t.export _Msg\n\t.importzp ptr1\n\t.data\n_Msg:\n\t.byte 72, 255\n\t.code\n"
       "_f:\tlda #0 ; _Msg: .byte 9\n\trts\n",
       {72, 255}},
      {"sdas, as sdcc lays it out",
       "\t.globl _Msg\n\t.area _INITIALIZER\n__xinit__Msg:\n\t.db 72, -1\n"
       "\t.area _INITIALIZED\n_Msg:\n\t.ds 2\n\t.area _CODE\n1$:\tld c, #0\n\tret\n",
       {72, -1}},
      {"sdas, an empty array",
       "\t.area _INITIALIZER\n__xinit__Msg:\n\t.area _INITIALIZED\n_Msg:\n"
       "\t.ds 0\n",
       {}},
      {"MASM, as 32-bit Windows C names it", "_Msg DB 1, 2\n_Msg_len DWORD 2\nEND\n", {1, 2}},
      {"an empty listing, a label alone", "Msg:\nnext: ret\n", {}},
      {"an empty listing, a label alone before another's data", "Msg:\nOther db 1,2\n", {}},
      {"an empty listing before a label alone", "Msg:\n\nOther:\n .byte 1\n", {}},
  };
  for (const Case& c : cases) {
    // In pieces of 1 the label comes a letter at a time, and a match is certain only once the name
    // has ended: Msg_len begins with Msg too.
    for (const std::size_t piece : {1U, 7U, 4096U}) {
      SCOPED_TRACE(std::string(c.what) + ", pieces of " + std::to_string(piece));
      const Reading reading = read_listing(c.program, piece, std::nullopt, "Msg");
      EXPECT_TRUE(reading.ok) << reading.error.line << ":" << reading.error.column << ": "
                              << reading.error.expected;
      EXPECT_EQ(reading.bytes, decoded(c.values));
    }
  }

  struct Fault {
    std::string program;
    ReadFault fault;
    std::uint64_t line;
    std::uint64_t first_line;
  };
  const Fault faults[] = {
      {"Other db 1\nmain: ret\n", ReadFault::not_found, 0, 0},
      {"Msg dd 1\n", ReadFault::not_found, 0, 0},
      {"signed char Other[] = {1};\n", ReadFault::not_found, 0, 0},
      {"Msg db 1\nx: ret\nMsg db 2\n", ReadFault::defined_again, 3, 1},
      {"Msg:\nMsg db 2\n", ReadFault::defined_again, 2, 1},
      {"Msg:\n .byte 1\n .text\nMsg:\n .byte 2\n", ReadFault::defined_again, 4, 1},
      {"char Msg[] = {1};\nchar Msg[] = {2};\n", ReadFault::defined_again, 2, 1},
      {"_Msg db 1\nMsg db 2\n_Msg db 3\n", ReadFault::defined_again, 3, 1},
      {"__Msg db 1\nMsg_ db 2\n", ReadFault::not_found, 0, 0},
  };
  for (const Fault& f : faults) {
    SCOPED_TRACE(::testing::PrintToString(f.program));
    const Reading reading = read_listing(f.program, 4096, std::nullopt, "Msg");
    EXPECT_FALSE(reading.ok);
    EXPECT_EQ(reading.error.fault, f.fault);
    // For not_found the zeros in the table are placeholders that nothing compares.
    if (f.fault == ReadFault::defined_again) {
      EXPECT_EQ(reading.error.line, f.line);
      EXPECT_EQ(reading.error.first_line, f.first_line);
    }
  }
}

// Written and read back in pieces that cut values, commas and line breaks anywhere, in every
// syntax, found out or named.
TEST(listing_test, random_bytes_come_back_from_their_listing) {
  const ListingStyle styles[] = {
      {},
      {"x", 1},
      {"y", 7, Syntax::nasm},
      {"z", 1, Syntax::gas},
      {"Name", 100, Syntax::gas},
      {"c", 3, Syntax::c},
      {"unit", 16, Syntax::c, true},
  };
  // 0 gives the empty listing, which the syntaxes write in different ways. 256 and 257 lie on
  // either side of the point where positions repeat modulo 256. 70000 bytes need several pieces
  // both ways: 17 puts of 4096 and one of 368, then at least 140000 characters, a digit and a
  // separator for each code, in reads of 16384 at most.
  for (const std::size_t length : {0U, 1U, 100U, 101U, 256U, 257U, 70000U}) {
    const std::string text = random_bytes(length, static_cast<unsigned>(length));
    std::string codes = text;
    // Only the copy is encoded; text stays as what the reader must give back by adding the
    // positions again. A byte 0 at position 1 becomes 255, and 255 + 1 is 0 modulo 256.
    encode_in_place({reinterpret_cast<unsigned char*>(codes.data()), codes.size()}, 0);
    for (const ListingStyle& style : styles) {
      const std::string listing = stream_listing(codes, style, 4096);
      for (const std::size_t piece : {1U, 5U, 9U, 16384U}) {
        // Without a name the reader has to find the syntax out; with the style's own it takes that
        // syntax's forms alone. What the writer makes must pass both ways.
        for (const std::optional<Syntax> named :
             {std::optional<Syntax>(), std::optional(style.syntax)}) {
          SCOPED_TRACE(std::to_string(length) + " bytes, style " + std::string(style.label) +
                       ", pieces of " + std::to_string(piece) + (named ? ", syntax named" : ""));
          const Reading reading = read_listing(listing, piece, named);
          EXPECT_TRUE(reading.ok) << reading.error.line << ":" << reading.error.column << " "
                                  << reading.error.expected;
          EXPECT_TRUE(reading.bytes == text);
        }
      }
    }
  }
}

// Runs of values are taken sixteen bytes at a time: wherever in a run a value of another form
// or a fault comes, reading the listing whole gives what reading it a byte at a time, which
// takes no run, gives.
TEST(listing_test, runs_of_values_read_as_byte_by_byte_whatever_comes_in_them) {
  const std::pair<std::string, std::string> syntaxes[] = {
      {"V DB ", "\r"}, {"V db ", "\n"}, {"V:\n\t.byte ", "\n"}, {"signed char V[] = {", "};\n"}};
  // Not all of these are faults: 255, -128, 00 and -0 are plain values, and ;c hides the rest of
  // its line where ; opens a comment. The test gives no verdict on them, only that both readings
  // reach the same one.
  const char* breaks[] = {"256",  "-129", "1234", "-1000", "x",     "--1",  "1-",  ",",    "- 1",
                          "0x1F", "1Fh",  "'A'",  "010",   "00",    "-0",   "255", "-128", "7 ",
                          " 7",   "\t",   ";c",   "/*c*/", "\r\n2", "9999", "+1",  "1.5",  "@"};
  const std::string values[] = {"1", "-2", "33", "-44", "255", "-128", "0", "100"};
  for (const auto& [head, tail] : syntaxes) {
    for (const char* fault : breaks) {
      // Eight successive values with their commas take 27 characters, no multiple of 16, so the
      // break falls at changing places within a block. Even at the last position, 39, eight values
      // and the closing 9 follow it.
      for (std::size_t at = 0; at < 40; ++at) {
        std::string listing = head;
        for (std::size_t i = 0; i < 48; ++i) {
          // 7 and 8 share no factor, so eight successive i name each entry of values once, and at
          // shifts where the cycle starts: with at = 3 the run opens -44, 33, -2, then the break.
          listing += (i == at ? std::string(fault) : values[(i * 7 + at) % 8]) + ",";
        }
        listing += "9" + tail;
        SCOPED_TRACE(listing);
        // 27 breaks at 40 places under 4 heads make 4320 listings. read_listing has held the
        // vector paths to the portable one at each piece size, so comparing its two portable
        // results ties all the readings together.
        expect_same(read_listing(listing, listing.size()), read_listing(listing, 1),
                    "whole against a byte at a time");
      }
    }
  }
}

}  // namespace
}  // namespace offsetdb
