// The syntaxes and their reserved names.
#include "listing/syntax.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <iterator>
#include <utility>

#include "listing/reserved_names.inc"

namespace offsetdb {
namespace {

constexpr char lower(char c) noexcept {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool equal_in_any_case(std::string_view a, std::string_view b) noexcept {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return lower(x) == y; });
}

// The words that MASM, nasm, fasm, yasm and GNU as take for directives, operators and
// conditions, in lower case: each of them fails at least one of those tools as a label.
constexpr std::string_view assembler_words =
    "db dw dd dq dt do dy dz df dp du rb rw rd rp rf rq rt resb resw resd resq rest reso resy "
    "resz byte sbyte word sword dword sdword fword qword sqword tbyte oword real4 real8 real10 "
    "equ times incbin ptr offset near far short proc endp segment ends end public extern extrn "
    "global section align org struc endstruc label data file format entry stack heap from as "
    "include macro endm dup invoke rel abs seg wrt strict bits use16 use32 use64 default cpu "
    "float absolute common static nosplit tword yword zword at iend istruc alignb __sect__ alias "
    "if else endif rept irp purge virtual load store assert display err repeat while break struct "
    "union";

// True when name is one of the families of list followed by one of its numbers, as the tools
// write them (no leading zero), in any case. Each blank-separated word of list is a family's
// name and its highest number, "x30" for x0 to x30.
bool is_numbered(std::string_view list, std::string_view name) noexcept {
  const auto is_digit = [](char c) { return c >= '0' && c <= '9'; };
  const auto digits_at =
      static_cast<std::size_t>(std::find_if(name.begin(), name.end(), is_digit) - name.begin());
  const std::string_view digits(name.data() + digits_at, name.size() - digits_at);
  if (digits.empty() || digits.size() > 2 || (digits.size() == 2 && digits[0] == '0') ||
      !std::all_of(digits.begin(), digits.end(), is_digit)) {
    return false;
  }
  const unsigned number = digits.size() == 1
                              ? unsigned(digits[0] - '0')
                              : unsigned(digits[0] - '0') * 10U + unsigned(digits[1] - '0');
  while (!list.empty()) {
    const std::size_t end = std::min(list.find(' '), list.size());
    const std::string_view word(list.data(), end);
    const auto last_at =
        static_cast<std::size_t>(std::find_if(word.begin(), word.end(), is_digit) - word.begin());
    unsigned last = 0;
    for (std::size_t at = last_at; at < word.size(); ++at) {
      last = last * 10U + unsigned(word[at] - '0');
    }
    if (equal_in_any_case({name.data(), digits_at}, {word.data(), last_at}) && number <= last) {
      return true;
    }
    list.remove_prefix(std::min(end + 1, list.size()));
  }
  return false;
}

// The x86 registers: general, segment, control, debug, x87, MMX, SSE, AVX and mask registers.
bool is_x86_register(std::string_view name) noexcept {
  constexpr std::string_view fixed[] = {
      "al", "ah",  "ax",  "eax", "rax", "bl",  "bh",  "bx",  "ebx", "rbx", "cl",    "ch",
      "cx", "ecx", "rcx", "dl",  "dh",  "dx",  "edx", "rdx", "si",  "sil", "esi",   "rsi",
      "di", "dil", "edi", "rdi", "bp",  "bpl", "ebp", "rbp", "sp",  "spl", "esp",   "rsp",
      "cs", "ds",  "es",  "fs",  "gs",  "ss",  "ip",  "eip", "rip", "st",  "flags", "rflags",
  };
  if (std::any_of(std::begin(fixed), std::end(fixed),
                  [name](std::string_view word) { return equal_in_any_case(name, word); })) {
    return true;
  }
  // A family name followed by a number, and for r8 to r15 a size letter after it.
  constexpr std::string_view families[] = {"r",  "cr",  "dr",  "tr",  "st",
                                           "mm", "xmm", "ymm", "zmm", "k"};
  for (const std::string_view family : families) {
    if (name.size() <= family.size() || !equal_in_any_case({name.data(), family.size()}, family)) {
      continue;
    }
    std::string_view rest(name.data() + family.size(), name.size() - family.size());
    if (family == "r" && !rest.empty() &&
        std::string_view("bwdl").find(lower(rest.back())) != std::string_view::npos) {
      rest.remove_suffix(1);
    }
    if (!rest.empty() && rest.size() <= 2 &&
        std::all_of(rest.begin(), rest.end(), [](char c) { return c >= '0' && c <= '9'; })) {
      return true;
    }
  }
  return false;
}

// The registers of the other processors, by the names their GNU as knows, aliases included:
// each one's names, then its numbered families. Texts rather than tables, so that nothing
// needs relocating when the program starts.
struct RegisterNames {
  std::string_view fixed;
  std::string_view families;
};

constexpr RegisterNames registers_of(Cpu cpu) noexcept {
  switch (cpu) {
    case Cpu::aarch64:
      return {"sp wsp xzr wzr fp lr ip0 ip1 nzcv fpcr fpsr",
              "x30 w30 v31 q31 d31 s31 h31 b31 z31 p15"};
    case Cpu::arm:
      return {"sp lr pc ip fp sl sb apsr cpsr spsr fpscr fpexc fpsid", "r15 a4 v8 s31 d31 q15"};
    default:
      return {"zero ra sp gp tp fp", "x31 t6 s11 a7 f31 ft11 fs11 fa7"};
  }
}

constexpr std::string_view c_keywords[] = {
    // C11 and its successors
    "auto",
    "break",
    "case",
    "char",
    "const",
    "continue",
    "default",
    "do",
    "double",
    "else",
    "enum",
    "extern",
    "float",
    "for",
    "goto",
    "if",
    "inline",
    "int",
    "long",
    "register",
    "restrict",
    "return",
    "short",
    "signed",
    "sizeof",
    "static",
    "struct",
    "switch",
    "typedef",
    "union",
    "unsigned",
    "void",
    "volatile",
    "while",
    "bool",
    "true",
    "false",
    "nullptr",
    "typeof",
    "constexpr",
    "static_assert",
    "thread_local",
    "alignas",
    "alignof",
    // C++20, beyond those
    "and",
    "and_eq",
    "asm",
    "bitand",
    "bitor",
    "catch",
    "char8_t",
    "char16_t",
    "char32_t",
    "class",
    "compl",
    "concept",
    "consteval",
    "constinit",
    "const_cast",
    "co_await",
    "co_return",
    "co_yield",
    "decltype",
    "delete",
    "dynamic_cast",
    "explicit",
    "export",
    "friend",
    "mutable",
    "namespace",
    "new",
    "noexcept",
    "not",
    "not_eq",
    "operator",
    "or",
    "or_eq",
    "private",
    "protected",
    "public",
    "reinterpret_cast",
    "requires",
    "static_cast",
    "template",
    "this",
    "throw",
    "try",
    "typeid",
    "typename",
    "using",
    "virtual",
    "wchar_t",
    "xor",
    "xor_eq",
    // what the listing itself and the standard headers it names use
    "size_t",
    "main",
    "NULL",
};

// True when name is one of the blank-separated words of list, in any case or exactly.
bool is_listed(std::string_view list, std::string_view name, bool any_case) noexcept {
  while (!list.empty()) {
    const std::size_t end = std::min(list.find(' '), list.size());
    const std::string_view word(list.data(), end);
    if (any_case ? equal_in_any_case(name, word) : name == word) {
      return true;
    }
    list.remove_prefix(std::min(end + 1, list.size()));
  }
  return false;
}

// A sorted table of names laid out one after the other, without a pointer for each.
template <std::size_t count>
struct NameTable {
  const char* names;
  const std::array<std::uint16_t, count>& starts;

