// The assembler syntaxes a listing can be written in, and the names each one's tools reserve.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace offsetdb {

/// Whose tools read a listing: MASM's (llvm-ml, yasm), nasm's (nasm, yasm, fasm), GNU as's, or
/// a C or C++ compiler's.
enum class Syntax : std::uint8_t { masm, nasm, gas, c };

/// The syntax called name ("masm", "nasm", "gas" or "c"), or nothing.
[[nodiscard]] std::optional<Syntax> syntax_named(std::string_view name) noexcept;

/// True when the tools of syntax reserve name, so that it cannot be a label there: the data
/// directives and the register names for the assemblers, in any case; the C and C++ keywords
/// and the names the compilers keep for themselves for C.
[[nodiscard]] bool is_reserved_label(std::string_view name, Syntax syntax) noexcept;

}  // namespace offsetdb
