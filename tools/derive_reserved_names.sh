#!/usr/bin/env bash
# Derives the names that the assemblers' tools refuse as a label, from the tools themselves, and
# writes src/targets/reserved_names.inc; tools/derive_c_names.sh derives the C compilers' and
# the C preprocessor's. Run it again when the tools change:
#   tools/derive_reserved_names.sh build/test/offsetdb
#
# The assemblers: every word of their own tables (the strings of nasm, yasm, fasm and LLVM's
# x86 libraries, from llvm-14-dev) that fails one of a syntax's tools as the label of a listing or of a unit that
# offsetdb writes: llvm-ml (64- and 32-bit) and yasm for MASM's, nasm, yasm and fasm for nasm's,
# GNU as for its own, for x86-64 and for 32-bit x86.
# The GNU as of each processor whose tool record names it (AArch64, 32-bit ARM and RISC-V, with
# the code that takes a label's address): every word of its own strings, as the label of
# a unit for that processor and of code that takes the label's address, must pass; the script
# stops if one ever fails, since the program has no table for them (it refuses their register
# names by rule, as it does x86's, although their tools take them for symbols where a symbol
# may stand).
# Beside each name, a mark: which of the syntax's tools refused it (a bit each, in the order of
# the tools named below) and what they take it for, classified by GNU as for the assemblers'
# words (a register when `push %NAME` finds no bad register, an instruction when NAME alone is
# no unknown instruction). The kinds are the numbers of ReservedKind in
# src/targets/target_types.hpp.
set -euo pipefail
# shellcheck source=tools/reserved_tables.sh
. "$(dirname "$0")/reserved_tables.sh"
derive_setup "$1"
out=src/targets/reserved_names.inc
# The 32-bit x86 of MASM's and nasm's units.
x86_32=$(rows name syntaxes size_bits | awk -F '\t' '$2 ~ /(^| )masm( |$)/ && $3 == 32 { print $1 }')

# --- the assemblers --------------------------------------------------------------------------
{
  for tool in nasm yasm fasm; do strings -n 2 "$(readlink -f "$(command -v $tool)")"; done
  # LLVM's x86 instruction table and its MASM and x86 parsers (package llvm-14-dev)
  for library in X86Desc X86AsmParser MCParser; do
    strings -n 2 "/usr/lib/llvm-14/lib/libLLVM$library.a"
  done
} | grep -E '^[A-Za-z][A-Za-z0-9_]{0,11}$' | tr 'A-Z' 'a-z' | sort -u > "$work/words"
strings "$(command -v nasm)" | grep -oE '^__\?[A-Z_]+\?__' | tr -d '?' | sort -u \
  > "$work/nasm_macros"
cat "$work/words" "$work/nasm_macros" > "$work/asm_candidates"
for syntax in masm nasm gas; do
  "$program" -s "$syntax" -n "$placeholder" --decoder -o "$work/unit.$syntax" "$work/text"
  "$program" -s "$syntax" -n "$placeholder" --decoder --cpu="$x86_32" -o "$work/unit32.$syntax" \
    "$work/text"
  "$program" -s "$syntax" -n "$placeholder" -o "$work/listing.$syntax" "$work/text"
done

# The candidates that a tool refuses, one run each: in a file of many, one that opens a
# construct (COMMENT, struc, absolute) would make every later one fail.
refused_alone() {  # refused_alone TEMPLATE TOOL_BIT COMMAND...: each refused name and the bit
  local template=$1 bit=$2
  shift 2
  export placeholder template work bit
  xargs -P "$jobs" -I '{}' sh -c '
    dir=$(mktemp -d "$work/one.XXXXXX")
    sed "s/$placeholder/{}/g" "$template" > "$dir/one.asm"
    cd "$dir" && '"$*"' > /dev/null 2>&1 || echo "{} $bit"
    rm -rf "$dir"' < "$work/asm_candidates"
}