  [[nodiscard]] std::string_view name(std::size_t i) const noexcept {
    return {names + starts[i], static_cast<std::size_t>(starts[i + 1] - starts[i])};
  }

  // True when the table holds name; in lower case, when any_case.
  [[nodiscard]] bool holds(std::string_view name_sought, bool any_case) const noexcept {
    std::array<char, 256> lowered{};
    if (any_case) {
      if (name_sought.size() > lowered.size()) {
        return false;  // longer than any label
      }
      std::transform(name_sought.begin(), name_sought.end(), lowered.begin(), lower);
      name_sought = {lowered.data(), name_sought.size()};
    }
    std::size_t low = 0;
    std::size_t high = count - 1;
    while (low < high) {
      const std::size_t middle = low + (high - low) / 2;
      if (name(middle) < name_sought) {
        low = middle + 1;
      } else {
        high = middle;
      }
    }
    return low < count - 1 && name(low) == name_sought;
  }
};

template <std::size_t count>
NameTable(const char*, const std::array<std::uint16_t, count>&) -> NameTable<count>;

constexpr NameTable c_reserved{reserved_names::c_names, reserved_names::c_starts};
constexpr NameTable masm_reserved{reserved_names::masm_names, reserved_names::masm_starts};
constexpr NameTable nasm_reserved{reserved_names::nasm_names, reserved_names::nasm_starts};
constexpr NameTable gas_reserved{reserved_names::gas_names, reserved_names::gas_starts};

}  // namespace

