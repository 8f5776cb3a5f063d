// The assembler syntaxes a listing can be written in, and the names each one's tools reserve.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace offsetdb {

/// Whose tools read a listing: MASM's (llvm-ml, yasm), nasm's (nasm, yasm, fasm), GNU as's, or
/// a C or C++ compiler's.
enum class Syntax : std::uint8_t { masm, nasm, gas, c };

/// The processor whose routine a decoder unit holds, and whose tools build it.
enum class Cpu : std::uint8_t { x86_64, i386, aarch64, arm, riscv64 };

/// The processor called name, by its GNU name or Debian's ("amd64", "arm64", "armhf"), or
/// nothing.
[[nodiscard]] std::optional<Cpu> cpu_named(std::string_view name) noexcept;

/// True when the processor's tools read syntax: every syntax on x86, GNU as's and C elsewhere.
[[nodiscard]] bool supports(Cpu cpu, Syntax syntax) noexcept;

/// The syntax called name ("masm", "nasm", "gas" or "c"), or nothing.
[[nodiscard]] std::optional<Syntax> syntax_named(std::string_view name) noexcept;

/// True when the tools of syntax reserve name, so that it cannot be a label there: the data
/// directives and the register names for the assemblers, in any case; the C and C++ keywords
/// and the names the compilers keep for themselves for C.
[[nodiscard]] bool is_reserved_label(std::string_view name, Syntax syntax,
                                     Cpu cpu = Cpu::x86_64) noexcept;

}  // namespace offsetdb
