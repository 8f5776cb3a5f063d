// The listing writer. Each syntax is a layout of the data and, for a decoder unit, the text
// around it; "{L}" in them stands for the label and "{N}" for the number of codes.
#include "listing/listing_writer.hpp"

#include <algorithm>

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

struct Unit {
  std::string_view before;  // before the data
  std::string_view after;   // after it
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
    {"", ""},
    {"", ""},
    {"", ""},
    {"", "enum { {L}_len = {N} };\n"},
};

constexpr Unit decoder_units[] = {
    {"; {L}: the codes of a text, {L}_len: their number, and {L}_decode, which turns them\n"
     "; back into the text in place. Microsoft x64 calling convention.\n"
     "PUBLIC {L}, {L}_len, {L}_decode\n"
     ".data\n",
     "\n"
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
    {"; {L}: the codes of a text, {L}_len: their number, and {L}_decode, which turns them\n"
     "; back into the text in place. System V x86-64 calling convention.\n"
     "        global  {L}, {L}_len, {L}_decode\n"
     "        section .data\n",
     "        section .rodata\n"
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
    {"# {L}: the codes of a text, {L}_len: their number, and {L}_decode, which turns them\n"
     "# back into the text in place. System V x86-64 calling convention.\n"
     "        .data\n"
     "        .globl  {L}\n",
     "        .section .rodata\n"
     "        .balign 8\n"
     "        .globl  {L}_len\n"
     "{L}_len:\n"
     "        .quad   {N}\n"
     "        .text\n"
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
    {"/* {L}: the codes of a text, {L}_len: their number, and {L}_decode, which turns them\n"
     "   back into the text in place. */\n"
     "#include <stddef.h>\n"
     "\n"
     "#ifdef __cplusplus\n"
     "extern \"C\" {\n"
     "#endif\n"
     "\n",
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
     "#endif\n"},
};

constexpr std::size_t index_of(Syntax syntax) noexcept {
  return static_cast<std::size_t>(syntax);
}

// The most bytes a text of the layout or unit expands to, with the longest label and count.
constexpr std::size_t expanded_bound(std::string_view pattern) noexcept {
  std::size_t bound = pattern.size();
  for (std::size_t at = 0; at + 3 <= pattern.size(); ++at) {
    const std::string_view field = pattern.substr(at, 3);
    bound += field == "{L}" ? max_label_length : field == "{N}" ? 20 : 0;
  }
  return bound;
}

constexpr bool units_fit(std::size_t start_room, std::size_t head_room,
                         std::size_t finish_room) noexcept {
  for (std::size_t i = 0; i < 4; ++i) {
    const Layout& layout = layouts[i];
    const std::size_t finish =
        expanded_bound(layout.empty) + expanded_bound(layout.full_tail) +
        std::max(expanded_bound(plain_units[i].after), expanded_bound(decoder_units[i].after));
    if (expanded_bound(decoder_units[i].before) + expanded_bound(layout.head) > start_room ||
        expanded_bound(layout.head) + expanded_bound(layout.line_break) + 8 > head_room ||
        finish > finish_room) {
      return false;
    }
  }
  return true;
}

// Copies text with its fields filled in.
char* expand(std::string_view pattern, const ListingStyle& style, std::uint64_t count,
             char* out) noexcept {
  const std::string_view label(style.label.data(), std::min(style.label.size(), max_label_length));
  const Decimal number(count);
  for (std::size_t at = 0; at < pattern.size();) {
    const std::string_view rest(pattern.data() + at, pattern.size() - at);
    if (rest.starts_with("{L}") || rest.starts_with("{N}")) {
      const std::string_view field = rest[1] == 'L' ? label : number.view();
      out = std::copy(field.begin(), field.end(), out);
      at += 3;
    } else {
      *out++ = pattern[at++];
    }
  }
  return out;
}

}  // namespace

ListingWriter::ListingWriter(const ListingStyle& style) noexcept : style_(style) {
  static_assert(units_fit(max_start_size, max_head_size, max_finish_size),
                "a layout or unit outgrows the room its callers make");
}

char* ListingWriter::start(char* out) const noexcept {
  const Unit& unit = (style_.decoder ? decoder_units : plain_units)[index_of(style_.syntax)];
  out = expand(unit.before, style_, 0, out);
  // MASM's head is the whole listing of an empty text too, so it need not wait for a code.
  if (style_.syntax == Syntax::masm) {
    out = expand(layouts[0].head, style_, 0, out);
  }
  return out;
}

// A line break waits for the code that follows it, since MASM's comes after that code's comma.
char* ListingWriter::put(const unsigned char* codes, std::size_t count, char* out) noexcept {
  const Layout& layout = layouts[index_of(style_.syntax)];
  while (count > 0) {
    if (count_ == 0 || on_line_ == style_.per_line) {
      if (count_ == 0 && style_.syntax != Syntax::masm) {
        out = expand(layout.head, style_, 0, out);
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
      out = expand(layout.empty, style_, 0, out);
    }
  } else {
    out = expand(on_line_ == style_.per_line ? layout.full_tail : layout.tail, style_, 0, out);
  }
  const Unit& unit = (style_.decoder ? decoder_units : plain_units)[index_of(style_.syntax)];
  return expand(unit.after, style_, count_, out);
}

}  // namespace offsetdb