std::optional<Syntax> syntax_named(std::string_view name) noexcept {
  constexpr std::array<std::pair<std::string_view, Syntax>, 4> names = {
      {{"masm", Syntax::masm}, {"nasm", Syntax::nasm}, {"gas", Syntax::gas}, {"c", Syntax::c}}};
  for (const auto& [known, syntax] : names) {
    if (name == known) {
      return syntax;
    }
  }
  return std::nullopt;
}

std::optional<Cpu> cpu_named(std::string_view name) noexcept {
  constexpr std::array<std::pair<std::string_view, Cpu>, 8> names = {{{"x86_64", Cpu::x86_64},
                                                                      {"amd64", Cpu::x86_64},
                                                                      {"i386", Cpu::i386},
                                                                      {"aarch64", Cpu::aarch64},
                                                                      {"arm64", Cpu::aarch64},
                                                                      {"arm", Cpu::arm},
                                                                      {"armhf", Cpu::arm},
                                                                      {"riscv64", Cpu::riscv64}}};
  for (const auto& [known, cpu] : names) {
    if (name == known) {
      return cpu;
    }
  }
  return std::nullopt;
}

bool supports(Cpu cpu, Syntax syntax) noexcept {
  return cpu == Cpu::x86_64 || cpu == Cpu::i386 || syntax == Syntax::gas || syntax == Syntax::c;
}

bool is_reserved_label(std::string_view name, Syntax syntax, Cpu cpu) noexcept {
  if (syntax == Syntax::c) {
    // Names with two underscores first, or one and a capital, are the compilers' own.
    const bool implementation_name = name.size() >= 2 && name[0] == '_' &&
                                     (name[1] == '_' || (name[1] >= 'A' && name[1] <= 'Z'));
    return implementation_name ||
           std::find(std::begin(c_keywords), std::end(c_keywords), name) != std::end(c_keywords) ||
           c_reserved.holds(name, false);
  }
  if (cpu != Cpu::x86_64 && cpu != Cpu::i386) {
    const RegisterNames registers = registers_of(cpu);
    return is_listed(registers.fixed, name, true) || is_numbered(registers.families, name) ||
           gas_reserved.holds(name, true);
  }
  if (is_x86_register(name) || is_listed(assembler_words, name, true)) {
    return true;
  }
  switch (syntax) {
    case Syntax::masm:
      return masm_reserved.holds(name, true);
    case Syntax::nasm:
      // nasm's macros are as they are written; its words, in any case.
      return nasm_reserved.holds(name, true) || nasm_reserved.holds(name, false);
    default:
      return gas_reserved.holds(name, true);
  }
}

}  // namespace offsetdb
