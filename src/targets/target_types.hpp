// The shapes of the targets' rows: what a syntax and a processor are to the program.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace offsetdb {

// The syntaxes and the processors, each once: the enumerations and their exhaustive switch are
// made from these lists, and targets.hpp checks that each has its row, in this order.
#define OFFSETDB_SYNTAXES(X) X(masm) X(nasm) X(gas) X(c) X(spim) X(ca65) X(sdas)
#define OFFSETDB_CPUS(X) \
  X(x86_64) X(i386) X(aarch64) X(arm) X(riscv64) X(i8086) X(mips) X(mos6502) X(z80) X(avr) X(m68k)

#define OFFSETDB_ENUMERATOR(name) name,
#define OFFSETDB_SYNTAX_CASE(name) case Syntax::name:
#define OFFSETDB_CPU_CASE(name) case Cpu::name:

/// Whose tools read a listing: MASM's (llvm-ml, yasm), nasm's (nasm, yasm, fasm), GNU as's, a C
/// or C++ compiler's, the SPIM simulator's, cc65's ca65 or sdcc's sdas (sdasz80).
enum class Syntax : std::uint8_t { OFFSETDB_SYNTAXES(OFFSETDB_ENUMERATOR) };

/// The processor whose routine a decoder unit holds, and whose tools build it.
enum class Cpu : std::uint8_t { OFFSETDB_CPUS(OFFSETDB_ENUMERATOR) };

/// Every enumerator, by a switch without a default that the list makes: the rows are checked
/// against these.
constexpr bool is_enumerator(Syntax syntax) noexcept {
  switch (syntax) {
    OFFSETDB_SYNTAXES(OFFSETDB_SYNTAX_CASE)
    return true;
  }
  return false;
}

/// Every enumerator of Cpu, as for Syntax.
constexpr bool is_enumerator(Cpu cpu) noexcept {
  switch (cpu) {
    OFFSETDB_CPUS(OFFSETDB_CPU_CASE)
    return true;
  }
  return false;
}

#undef OFFSETDB_ENUMERATOR
#undef OFFSETDB_SYNTAX_CASE
#undef OFFSETDB_CPU_CASE

/// The words and forms the listing reader accepts in one syntax.
struct DialectForms;

/// A text in pieces, the pieces not given null; "{L}" in them stands for the label and "{N}"
/// for the number of codes.
using Pieces = std::array<const char*, 5>;

/// How a syntax lays out the data: the text around the codes, with "{L}" for the label.
struct Layout {
  std::string_view head{};        ///< Before the first code.
  std::string_view empty{};       ///< The data when there is no code.
  std::string_view separator{};   ///< Before a code that follows another on its line.
  std::string_view line_break{};  ///< Between a full line and the next code.
  std::string_view tail{};        ///< After the last code.
  std::string_view full_tail{};   ///< After a last code that fills its line.
  bool head_is_empty = false;     ///< The head alone is the data of no code, written at once.
  bool unsigned_codes = false;    ///< Codes from 0 to 255, for tools that refuse a negative byte.
};

/// The table of names a syntax's tools were found to refuse (reserved_names.inc), if any.
enum class ReservedTable : std::uint8_t { none, masm, nasm, gas, c, spim, ca65 };

/// What a syntax's tools take a reserved name for. The numbers are those that
/// tools/derive_reserved_names.sh writes into the tables' marks.
enum class ReservedKind : std::uint8_t {
  register_name = 0,
  instruction = 1,
  directive = 2,
  keyword = 3,
  compiler_name = 4,  ///< "__" first, or "_" and a capital: C's own names.
  macro = 5,
  declared_name = 6,      ///< Declared by a standard header.
  predefined_by_cpp = 7,  ///< Predefined by the C preprocessor that a .S file goes through.
  start_up_label = 8,     ///< A label of the simulator's own start-up code.
};

/// Why a name cannot be a label: what it is taken for, and by which of the syntax's tools, a bit
/// each in the order of the row's tools; no bit when it is the syntax's own rule.
struct Reservation {
  ReservedKind kind{};
  std::uint8_t tools = 0;
};

/// How a syntax's tools refuse names.
struct ReservedRule {
  ReservedTable table = ReservedTable::none;  ///< The names its tools were found to refuse.
  bool any_case = false;                      ///< The table's names are refused in any case.
  bool as_written = false;                    ///< And as they are written.
  bool processor_names = false;  ///< The processor's registers and its assemblers' words too.
  std::span<const std::string_view> keywords{};  ///< Refused as they are written.
  bool implementation_names = false;  ///< "__" first, or "_" and a capital: C's own names.
  bool preprocessor_names = false;    ///< The C preprocessor's predefined macros for the processor.
  bool per_processor = false;  ///< Each of the table's names only for the processors it marks.
};

