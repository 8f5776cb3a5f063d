// The tools of each target, beside its row: what builds, runs and proves a processor's units and
// where its reserved names come from. The program does not use them; tools/export_targets.cpp
// writes them with the rows into targets.tsv, which the tests, tools/ and .ci/run read.
#pragma once

#include <cstddef>
#include <string_view>

#include "targets/targets.hpp"

namespace offsetdb {

/// A processor's tools. Lists are blank-separated; the ways of building its driver are
/// separated by '|'.
struct ToolRecord {
  Cpu cpu{};
  /// The compiler that builds its GNU as and C units and links them with the C driver, which
  /// calls the routine; empty where no driver here calls them.
  std::string_view compiler{};
  std::string_view harness{};    ///< tests/harness/NAME.S: checks what its convention keeps.
  std::string_view run{};        ///< Before a program: the qemu-user that runs it here.
  std::string_view cxx_flags{};  ///< For g++ to compile a C unit as its compiler does.
  std::string_view drivers{};    ///< The flags of each way of building the driver, '|' between.
  /// The script that proves its units of script_syntaxes in a simulator, and those syntaxes.
  std::string_view script{};
  std::string_view script_syntaxes{};
  /// The script that proves its units with read-only codes of const_script_syntaxes, and those
  /// syntaxes.
  std::string_view const_script{};
  std::string_view const_script_syntaxes{};
  /// The compilers whose refusals are its C names (tools/derive_c_names.sh), and those that take
  /// its GNU as unit as .S, whose predefined macros it refuses there, where not the same.
  std::string_view c_compilers{};
  std::string_view cpp_compilers{};
  /// The C++ compiler and its standard that compile its C unit as C++, where Debian has no g++
  /// for it; else g++ -std=c++20 with cxx_flags does, where gcc and g++ are its C tools.
  std::string_view cxx_compiler{};
  /// Its GNU as, with the flags it needs, where its listings are GNU as' (its other binutils are
  /// named as the command is, "objcopy" for "as"); and the code that takes a label's address as
  /// %s, whose every word it must take as a label (tools/derive_reserved_names.sh), where its
  /// names come from nowhere else.
  std::string_view gnu_as{};
  std::string_view label_uses{};
  /// The flags of each member of its family that its GNU as unit assembles for, by its GNU as
  /// and through its compilers as a .S, whose predefined macros it refuses for each of them;
  /// empty where the compilers' default is the only one.
  std::string_view family_flags{};
  std::string_view packages{};  ///< The Debian packages of its tools, which .ci/run installs.
  std::string_view example{};   ///< Its example program under examples/.
};

/// A syntax's tools: the Debian packages that read its listings.
struct SyntaxToolRecord {
  Syntax syntax{};
  std::string_view packages{};
};

// .ci/run reads each .packages with awk before anything is built: keep them string literals.
inline constexpr ToolRecord tool_records[] = {
    {.cpu = Cpu::x86_64,
     .compiler = "gcc",
     .harness = "system_v_x86_64",
     .drivers = "",
     .c_compilers = "gcc",
     .gnu_as = "as",
     .packages = "gcc g++",
     .example = "nasm/hello.asm"},
    {.cpu = Cpu::i386,
     .compiler = "i686-linux-gnu-gcc",
     .harness = "cdecl_i386",
     .cxx_flags = "-m32",
     .drivers = "",
     .c_compilers = "i686-linux-gnu-gcc",
     .gnu_as = "i686-linux-gnu-as",
     .packages = "gcc-i686-linux-gnu libc6-dev-i386-cross",
     .example = "i386/hello.asm"},
    {.cpu = Cpu::aarch64,
     .compiler = "aarch64-linux-gnu-gcc",
     .harness = "aapcs64",
     .run = "qemu-aarch64",
     .cxx_flags = "-funsigned-char",
     .drivers = "-static",
     .c_compilers = "aarch64-linux-gnu-gcc",
     .gnu_as = "aarch64-linux-gnu-as",
     .label_uses = R"(adrp x1, %s\n ldr x1, =%s\n bl %s_decode\n .ltorg\n)",
     .packages = "gcc-aarch64-linux-gnu libc6-dev-arm64-cross qemu-user",
     .example = "aarch64/hello.s"},
    // Debian's armhf compiler makes Thumb code by default; the routine is A32 code.
    {.cpu = Cpu::arm,
     .compiler = "arm-linux-gnueabihf-gcc",
     .harness = "aapcs32",
     .run = "qemu-arm",
     .cxx_flags = "-funsigned-char",
     .drivers = "-static -marm|-static -mthumb",
     .c_compilers = "arm-linux-gnueabihf-gcc",
     .gnu_as = "arm-linux-gnueabihf-as",
     .label_uses = R"(ldr r1, =%s\n ldr r1, =%s_len\n bl %s_decode\n .ltorg\n)",
     .packages = "gcc-arm-linux-gnueabihf libc6-dev-armhf-cross qemu-user",
     .example = "arm/hello.s"},
    {.cpu = Cpu::riscv64,
     .compiler = "riscv64-linux-gnu-gcc",
     .harness = "riscv64_lp64d",
     .run = "qemu-riscv64",
     .cxx_flags = "-funsigned-char",
     .drivers = "-static",
     .c_compilers = "riscv64-linux-gnu-gcc",
     .gnu_as = "riscv64-linux-gnu-as",
     .label_uses = R"(la a1, %s\n ld a1, %s_len\n call %s_decode\n)",
     .packages = "gcc-riscv64-linux-gnu libc6-dev-riscv64-cross qemu-user",
     .example = "riscv64/hello.s"},
    // 16-bit DOS code, run under dosbox; bcc has no assembler of GNU as' syntax.
    {.cpu = Cpu::i8086,
     .script = "check_dos_mips.sh",
     .script_syntaxes = "nasm gas c",
     .const_script = "check_const_dos.sh",
     .const_script_syntaxes = "nasm gas c",
     .c_compilers = "bcc",
     .cpp_compilers = "i686-linux-gnu-gcc",
     .gnu_as = "as --32",
     .packages = "dosbox bcc bin86 elks-libc gcc-i686-linux-gnu",
     .example = "i8086/hello.asm"},
    // Both byte orders; SPIM's unit, which only SPIM runs, under spim.
    {.cpu = Cpu::mips,
     .compiler = "mips-linux-gnu-gcc",
     .harness = "mips_o32",
     .run = "qemu-mips",
     .drivers = "-static",
     .script = "check_dos_mips.sh",
     .script_syntaxes = "spim",
     .c_compilers = "mips-linux-gnu-gcc mipsel-linux-gnu-gcc",
     .gnu_as = "mips-linux-gnu-as",
     .packages = "gcc-mips-linux-gnu libc6-dev-mips-cross gcc-mipsel-linux-gnu "
                 "libc6-dev-mipsel-cross qemu-user spim",
     .example = "mips/hello.s"},
    {.cpu = Cpu::mos6502,
     .script = "check_8bit.sh",
     .script_syntaxes = "c ca65",
     .const_script = "check_const_8bit.sh",
     .const_script_syntaxes = "c ca65",
     .c_compilers = "cc65",
     .packages = "cc65",
     .example = "6502/hello.c"},
    {.cpu = Cpu::z80,
     .script = "check_8bit.sh",
     .script_syntaxes = "c sdas",
     .const_script = "check_const_8bit.sh",
     .const_script_syntaxes = "c sdas",
     .c_compilers = "sdcc",
     .packages = "sdcc sdcc-ucsim",
     .example = "z80/hello.c"},
    {.cpu = Cpu::avr,
     .script = "check_8bit.sh",
     .script_syntaxes = "gas c",
     .const_script = "check_const_8bit.sh",
     .const_script_syntaxes = "gas c",
     .c_compilers = "avr-gcc",
     .cxx_compiler = "avr-g++ -std=c++17",  // the newest that avr-gcc 5 knows
     .gnu_as = "avr-as",
     .packages = "gcc-avr avr-libc binutils-avr simavr",
     .example = "avr/hello.c"},
    // The C driver runs on qemu's default processor, since Debian's C library is 68020 code;
    // tests/check_m68k.sh runs a freestanding driver on the 68000 itself (-cpu m68000).
    {.cpu = Cpu::m68k,
     .compiler = "m68k-linux-gnu-gcc",
     .harness = "m68k_sysv",
     .run = "qemu-m68k",
     .drivers = "-static",
     .const_script = "check_m68k.sh",
     .const_script_syntaxes = "gas c",
     .c_compilers = "m68k-linux-gnu-gcc",
     .gnu_as = "m68k-linux-gnu-as",
     // ColdFire lacks the routine's add.b to memory, addq.b and dbra.
     .family_flags = "-m68000 -m68010 -m68020 -m68030 -m68040 -m68060 -mcpu32 -m68332",
     .packages = "gcc-m68k-linux-gnu libc6-dev-m68k-cross qemu-user",
     .example = "m68k/hello.s"},
};

inline constexpr SyntaxToolRecord syntax_tool_records[] = {
    {.syntax = Syntax::masm, .packages = "llvm-14 yasm binutils"},
    {.syntax = Syntax::nasm, .packages = "nasm yasm fasm"},
    {.syntax = Syntax::gas, .packages = "binutils"},
    {.syntax = Syntax::c, .packages = "gcc g++"},
    {.syntax = Syntax::spim, .packages = "spim"},
    {.syntax = Syntax::ca65, .packages = "cc65"},
    {.syntax = Syntax::sdas, .packages = "sdcc binutils"},
};

namespace detail {

// One record for each enumerator, in its order, each proved somewhere: by a driver here (its
// compiler and harness) or by a script; each with the compilers its C names come from, and with
// its GNU as where it has GNU as' listings.
constexpr bool tool_records_are_complete() noexcept {
  std::size_t count = 0;
  for (const ToolRecord& record : tool_records) {
    if (record.cpu != static_cast<Cpu>(count) || !is_enumerator(record.cpu) ||
        record.c_compilers.empty() || record.packages.empty() || record.example.empty() ||
        (record.compiler.empty() != record.harness.empty()) ||
        (record.compiler.empty() && record.script.empty()) ||
        (record.script.empty() != record.script_syntaxes.empty()) ||
        (record.const_script.empty() != record.const_script_syntaxes.empty()) ||
        (record.gnu_as.empty() !=
         ((syntax_set(row_of(record.cpu), true) >> static_cast<unsigned>(Syntax::gas) & 1U) ==
          0)) ||
        (record.gnu_as.empty() && !record.label_uses.empty())) {
      return false;
    }
    ++count;
  }
  std::size_t syntaxes = 0;
  for (const SyntaxToolRecord& record : syntax_tool_records) {
    if (record.syntax != static_cast<Syntax>(syntaxes) || !is_enumerator(record.syntax) ||
        record.packages.empty()) {
      return false;
    }
    ++syntaxes;
  }
  return !is_enumerator(static_cast<Cpu>(count)) && !is_enumerator(static_cast<Syntax>(syntaxes));
}

}  // namespace detail

static_assert(detail::tool_records_are_complete(),
              "a processor or syntax lacks its tool record, or one is out of order or incomplete");

}  // namespace offsetdb