printf '.data\n' > "$work/listing32.masm"
cat "$work/listing.masm" >> "$work/listing32.masm"
printf '\nEND\n' >> "$work/listing32.masm"
# The tools of each syntax, in the order of their bits; the program names them in this order.
{
  refused_alone "$work/unit.masm" 1 llvm-ml-14 -m64 /c /Foone.obj one.asm
  refused_alone "$work/listing32.masm" 1 llvm-ml-14 -m32 /c /Foone.obj one.asm
  refused_alone "$work/unit32.masm" 1 llvm-ml-14 -m32 /c /Foone.obj one.asm
  refused_alone "$work/listing.masm" 2 yasm -f bin -o one.bin one.asm
} > "$work/masm_tagged"
{
  refused_alone "$work/listing.nasm" 1 nasm -f bin -w+all -Werror -o one.bin one.asm
  refused_alone "$work/unit.nasm" 1 nasm -f elf64 -w+all -Werror -o one.o one.asm
  refused_alone "$work/unit32.nasm" 1 nasm -f elf32 -w+all -Werror -o one.o one.asm
  refused_alone "$work/listing.nasm" 2 yasm -f bin -o one.bin one.asm
  refused_alone "$work/listing.nasm" 4 fasm -m 65536 one.asm one.bin
} > "$work/nasm_tagged"
{
  refused_alone "$work/listing.gas" 1 as --64 --fatal-warnings -o one.o one.asm
  refused_alone "$work/unit.gas" 1 as --64 --fatal-warnings -o one.o one.asm
  refused_alone "$work/unit32.gas" 1 as --32 --fatal-warnings -o one.o one.asm
} > "$work/gas_tagged"

# What GNU as takes each x86 word for: the numbers of the lines where it finds no such register
# (or instruction), in both its modes, are the words that are none.
none_in_both() {  # none_in_both HEAD FORM ERROR: the words GNU as, 64- and 32-bit, finds none of
  { echo "$1"; sed "$2" "$work/asm_candidates"; } > "$work/forms.s"
  for mode in --64 --32; do
    { as "$mode" -o "$work/forms.o" "$work/forms.s" 2>&1 || true; } |
      sed -n "s/^[^:]*forms\.s:\([0-9]*\): Error: $3.*/\1/p" | sort -u
  done | sort | uniq -d | while read -r line; do sed -n "$((line - 1))p" "$work/asm_candidates"; done |
    sort -u
}
none_in_both .att_syntax 's/.*/\tpush %&/' 'bad register name' > "$work/no_register"
none_in_both '.intel_syntax noprefix' 's/.*/\t&/' 'no such instruction' > "$work/no_instruction"

# A label opens no construct in GNU as, so one file holds the units of every candidate.
# The processors whose tool record names their GNU as and the code that takes a label's address.
while IFS=$'\t' read -r cpu assembler uses; do
  strings -n 2 "$(readlink -f "$(command -v "${assembler%% *}")")" |
    grep -E '^[A-Za-z_][A-Za-z0-9_]{0,11}$' | sort -u > "$work/$cpu.words"
  while read -r word; do
    "$program" -s gas --cpu="$cpu" -n "$word" --decoder -o - "$work/text" 2> /dev/null ||
      continue  # refused already, by rule
    # shellcheck disable=SC2059
    printf "        .text\n$word""_use:\n $uses" "$word" "$word" "$word"
  done < "$work/$cpu.words" > "$work/$cpu.s"
  if ! errors=$($assembler --fatal-warnings -o "$work/$cpu.o" "$work/$cpu.s" 2>&1); then
    echo "$assembler refuses a label: $(head -n 3 <<< "$errors")" >&2
    exit 1
  fi
done < <(rows name gnu_as label_uses | awk -F '\t' '$3 != ""' | cut -f 1,2,3)

