// The targets: one row for each syntax a listing is written in and one for each processor a
// decoder unit is written for. Everything that lists them, looks them up or varies with them
// is made from these rows; a new processor is one row and its units' texts in units.hpp.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

#include "targets/c_keywords.hpp"
#include "targets/dialect_forms.hpp"
#include "targets/layouts.hpp"
#include "targets/target_types.hpp"
#include "targets/units.hpp"
#include "targets/units_const.hpp"
#include "targets/units_const_hosted.hpp"
#include "targets/units_const_small.hpp"
#include "targets/units_m68k.hpp"

namespace offsetdb {

/// The syntaxes, in the order of Syntax, which is the order --help and --list-targets give.
inline constexpr SyntaxRow syntax_rows[] = {
    {.syntax = Syntax::masm,
     .name = "masm",
     .forms = &masm_forms,
     .title = "MASM",
     // The head is the whole listing of an empty text too: MASM takes an empty DB.
     .layout = {.head = "{L}\tDB\t",
                .empty = "{L}\tDB\t",
                .separator = ",",
                .line_break = ",\r",
                .tail = "",
                .full_tail = "\r",
                .head_is_empty = true},
     // Its words in any case, the macros of nasm's that yasm keeps as they are written.
     .reserved = {.table = ReservedTable::masm,
                  .any_case = true,
                  .as_written = true,
                  .processor_names = true},
     .tools = "llvm-ml,yasm",
     // Microsoft's own limit, which its users' ml keeps to; llvm-ml and yasm take longer names.
     .name_limit = 247},
    {.syntax = Syntax::nasm,
     .name = "nasm",
     .forms = &nasm_forms,
     .title = "nasm",
     .layout = {.head = "{L} db ",
                .empty = "{L}:\n",
                .separator = ",",
                .line_break = "\ndb ",
                .tail = "\n",
                .full_tail = "\n"},
     // nasm's words in any case, its macros as they are written.
     .reserved = {.table = ReservedTable::nasm,
                  .any_case = true,
                  .as_written = true,
                  .processor_names = true},
     .tools = "nasm,yasm,fasm",
     .name_limit = 255,
     .limit_tool = 2},
    {.syntax = Syntax::gas,
     .name = "gas",
     .forms = &gas_forms,
     .title = "GNU as",
     .layout = byte_lines,
     // A unit kept as .S goes through the C preprocessor first, as gcc -c assembles it.
     .reserved = {.table = ReservedTable::gas,
                  .any_case = true,
                  .processor_names = true,
                  .preprocessor_names = true},
     .tools = "GNU as"},
    {.syntax = Syntax::c,
     .name = "c",
     .forms = &c_forms,
     .title = "C",
     .layout = {.head = "signed char {L}[] = {\n    ",
                .empty =
                    "signed char {L}[] = {\n    0  /* no codes: a C array cannot be empty */\n};\n",
                .separator = ", ",
                .line_break = ",\n    ",
                .tail = ",\n};\n",
                .full_tail = ",\n};\n"},
     .plain_after = {"enum { {L}_len = {N} };\n"},
     .reserved = {.table = ReservedTable::c,
                  .as_written = true,
                  .keywords = c_keywords,
                  .implementation_names = true,
                  .per_processor = true},
     .tools = "gcc,g++,cc65,sdcc,bcc",
     .const_prefix = "const "},
    // SPIM reads GNU as' data as it is. Its names are case-sensitive, and a register, written
    // with '$', is no label's name.
    {.syntax = Syntax::spim,
     .name = "spim",
     .forms = &spim_forms,
     .title = "SPIM",
     .layout = byte_lines,
     .reserved = {.table = ReservedTable::spim, .as_written = true},
     .tools = "spim",
     .const_lacking = "SPIM has no read-only segment"},
    {.syntax = Syntax::ca65,
     .name = "ca65",
     .forms = &ca65_forms,
     .title = "ca65",
     .layout = unsigned_byte_lines,
     .reserved = {.table = ReservedTable::ca65, .any_case = true, .processor_names = true},
     .tools = "ca65"},
    {.syntax = Syntax::sdas,
     .name = "sdas",
     .forms = &sdas_forms,
     .title = "sdas",
     .layout = db_lines,
     .reserved = {.processor_names = true},
     .tools = "sdasz80",
     // sdasz80 and sdldz80 keep 255 characters of a name: two that differ after them are one.
     .name_limit = 255,
     .limit_tool = 0},
};

// The words that MASM, nasm, fasm, yasm and GNU as take for directives, operators and
// conditions, in lower case: each of them fails at least one of those tools as a label.
inline constexpr std::string_view x86_assembler_words =
    "db dw dd dq dt do dy dz df dp du rb rw rd rp rf rq rt resb resw resd resq rest reso resy "
    "resz byte sbyte word sword dword sdword fword qword sqword tbyte oword real4 real8 real10 "
    "equ times incbin ptr offset near far short proc endp segment ends end public extern extrn "
    "global section align org struc endstruc label data file format entry stack heap from as "
    "include macro endm dup invoke rel abs seg wrt strict bits use16 use32 use64 default cpu "
    "float absolute common static nosplit tword yword zword at iend istruc alignb __sect__ alias "
    "if else endif rept irp purge virtual load store assert display err repeat while break struct "
    "union";

// The x86 registers: general, segment, control, debug, x87, MMX, SSE, AVX and mask registers.
inline constexpr RegisterNames x86_registers = {
    .fixed =
        "al ah ax eax rax bl bh bx ebx rbx cl ch cx ecx rcx dl dh dx edx rdx si sil esi rsi "
        "di dil edi rdi bp bpl ebp rbp sp spl esp rsp cs ds es fs gs ss ip eip rip st flags "
        "rflags",
    .any_numbered = "r cr dr tr st mm xmm ymm zmm k",
    .sized = "r",
    .size_letters = "bwdl"};

/// The 8086's MASM and TASM read MASM's plain listing, but Debian has neither, nor a linker for
/// their OMF objects, so no unit for them could be proven. Its C unit is bcc's.
inline constexpr Syntax i8086_listings[] = {Syntax::masm};

/// The processors, in the order of Cpu, which is the order --help and --list-targets give. The
/// registers of the others are the names their GNU as knows, aliases included; of the 8-bit
/// ones, the names their assemblers know in operands, refused by rule as the others' are.
inline constexpr CpuRow cpu_rows[] = {
    {.cpu = Cpu::x86_64,
     .name = "x86_64",
     .title = "x86",
     .aliases = "amd64",
     .registers = x86_registers,
     .words = x86_assembler_words,
     .size_bits = 64,
     .units = units::x86_64_units,
     .const_units = units::x86_64_const_units},
    {.cpu = Cpu::i386,
     .name = "i386",
     .title = "x86",
     .registers = x86_registers,
     .words = x86_assembler_words,
     .size_bits = 32,
     .units = units::i386_units,
     .const_units = units::i386_const_units},
    {.cpu = Cpu::aarch64,
     .name = "aarch64",
     .title = "AArch64",
     .aliases = "arm64",
     .registers = {.fixed = "sp wsp xzr wzr fp lr ip0 ip1 nzcv fpcr fpsr",
                   .numbered = "x30 w30 v31 q31 d31 s31 h31 b31 z31 p15"},
     .size_bits = 64,
     .units = units::aarch64_units,
     .const_units = units::aarch64_const_units},
    {.cpu = Cpu::arm,
     .name = "arm",
     .title = "ARM",
     .aliases = "armhf",
     .registers = {.fixed = "sp lr pc ip fp sl sb apsr cpsr spsr fpscr fpexc fpsid",
                   .numbered = "r15 a4 v8 s31 d31 q15"},
     .size_bits = 32,
     .units = units::arm_units,
     .const_units = units::arm_const_units},
    {.cpu = Cpu::riscv64,
     .name = "riscv64",
     .title = "RISC-V",
     .registers = {.fixed = "zero ra sp gp tp fp", .numbered = "x31 t6 s11 a7 f31 ft11 fs11 fa7"},
     .size_bits = 64,
     .units = units::riscv64_units,
     .const_units = units::riscv64_const_units},
    {.cpu = Cpu::i8086,
     .name = "i8086",
     .title = "x86",
     .aliases = "8086",
     .registers = x86_registers,
     .words = x86_assembler_words,
     .size_bits = 16,
     .units = units::i8086_units,
     .const_units = units::i8086_const_units,
     .listings = i8086_listings,
     .lacking = "only its plain listing, without --decoder, which MASM, TASM and emu8086 take",
     // bcc builds its C unit, and tells names apart by their first 64 characters.
     .c_tools = 0b10000,
     .c_name_limit = 64,
     .units_called_from_c = false},  // called near, with DS:SI and CX
    // Its registers are written with '$', so that no label can be one.
    {.cpu = Cpu::mips,
     .name = "mips",
     .title = "MIPS",
     .aliases = "mipsel",
     .size_bits = 32,
     .units = units::mips_units,
     .const_units = units::mips_const_units},
    {.cpu = Cpu::mos6502,
     .name = "6502",
     .title = "the 6502",
     .registers = {.fixed = "a x y"},
     .size_bits = 16,
     .units = units::mos6502_units,
     .const_units = units::mos6502_const_units,
     // cc65 keeps the first 64 characters of a name, so that longer ones no longer match the
     // assembler's.
     .c_tools = 0b0100,
     .c_name_limit = 64,
     .semicolon_separates = false},
    {.cpu = Cpu::z80,
     .name = "z80",
     .title = "the Z80",
     .registers = {.fixed = "a b c d e h l i r af bc de hl ix iy ixh ixl iyh iyl sp pc"},
     .size_bits = 16,
     .units = units::z80_units,
     .const_units = units::z80_const_units,
     // sdcc writes "_" before a name and "__xinit__" before an initialised array's, for
     // sdasz80, which keeps 255 characters of a name.
     .c_tools = 0b1000,
     .c_name_limit = 254,
     .c_data_limit = 246,
     .semicolon_separates = false},
    {.cpu = Cpu::avr,
     .name = "avr",
     .title = "the AVR",
     .registers = {.fixed = "x y z", .numbered = "r31"},
     .size_bits = 16,
     .units = units::avr_units,
     .const_units = units::avr_const_units,
     .semicolon_separates = false},
    // Its GNU as on Linux wants '%' before a register, but m68k-elf's, with which Amiga, Atari ST
    // and Mega Drive programs are built, reads the bare names (--register-prefix-optional).
    {.cpu = Cpu::m68k,
     .name = "m68k",
     .title = "the 68000",
     .registers =
         {.fixed =
              "a0l a0u a1l a1u a2l a2u a3l a3u a4l a4u a5l a5u a6l a6u a7l a7u ac acc accext01 "
              "accext23 acusr asid bc buscr caar cac cacr cal cc ccr control cpucr crp d0l d0u "
              "d1l d1u d2l d2u d3l d3u d4l d4u d5l d5u d6l d6u d7l d7u dc dfc dfcr drp edrambar "
              "flashbar fp fpc fpcr fpi fpiar fps fpsr iaddr ic isp macsr mask mbar mbb mbo "
              "mmubar mmusr mpcr msp nc pc pcr pcr1l0 pcr1l1 pcr1u0 pcr1u1 pcr2l0 pcr2l1 pcr2u0 "
              "pcr2u1 pcr3l0 pcr3l1 pcr3u0 pcr3u1 pcsr psr rambar rgpiobar rombar scc secmbar "
              "sfc sfcr sp sr srp ssp status tc tcr urp usp val vbr zpc",
          .numbered = "d7 a7 fp7 za7 zd7 bad7 bac7 cop7 acr7 acc3 rambar1 rombar1 itt1 "
                      "dtt1 tt1 iacr1 dacr1 mbar2"},
     .size_bits = 32,
     .units = units::m68k_units,
     .const_units = units::m68k_const_units,
     .gas_comment = '|'},
};

/// The syntax and the processor a listing is for when no option names them.
inline constexpr Syntax default_syntax = Syntax::masm;
inline constexpr Cpu default_cpu = Cpu::x86_64;

/// The longest label: the names made from it, such as NAME_decode, stay within MASM's 247.
inline constexpr std::size_t max_label_length = 240;

inline constexpr std::size_t syntax_count = std::size(syntax_rows);
inline constexpr std::size_t cpu_count = std::size(cpu_rows);

/// The row of syntax.
constexpr const SyntaxRow& row_of(Syntax syntax) noexcept {
  return syntax_rows[static_cast<std::size_t>(syntax)];
}

/// The row of cpu.
constexpr const CpuRow& row_of(Cpu cpu) noexcept {
  return cpu_rows[static_cast<std::size_t>(cpu)];
}

/// The processor's unit of kind in syntax, or nothing when it has none (and for a plain
/// listing). A copy rather than a pointer: GCC's sanitizers make a comparison of a row's address
/// with null no constant.
constexpr std::optional<Unit> find_unit(const CpuRow& cpu, Syntax syntax,
                                        UnitKind kind = UnitKind::in_place) noexcept {
  const std::span<const Unit> units = kind == UnitKind::in_place    ? cpu.units
                                      : kind == UnitKind::to_buffer ? cpu.const_units
                                                                    : std::span<const Unit>{};
  for (const Unit& unit : units) {
    if (unit.syntax == syntax) {
      return unit;
    }
  }
  return std::nullopt;
}

/// Calls visit with each blank-separated word of list until it returns true; true when one did.
template <typename Visit>
constexpr bool any_word(std::string_view list, Visit visit) noexcept {
  while (!list.empty()) {
    const std::size_t end = std::min(list.find(' '), list.size());
    if (visit(list.substr(0, end))) {
      return true;
    }
    list.remove_prefix(std::min(end + 1, list.size()));
  }
  return false;
}

/// The syntaxes of units, a bit each.
constexpr unsigned syntax_set(std::span<const Unit> units) noexcept {
  unsigned set = 0;
  for (const Unit& unit : units) {
    set |= 1U << static_cast<unsigned>(unit.syntax);
  }
  return set;
}

/// The processor's syntaxes, a bit each: those of its units, and with listings, those of its
/// plain listings too.
constexpr unsigned syntax_set(const CpuRow& cpu, bool listings = false) noexcept {
  unsigned set = syntax_set(cpu.units);
  for (const Syntax syntax : cpu.listings) {
    set |= listings ? 1U << static_cast<unsigned>(syntax) : 0U;
  }
  return set;
}
static_assert(syntax_count <= 32, "a syntax set is 32 bits");

namespace detail {

constexpr bool rows_are_complete() noexcept {
  for (std::size_t i = 0; i < syntax_count; ++i) {
    if (syntax_rows[i].syntax != static_cast<Syntax>(i) || !is_enumerator(static_cast<Syntax>(i)) ||
        syntax_rows[i].name.empty() || syntax_rows[i].layout.head.empty()) {
      return false;
    }
  }
  for (std::size_t i = 0; i < cpu_count; ++i) {
    const CpuRow& cpu = cpu_rows[i];
    if (cpu.cpu != static_cast<Cpu>(i) || !is_enumerator(static_cast<Cpu>(i)) || cpu.name.empty() ||
        cpu.title.empty() || cpu.units.empty() ||
        (cpu.size_bits != 16 && cpu.size_bits != 32 && cpu.size_bits != 64)) {
      return false;
    }
    // Units in the order of the syntaxes, one a syntax at most; a unit with read-only codes
    // only where an in-place one is, or where the syntax says why none can be.
    for (std::size_t u = 1; u < cpu.units.size(); ++u) {
      if (cpu.units[u - 1].syntax >= cpu.units[u].syntax) {
        return false;
      }
    }
    for (std::size_t u = 0; u < cpu.const_units.size(); ++u) {
      if ((u > 0 && cpu.const_units[u - 1].syntax >= cpu.const_units[u].syntax) ||
          !find_unit(cpu, cpu.const_units[u].syntax) ||
          !row_of(cpu.const_units[u].syntax).const_lacking.empty()) {
        return false;
      }
    }
    // A syntax of the plain listing alone is one it has no unit in, and says why.
    for (const Syntax syntax : cpu.listings) {
      if (find_unit(cpu, syntax) || cpu.lacking.empty()) {
        return false;
      }
    }
  }
  return !is_enumerator(static_cast<Syntax>(syntax_count)) &&
         !is_enumerator(static_cast<Cpu>(cpu_count));
}

// Every name --cpu and -s take is one target's alone.
constexpr bool names_are_distinct() noexcept {
  std::array<std::string_view, syntax_count> syntax_names{};
  for (std::size_t i = 0; i < syntax_count; ++i) {
    syntax_names[i] = syntax_rows[i].name;
  }
  std::array<std::string_view, cpu_count * 4> cpu_names{};
  std::size_t count = 0;
  bool fits = true;
  for (const CpuRow& cpu : cpu_rows) {
    const auto add = [&](std::string_view name) {
      fits = fits && count < cpu_names.size() && !name.empty();
      if (fits) {
        cpu_names[count++] = name;
      }
    };
    add(cpu.name);
    any_word(cpu.aliases, [&add](std::string_view alias) {
      add(alias);
      return false;
    });
  }
  std::sort(syntax_names.begin(), syntax_names.end());
  auto* const cpu_end = cpu_names.begin() + static_cast<std::ptrdiff_t>(count);
  std::sort(cpu_names.begin(), cpu_end);
  return fits &&
         std::adjacent_find(syntax_names.begin(), syntax_names.end()) == syntax_names.end() &&
         std::adjacent_find(cpu_names.begin(), cpu_end) == cpu_end;
}

}  // namespace detail

// The reader's errors name a syntax's data directive as its listings are written.
static_assert(std::all_of(std::begin(syntax_rows), std::end(syntax_rows),
                          [](const SyntaxRow& row) {
                            return row.forms->grammar == Grammar::c ||
                                   row.layout.head.find(row.forms->a_directive) !=
                                       std::string_view::npos;
                          }),
              "an error names a data directive other than the one its syntax's listings use");
static_assert(detail::rows_are_complete(),
              "a row is missing, out of the enumeration's order or without a field it needs");
static_assert(detail::names_are_distinct(), "two targets share a name");

/// The syntax called name, as -s takes it, or nothing.
[[nodiscard]] std::optional<Syntax> syntax_named(std::string_view name) noexcept;

/// The processor called name, by its GNU name or another of its row's, or nothing.
[[nodiscard]] std::optional<Cpu> cpu_named(std::string_view name) noexcept;

/// The name -s takes for syntax.
[[nodiscard]] std::string_view name_of(Syntax syntax) noexcept;

/// GNU's name for the processor, as --cpu takes it.
[[nodiscard]] std::string_view name_of(Cpu cpu) noexcept;

/// What a message calls the kind of unit the tools of syntax read: "MASM".
[[nodiscard]] std::string_view title_of(Syntax syntax) noexcept;

/// The tool of bit in the tools of syntax, whose refusals its table marks; empty past the last.
[[nodiscard]] std::string_view tool_of(Syntax syntax, std::size_t bit) noexcept;

/// True when the processor's GNU as ends a statement at ';' rather than starting a comment.
[[nodiscard]] bool semicolon_separates(Cpu cpu) noexcept;

/// What opens a comment after data in the processor's GNU as beyond its syntax's own, or 0.
[[nodiscard]] char gas_comment(Cpu cpu) noexcept;

/// True when the processor has a decoder unit in syntax.
[[nodiscard]] bool supports(Cpu cpu, Syntax syntax) noexcept;

/// True when a plain listing in syntax can make its data read-only by its own words, as C's
/// const does; the assemblers' need a unit's section.
[[nodiscard]] bool has_const_listing(Syntax syntax) noexcept;

/// True when the processor has a unit in syntax whose codes lie in read-only memory.
[[nodiscard]] bool supports_constant(Cpu cpu, Syntax syntax) noexcept;

/// True when the processor's tools read a listing in syntax: a syntax it has a unit in, or one
/// its row lists for the plain listing alone.
[[nodiscard]] bool reads_listing(Cpu cpu, Syntax syntax) noexcept;

/// The processor that alone has a unit in syntax, or nothing when none or several have one.

/// True when the tools of syntax reserve name, so that it cannot be a label there: for the
/// assemblers the processor's registers and its assemblers' words in any case, and the names
/// the tools were found to refuse, and for GNU as the C preprocessor's macros for the processor;
/// for C its keywords and the names the compilers keep for themselves.
[[nodiscard]] bool is_reserved_label(std::string_view name, Syntax syntax,
                                     Cpu cpu = Cpu::x86_64) noexcept;

/// Why the tools of syntax reserve name for cpu, or nothing when they take it as a label.
[[nodiscard]] std::optional<Reservation> reservation_of(std::string_view name, Syntax syntax,
                                                        Cpu cpu = Cpu::x86_64) noexcept;

/// True when the C preprocessor of a .S file for cpu has its table of predefined macros.
[[nodiscard]] bool has_preprocessor_names(Cpu cpu) noexcept;

}  // namespace offsetdb
