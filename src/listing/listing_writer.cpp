// The listing writer. Each syntax is a layout of the data and, for a decoder unit, the text
// around it; "{L}" in them stands for the label and "{N}" for the number of codes.
#include "listing/listing_writer.hpp"

#include <algorithm>
#include <array>
#include <iterator>

#include "common/decimal.hpp"
#include "encoding/offset_code.hpp"

namespace offsetdb {
namespace {

struct Layout {
  std::string_view head;        // before the first code
  std::string_view empty;       // the data when there is no code
  const PackedForms* next;      // a code that follows another on its line
  std::string_view line_break;  // between a full line and the next code
  std::string_view tail;        // after the last code
  std::string_view full_tail;   // after a last code that fills its line
};

// A unit's text before the data and after it, each in pieces; the pieces not given are null.
using Pieces = std::array<const char*, 5>;
struct Unit {
  Pieces before;
  Pieces after;
  std::string_view decoration;  // what the data's label begins with, before the label: "" or "_"
};

constexpr PackedForms plain_forms = make_packed_forms("");
constexpr PackedForms comma_forms = make_packed_forms(",");
constexpr PackedForms comma_blank_forms = make_packed_forms(", ");

// In the order of Syntax.
constexpr Layout layouts[] = {
    {"{L}\tDB\t", "{L}\tDB\t", &comma_forms, ",\r", "", "\r"},
    {"{L} db ", "{L}:\n", &comma_forms, "\ndb ", "\n", "\n"},
    {"{L}:\n\t.byte ", "{L}:\n", &comma_forms, "\n\t.byte ", "\n", "\n"},
    {"signed char {L}[] = {\n    ",
     "signed char {L}[] = {\n    0  /* no codes: a C array cannot be empty */\n};\n",
     &comma_blank_forms, ",\n    ", ",\n};\n", ",\n};\n"},
};

constexpr Unit plain_units[] = {
    {{}, {}, ""},
    {{}, {}, ""},
    {{}, {}, ""},
    {{}, {"enum { {L}_len = {N} };\n"}, ""},
};

// The units' texts, by processor. The C unit serves every processor.
constexpr const char* c_before =
    "/* {L}: the codes of a text, {L}_len: their number, and {L}_decode, which turns them\n"
    "   back into the text in place. */\n"
    "#include <stddef.h>\n"
    "\n"
    "#ifdef __cplusplus\n"
    "extern \"C\" {\n"
    "#endif\n"
    "\n";
constexpr const char* c_after =
    "extern const size_t {L}_len;\n"
    "const size_t {L}_len = {N};\n"
    "\n"
    "/* Adds to each byte its offset, modulo 256. */\n"
    "void {L}_decode(signed char *codes, size_t length);\n"
    "void {L}_decode(signed char *codes, size_t length) {\n"
    "  for (size_t i = 0; i < length; ++i) {\n"
    "    codes[i] = (signed char)(unsigned char)((unsigned char)codes[i] + (unsigned char)i);\n"
    "  }\n"
    "}\n"
    "\n"
    "#ifdef __cplusplus\n"
    "}\n"
    "#endif\n";
constexpr Unit c_unit = {{c_before}, {c_after}, ""};

// No unit: a syntax the processor's tools lack.
constexpr Unit no_unit = {{}, {}, ""};

// Pieces the GNU as units of every processor share: the first line, the public data, the
// routine's public length in read-only data, as wide as size_t, and the routine's frame.
constexpr const char* gas_head =
    "# {L}: the codes of a text, {L}_len: their number, and {L}_decode, which turns them\n";
constexpr const char* gas_data =
    "        .data\n"
    "        .globl  {L}\n";
constexpr const char* gas_length_64 =
    "        .section .rodata\n"
    "        .balign 8\n"
    "        .globl  {L}_len\n"
    "{L}_len:\n"
    "        .quad   {N}\n"
    "        .text\n";
constexpr const char* gas_length_32 =
    "        .section .rodata\n"
    "        .balign 4\n"
    "        .globl  {L}_len\n"
    "{L}_len:\n"
    "        .long   {N}\n"
    "        .text\n";
// ARM's GNU as takes "@" for a comment, so the units write "%function" and "%progbits"; "#"
// first on a line is a comment on every processor.
constexpr const char* gas_routine_start =
    "        .globl  {L}_decode\n"
    "        .type   {L}_decode, %function\n"
    "{L}_decode:\n";
constexpr const char* gas_routine_end =
    "        .size   {L}_decode, .-{L}_decode\n"
    "        .section .note.GNU-stack,\"\",%progbits\n";

// In the order of Syntax, for each Cpu in its order.
constexpr Unit decoder_units[][4] = {
    // x86_64
    {{{"; {L}: the codes of a text, {L}_len: their number, and {L}_decode, which turns them\n"
       "; back into the text in place. Microsoft x64 calling convention.\n"
       "PUBLIC {L}, {L}_len, {L}_decode\n"
       ".data\n"},
      {"\n"
       "{L}_len QWORD {N}\n"
       ".code\n"
       "; {L}_decode(codes in rcx, length in rdx) adds to each byte its offset, modulo 256.\n"
       "{L}_decode PROC\n"
       "        xor     eax, eax\n"
       "        test    rdx, rdx\n"
       "        jz      {L}_done\n"
       "{L}_next:\n"
       "        add     [rcx + rax], al\n"
       "        inc     rax\n"
       "        cmp     rax, rdx\n"
       "        jb      {L}_next\n"
       "{L}_done:\n"
       "        ret\n"
       "{L}_decode ENDP\n"
       "END\n"},
      ""},
     {{"; {L}: the codes of a text, {L}_len: their number, and {L}_decode, which turns them\n"
       "; back into the text in place. System V x86-64 calling convention.\n"
       "        global  {L}, {L}_len, {L}_decode\n"
       "        section .data\n"},
      {"        section .rodata\n"
       "        align   8\n"
       "{L}_len: dq {N}\n"
       "        section .text\n"
       "; {L}_decode(codes in rdi, length in rsi) adds to each byte its offset, modulo 256.\n"
       "{L}_decode:\n"
       "        xor     eax, eax\n"
       "        test    rsi, rsi\n"
       "        jz      .done\n"
       ".next:  add     [rdi + rax], al\n"
       "        inc     rax\n"
       "        cmp     rax, rsi\n"
       "        jb      .next\n"
       ".done:  ret\n"
       "        section .note.GNU-stack noalloc noexec nowrite progbits\n"},
      ""},
     {{gas_head, "# back into the text in place. System V x86-64 calling convention.\n", gas_data},
      {gas_length_64,
       "# {L}_decode(codes in rdi, length in rsi) adds to each byte its offset, modulo 256.\n"
       "        .globl  {L}_decode\n"
       "        .type   {L}_decode, @function\n"
       "{L}_decode:\n"
       "        xorl    %eax, %eax\n"
       "        testq   %rsi, %rsi\n"
       "        jz      .L{L}_done\n"
       ".L{L}_next:\n"
       "        addb    %al, (%rdi,%rax)\n"
       "        incq    %rax\n"
       "        cmpq    %rsi, %rax\n"
       "        jb      .L{L}_next\n"
       ".L{L}_done:\n"
       "        ret\n"
       "        .size   {L}_decode, .-{L}_decode\n"
       "        .section .note.GNU-stack,\"\",@progbits\n"},
      ""},
     c_unit},
    // i386. 32-bit Windows C gives cdecl names a leading underscore: the MASM unit, which is
    // for Windows, spells the names so.
    {{{"; _{L}: the codes of a text, _{L}_len: their number, and _{L}_decode, which turns\n"
       "; them back into the text in place: {L}, {L}_len and {L}_decode to C on 32-bit\n"
       "; Windows. cdecl calling convention.\n"
       ".386\n"
       ".model flat\n"
       "PUBLIC _{L}, _{L}_len, _{L}_decode\n"
       ".data\n"},
      {"\n"
       "_{L}_len DWORD {N}\n"
       ".code\n"
       "; _{L}_decode(codes, length), on the stack, adds to each byte its offset, modulo 256.\n"
       "_{L}_decode PROC\n"
       "        mov     ecx, [esp + 4]\n"
       "        mov     edx, [esp + 8]\n"
       "        xor     eax, eax\n"
       "        test    edx, edx\n"
       "        jz      _{L}_done\n"
       "_{L}_next:\n"
       "        add     [ecx + eax], al\n"
       "        inc     eax\n"
       "        cmp     eax, edx\n"
       "        jb      _{L}_next\n"
       "_{L}_done:\n"
       "        ret\n"
       "_{L}_decode ENDP\n"
       "END\n"},
      "_"},
     {{"; {L}: the codes of a text, {L}_len: their number, and {L}_decode, which turns them\n"
       "; back into the text in place. cdecl calling convention.\n"
       "        global  {L}, {L}_len, {L}_decode\n"
       "        section .data\n"},
      {"        section .rodata\n"
       "        align   4\n"
       "{L}_len: dd {N}\n"
       "        section .text\n"
       "; {L}_decode(codes, length), on the stack, adds to each byte its offset, modulo 256.\n"
       "{L}_decode:\n"
       "        mov     ecx, [esp + 4]\n"
       "        mov     edx, [esp + 8]\n"
       "        xor     eax, eax\n"
       "        test    edx, edx\n"
       "        jz      .done\n"
       ".next:  add     [ecx + eax], al\n"
       "        inc     eax\n"
       "        cmp     eax, edx\n"
       "        jb      .next\n"
       ".done:  ret\n"
       "        section .note.GNU-stack noalloc noexec nowrite progbits\n"},
      ""},
     {{gas_head, "# back into the text in place. cdecl calling convention.\n", gas_data},
      {gas_length_32,
       "# {L}_decode(codes, length), on the stack, adds to each byte its offset, modulo 256.\n",
       gas_routine_start,
       "        movl    4(%esp), %ecx\n"
       "        movl    8(%esp), %edx\n"
       "        xorl    %eax, %eax\n"
       "        testl   %edx, %edx\n"
       "        jz      .L{L}_done\n"
       ".L{L}_next:\n"
       "        addb    %al, (%ecx,%eax)\n"
       "        incl    %eax\n"
       "        cmpl    %edx, %eax\n"
       "        jb      .L{L}_next\n"
       ".L{L}_done:\n"
       "        ret\n",
       gas_routine_end},
      ""},
     c_unit},
    // aarch64
    {no_unit,
     no_unit,
     {{gas_head, "# back into the text in place. AAPCS64 calling convention.\n", gas_data},
      {gas_length_64,
       "# {L}_decode(codes in x0, length in x1) adds to each byte its offset, modulo 256.\n",
       gas_routine_start,
       "        mov     x2, #0\n"
       "        cbz     x1, .L{L}_done\n"
       ".L{L}_next:\n"
       "        ldrb    w3, [x0, x2]\n"
       "        add     w3, w3, w2\n"
       "        strb    w3, [x0, x2]\n"
       "        add     x2, x2, #1\n"
       "        cmp     x2, x1\n"
       "        b.lo    .L{L}_next\n"
       ".L{L}_done:\n"
       "        ret\n",
       gas_routine_end},
      ""},
     c_unit},
    // arm
    {no_unit,
     no_unit,
     {{gas_head,
       "# back into the text in place. AAPCS calling convention: A32 code, which Thumb code\n"
       "# calls too.\n",
       gas_data},
      {gas_length_32,
       "        .syntax unified\n"
       "        .arm\n"
       "# {L}_decode(codes in r0, length in r1) adds to each byte its offset, modulo 256.\n",
       gas_routine_start,
       "        mov     r2, #0\n"
       "        cmp     r1, #0\n"
       "        beq     .L{L}_done\n"
       ".L{L}_next:\n"
       "        ldrb    r3, [r0, r2]\n"
       "        add     r3, r3, r2\n"
       "        strb    r3, [r0, r2]\n"
       "        add     r2, r2, #1\n"
       "        cmp     r2, r1\n"
       "        blo     .L{L}_next\n"
       ".L{L}_done:\n"
       "        bx      lr\n",
       gas_routine_end},
      ""},
     c_unit},
    // riscv64
    {no_unit,
     no_unit,
     {{gas_head, "# back into the text in place. RISC-V calling convention (lp64d).\n", gas_data},
      {gas_length_64,
       "# {L}_decode(codes in a0, length in a1) adds to each byte its offset, modulo 256.\n",
       gas_routine_start,
       "        li      a2, 0\n"
       "        beqz    a1, .L{L}_done\n"
       ".L{L}_next:\n"
       "        add     a3, a0, a2\n"
       "        lbu     a4, 0(a3)\n"
       "        add     a4, a4, a2\n"
       "        sb      a4, 0(a3)\n"
       "        addi    a2, a2, 1\n"
       "        bltu    a2, a1, .L{L}_next\n"
       ".L{L}_done:\n"
       "        ret\n",
       gas_routine_end},
      ""},
     c_unit},
};

constexpr std::size_t index_of(Syntax syntax) noexcept {
  return static_cast<std::size_t>(syntax);
}

// The units as the program carries them: their texts one after the other, and where each
// one's text before and after the data lies in them, the plain units first, then the decoder
// units by processor and syntax. Offsets rather than pointers, so that nothing in them needs
// relocating when the program starts.
struct Span {
  std::uint16_t start;
  std::uint16_t size;
};

struct PlacedUnit {
  Span before;
  Span after;
  bool decorated;  // the data's label begins with the unit's decoration, "_"
};

constexpr std::size_t unit_count = std::size(plain_units) + std::size(decoder_units) * 4;

constexpr const Unit& unit_source(std::size_t index) noexcept {
  return index < std::size(plain_units) ? plain_units[index]
                                        : decoder_units[(index - 4) / 4][(index - 4) % 4];
}

constexpr bool same_pieces(const Pieces& a, const Pieces& b) noexcept {
  for (std::size_t i = 0; i < a.size(); ++i) {
    if ((a[i] == nullptr) != (b[i] == nullptr) ||
        (a[i] != nullptr && std::string_view(a[i]) != std::string_view(b[i]))) {
      return false;
    }
  }
  return true;
}

constexpr bool same_unit(const Unit& a, const Unit& b) noexcept {
  return same_pieces(a.before, b.before) && same_pieces(a.after, b.after) &&
         a.decoration == b.decoration;
}

// Every distinct unit's text, once: the C unit serves every processor.
template <typename Visit>
constexpr void for_each_distinct_unit(Visit visit) noexcept {
  for (std::size_t index = 0; index < unit_count; ++index) {
    std::size_t first = 0;
    while (!same_unit(unit_source(first), unit_source(index))) {
      ++first;
    }
    visit(index, first);
  }
}

constexpr std::size_t unit_texts_size = [] {
  std::size_t size = 0;
  for_each_distinct_unit([&size](std::size_t index, std::size_t first) {
    if (first == index) {
      for (const Pieces* pieces : {&unit_source(index).before, &unit_source(index).after}) {
        for (const char* piece : *pieces) {
          size += piece != nullptr ? std::string_view(piece).size() : 0;
        }
      }
    }
  });
  return size;
}();

struct UnitTexts {
  std::array<char, unit_texts_size> text;
  std::array<PlacedUnit, unit_count> units;
};

constexpr UnitTexts unit_texts = [] {
  UnitTexts texts{};
  std::size_t at = 0;
  const auto place = [&texts, &at](const Pieces& pieces) {
    const std::size_t start = at;
    for (const char* piece : pieces) {
      for (const char c : std::string_view(piece != nullptr ? piece : "")) {
        texts.text[at++] = c;
      }
    }
    return Span{static_cast<std::uint16_t>(start), static_cast<std::uint16_t>(at - start)};
  };
  for_each_distinct_unit([&texts, &place](std::size_t index, std::size_t first) {
    const Unit& unit = unit_source(index);
    texts.units[index] =
        first == index ? PlacedUnit{place(unit.before), place(unit.after), !unit.decoration.empty()}
                       : texts.units[first];
  });
  return texts;
}();
static_assert(unit_texts_size < 65536, "the units' offsets are 16-bit");

const PlacedUnit& unit_of(const ListingStyle& style) noexcept {
  return unit_texts
      .units[style.decoder ? std::size(plain_units) + static_cast<std::size_t>(style.cpu) * 4 +
                                 index_of(style.syntax)
                           : index_of(style.syntax)];
}

std::string_view text_of(Span span) noexcept {
  return {unit_texts.text.data() + span.start, span.size};
}

// The most bytes a text of the layout or unit expands to, with the longest label and count.
constexpr std::size_t expanded_bound(std::string_view pattern) noexcept {
  std::size_t bound = pattern.size();
  for (std::size_t at = 0; at + 3 <= pattern.size(); ++at) {
    if (pattern[at] == '{' && pattern[at + 2] == '}') {
      bound += pattern[at + 1] == 'L' ? max_label_length + 1 : pattern[at + 1] == 'N' ? 20 : 0;
    }
  }
  return bound;
}

constexpr std::size_t expanded_bound(const Pieces& pieces) noexcept {
  std::size_t bound = 0;
  for (const char* piece : pieces) {
    bound += piece != nullptr ? expanded_bound(std::string_view(piece)) : 0;
  }
  return bound;
}

constexpr bool units_fit(std::size_t start_room, std::size_t head_room,
                         std::size_t finish_room) noexcept {
  for (const auto& units : decoder_units) {
    for (std::size_t i = 0; i < 4; ++i) {
      const Layout& layout = layouts[i];
      const std::size_t finish =
          expanded_bound(layout.empty) + expanded_bound(layout.full_tail) +
          std::max(expanded_bound(plain_units[i].after), expanded_bound(units[i].after));
      if (expanded_bound(units[i].before) + expanded_bound(layout.head) > start_room ||
          expanded_bound(layout.head) + expanded_bound(layout.line_break) + 8 > head_room ||
          finish > finish_room) {
        return false;
      }
    }
  }
  return true;
}

// Copies text with its fields filled in: the label, after decoration, and the count.
char* expand(std::string_view pattern, std::string_view decoration, const ListingStyle& style,
             std::uint64_t count, char* out) noexcept {
  const std::string_view label(style.label.data(), std::min(style.label.size(), max_label_length));
  const Decimal number(count);
  for (std::size_t at = 0; at < pattern.size();) {
    const std::string_view rest(pattern.data() + at, pattern.size() - at);
    if (rest.starts_with("{L}")) {
      out = std::copy(decoration.begin(), decoration.end(), out);
      out = std::copy(label.begin(), label.end(), out);
      at += 3;
    } else if (rest.starts_with("{N}")) {
      out = std::copy(number.view().begin(), number.view().end(), out);
      at += 3;
    } else {
      *out++ = pattern[at++];
    }
  }
  return out;
}

}  // namespace

ListingWriter::ListingWriter(const ListingStyle& style) noexcept
    : style_(style), decoration_(unit_of(style).decorated ? "_" : "") {
  static_assert(units_fit(max_start_size, max_head_size, max_finish_size),
                "a layout or unit outgrows the room its callers make");
}

char* ListingWriter::start(char* out) const noexcept {
  out = expand(text_of(unit_of(style_).before), {}, style_, 0, out);
  // MASM's head is the whole listing of an empty text too, so it need not wait for a code.
  if (style_.syntax == Syntax::masm) {
    out = expand(layouts[0].head, decoration_, style_, 0, out);
  }
  return out;
}

// A line break waits for the code that follows it, since MASM's comes after that code's comma.
char* ListingWriter::put(const unsigned char* codes, std::size_t count, char* out) noexcept {
  const Layout& layout = layouts[index_of(style_.syntax)];
  while (count > 0) {
    if (count_ == 0 || on_line_ == style_.per_line) {
      if (count_ == 0 && style_.syntax != Syntax::masm) {
        out = expand(layout.head, decoration_, style_, 0, out);
      } else if (count_ != 0) {
        out = std::copy(layout.line_break.begin(), layout.line_break.end(), out);
      }
      out = put_packed_forms(plain_forms, codes, 1, out);
      on_line_ = 1;
      ++count_;
      ++codes;
      --count;
      continue;
    }
    const std::size_t run = std::min<std::size_t>(count, style_.per_line - on_line_);
    out = put_packed_forms(*layout.next, codes, run, out);
    on_line_ += static_cast<std::uint32_t>(run);
    count_ += run;
    codes += run;
    count -= run;
  }
  return out;
}

char* ListingWriter::finish(char* out) const noexcept {
  const Layout& layout = layouts[index_of(style_.syntax)];
  if (count_ == 0) {
    if (style_.syntax != Syntax::masm) {
      out = expand(layout.empty, decoration_, style_, 0, out);
    }
  } else {
    out = expand(on_line_ == style_.per_line ? layout.full_tail : layout.tail, decoration_, style_,
                 0, out);
  }
  return expand(text_of(unit_of(style_).after), {}, style_, count_, out);
}

}  // namespace offsetdb