/// A syntax: what -s names it, how its listing looks, which names it refuses and what its
/// reader accepts.
struct SyntaxRow {
  Syntax syntax{};
  std::string_view name{};              ///< As -s takes it.
  const DialectForms* forms = nullptr;  ///< What the reader accepts.
  std::string_view title{};             ///< As a message calls its tools' kind of unit: "MASM".
  Layout layout{};
  Pieces plain_after{};  ///< After the data of a listing without a routine.
  ReservedRule reserved{};
  /// Whose refusals the table marks, separated by commas, in bit order: one text, so that a row
  /// holds one pointer for them, which the loader relocates.
  std::string_view tools{};
  /// The longest name its tools were found to take, and the bit of the tool that takes no
  /// longer, or none where that is the syntax's own limit; 0 where none refused a name of
  /// thousands of characters.
  unsigned name_limit = 0;
  std::int8_t limit_tool = -1;
  /// What makes its data read-only, before the head: C's "const". The assemblers' units name a
  /// section instead.
  std::string_view const_prefix{};
  /// Why no processor has a unit with read-only codes in it, where none has.
  std::string_view const_lacking{};
};

/// The tool of bit in a syntax's tools, separated by commas; empty past the last. Without substr,
/// whose bounds check would bring in the C++ library.
constexpr std::string_view tool_in(std::string_view tools, std::size_t bit) noexcept {
  std::string_view list = tools;
  for (; bit > 0 && !list.empty(); --bit) {
    list.remove_prefix(std::min(list.find(','), list.size() - 1) + 1);
  }
  return {list.data(), std::min(list.find(','), list.size())};
}

/// The tool of bit in the syntax's tools; empty past the last.
constexpr std::string_view tool_of(const SyntaxRow& row, std::size_t bit) noexcept {
  return tool_in(row.tools, bit);
}

/// The most tools a syntax's table marks, a bit each: the assemblers' four, C's five.
inline constexpr std::size_t max_tools = 5;

/// What a listing holds around its codes: their number alone, the routine that decodes them in
/// place, or, the codes in read-only memory, the routine that decodes them into the caller's
/// buffer.
enum class UnitKind : std::uint8_t { plain, in_place, to_buffer };
inline constexpr std::size_t unit_kind_count = 3;

/// A decoder unit of one syntax: the text before the data and after it, and what the names it
/// gives the data and routine begin with (the decoration the platform's C gives them).
struct Unit {
  Syntax syntax{};
  Pieces before{};
  Pieces after{};
  std::string_view decoration{};
  /// What the decoration begins, for a message: the names, or only the data's label.
  std::string_view decorated = "names begin";
};

/// A processor's register names as its assemblers know them, aliases included.
struct RegisterNames {
  std::string_view fixed{};         ///< Names, blank-separated.
  std::string_view numbered{};      ///< Families and their highest number, no leading zero: "x30".
  std::string_view any_numbered{};  ///< Families followed by any one or two digits.
  std::string_view sized{};         ///< Of those, the one also followed by a size letter.
  std::string_view size_letters{};
};

/// A processor: its names, the names its tools refuse as labels, how wide its size_t is and the
/// decoder units it has, one a syntax at most, in the order of the syntaxes.
struct CpuRow {
  Cpu cpu{};
  std::string_view name{};     ///< GNU's name, as --cpu takes it.
  std::string_view title{};    ///< As a message calls its family: "x86", "the AVR".
  std::string_view aliases{};  ///< The other names --cpu takes, Debian's, blank-separated.
  RegisterNames registers{};
  std::string_view words{};  ///< The other words its assemblers reserve, blank-separated.
  unsigned size_bits = 64;   ///< The width of size_t, and of NAME_len: 16, 32 or 64.
  std::span<const Unit> units{};
  /// Its units whose codes lie in read-only memory, with the routine NAME_decode_to, which
  /// decodes them into a buffer of the caller's; one a syntax at most, in the order of the
  /// syntaxes.
  std::span<const Unit> const_units{};
  /// The syntaxes its tools read that it has no unit in: the plain listing only.
  std::span<const Syntax> listings{};
  std::string_view lacking{};  ///< Why its tools lack the syntaxes it has no unit in, if not plain.
  /// The bits of the C syntax's tools that are its own: gcc and g++, or its own compiler.
  std::uint8_t c_tools = 0b0011;
  /// The longest C name its compiler was found to keep whole, and, where shorter, that of an
  /// array it initialises; 0 where none was found.
  unsigned c_name_limit = 0;
  unsigned c_data_limit = 0;
  /// Its assemblers' units follow its C's convention, so that C calls them by their names.
  bool units_called_from_c = true;
  /// Its GNU as ends a statement at ';', as on x86, ARM and MIPS; the AVR's starts a comment.
  bool semicolon_separates = true;
  /// Another character its GNU as opens a comment with anywhere on a line: m68k's '|'.
  char gas_comment = 0;
};

/// The processor's units of both kinds, the in-place ones first: what reads a unit back reads
/// either.
constexpr std::array<std::span<const Unit>, 2> units_of_both_kinds(const CpuRow& cpu) noexcept {
  return {cpu.units, cpu.const_units};
}

}  // namespace offsetdb