# A table without a pointer per name, which the loader would have to relocate at every start:
# the names one after the other, and where each begins, with the end of the last at the end.
# Each name's mark: its kind times 16 and the bits of the tools that refused it.
mark() {  # mark TAGGED KIND_COMMAND: the sorted names and their marks, from "name bit" lines
  local name tools
  awk '!(($1, $2) in seen) { seen[$1, $2]; bits[$1] += $2 } END { for (n in bits) print n, bits[n] }' \
    "$1" | sort |
    while read -r name tools; do echo "$name $((($($2 "$name") << 4) | tools))"; done
}
asm_kind() {  # register 0, instruction 1, macro 5, a word of the tools' own 3
  if grep -qxF "$1" "$work/nasm_macros"; then echo 5
  elif ! grep -qxF "$1" "$work/no_register"; then echo 0
  elif ! grep -qxF "$1" "$work/no_instruction"; then echo 1
  else echo 3; fi
}
for syntax in masm nasm gas; do mark "$work/${syntax}_tagged" asm_kind > "$work/${syntax}_marked"; done
for syntax in masm nasm gas; do cut -d' ' -f1 "$work/${syntax}_marked" > "$work/${syntax}_refused"; done

table() {  # table NAME FILE MARKED: the names of FILE, marked as the "name mark" lines of MARKED
  cut -d' ' -f2 "$3" > "$work/$1_marks"
  reserved_table "$1" OFFSETDB_WITH_THEM OFFSETDB_WITH_THEM "$2" marks uint8_t "$work/$1_marks"
}
{
  echo "// The names each syntax's tools refuse as a label, derived from the tools themselves by"
  echo "// tools/derive_reserved_names.sh: do not edit. Each table is sorted; the assemblers' words"
  echo "// are in lower case and refused in any case, nasm's macros as they are written. A table is"
  echo "// NAME_names, the names one after the other, and NAME_starts, where each begins; NAME_marks"
  echo "// holds each name's kind (a ReservedKind) times 16 and the bits of the tools that refused it."
  echo "// The C compilers' are in reserved_names_c.inc, which tools/derive_c_names.sh derives."
  echo "// From: $(nasm -v); $(yasm --version | head -1);"
  fasm_version=$( (fasm 2>&1 || true) | sed -n 's/^flat assembler  version //p')
  llvm_version=$(dpkg-query -W -f='${Version}' llvm-14 2>/dev/null || echo 14)
  echo "// fasm $fasm_version; llvm-ml $llvm_version; $(as --version | head -1);"
  # shellcheck disable=SC2046  # a list of words
  echo "// the cross compilers and assemblers of gcc $(gcc_versions $(rows compiler label_uses |
    awk -F '\t' '$2 != "" { print $1 }'))."
  echo "// SPIM's, refused as they are written, are tools/spim_reserved_names.txt, which"
  echo "// tools/derive_spim_names.sh derives from spim."
  reserved_file_head
  echo "// Apart from every other constant, where the build asks for it (ELF): the kernel maps up to"
  echo "// 64 KiB around each page a program reads, and every run would count these in its memory."
  echo "#if OFFSETDB_NAMES_APART"
  echo "#define OFFSETDB_WITH_THEM [[gnu::section(\".offsetdb_names\")]]"
  echo "#define OFFSETDB_APART alignas(65536) OFFSETDB_WITH_THEM"
  echo "#else"
  echo "#define OFFSETDB_WITH_THEM"
  echo "#define OFFSETDB_APART"
  echo "#endif"
  echo
  echo "namespace offsetdb::reserved_names {"
  echo
  table masm "$work/masm_refused" "$work/masm_marked"
  table nasm "$work/nasm_refused" "$work/nasm_marked"
  table gas "$work/gas_refused" "$work/gas_marked"
  # SPIM's are its instructions and pseudo-instructions, and the labels of its start-up code.
  awk '{ print $0, ($0 == "__start" || $0 == "__eoth" || $0 == "main" ? 8 : 1) * 16 + 1 }' \
    tools/spim_reserved_names.txt > "$work/spim_marked"
  table spim tools/spim_reserved_names.txt "$work/spim_marked"
  echo "}  // namespace offsetdb::reserved_names"
} > "$out"
wc -l "$work"/*_refused
