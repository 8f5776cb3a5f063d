#!/usr/bin/env bash
# Finds, by trying, the longest name that each tool of the program's pairs takes: two names of
# one length that differ only in their last character, defined in one file and used from
# another, assembled or compiled and linked where the tool links, must stay two names with
# their own values. Prints each tool's limit, or "none" where it took names of 4096 characters.
# The GNU binutils and GCCs are those of the processors' tool records (targets.tsv, which the
# build writes beside the program), each once:
#   tools/derive_name_limits.sh build/test/offsetdb
# The limits below the program's own 240 and the decorations of the units are what the rows of
# src/targets/targets.hpp hold: a syntax's name_limit, a processor's c_name_limit and
# c_data_limit; the program takes from them each pair's longest label.
set -uo pipefail
table=$(dirname "$(realpath "$1")")/targets.tsv
rows=$(cd "$(dirname "$0")" && pwd)/target_rows.sh
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export LC_ALL=C
cd "$work" || exit 1
ceiling=4096

# Two names of length N, "L" and letters, the last character A and B.
names() {
  local stem
  stem=L$(head -c $(($1 - 2)) /dev/zero | tr '\0' a)
  a=${stem}A b=${stem}B
}

# Each tool: a function that succeeds when it keeps two names of length N apart.
cc65_names() {
  names "$1"
  printf 'int %s = 1;\nint %s = 2;\n' "$a" "$b" > t.c && cc65 -o t.s t.c > /dev/null 2>&1
}
ca65_ld65() {
  names "$1"
  printf '.export %s, %s\n.data\n%s: .byte 1\n%s: .byte 2\n' "$a" "$b" "$a" "$b" > d.s
  printf '.import %s, %s\n.rodata\n.word %s, %s\n' "$a" "$b" "$a" "$b" > u.s
  printf 'MEMORY { M: start = 0, size = $10000, file = %%O; }\nSEGMENTS { DATA: load = M, type = rw; RODATA: load = M, type = ro; }\n' > m.cfg
  ca65 -o d.o d.s && ca65 -o u.o u.s && ld65 -C m.cfg -o t.bin d.o u.o &&
    [ "$(od -An -tx1 t.bin | tr -d ' \n')" = 010200000100 ]
} > /dev/null 2>&1
sdcc_names() {  # names sdcc refers to
  names "$1"
  printf 'extern char %s[], %s[];\nchar f(void) { return %s[0] + %s[0]; }\n' "$a" "$b" "$a" "$b" > t.c
  sdcc -mz80 -c -o t.rel t.c && [ "$(grep -c "^S _$a Ref\|^S _$b Ref" t.rel)" = 2 ]
} > /dev/null 2>&1
sdcc_arrays() {  # arrays sdcc initialises, whose bytes it writes under __xinit__NAME
  names "$1"
  printf 'char %s[] = {1};\nchar %s[] = {2};\n' "$a" "$b" > t.c && sdcc -mz80 -c -o t.rel t.c
} > /dev/null 2>&1
sdas_sdld() {
  names "$1"
  printf '.globl %s, %s\n.area _DATA\n%s: .db 1\n%s: .db 2\n' "$a" "$b" "$a" "$b" > d.s
  printf '.globl %s, %s\n.area _CODE\n.dw %s, %s\n' "$a" "$b" "$a" "$b" > u.s
  sdasz80 -o d.rel d.s && sdasz80 -o u.rel u.s && sdldz80 -n -i t.ihx d.rel u.rel
} > /dev/null 2>&1
binary_listing() {  # binary_listing TOOL...: db of two names and a dw of both, to a flat file
  names "$1"
  shift
  printf '%s db 1\n%s db 2\ndw %s, %s\n' "$a" "$b" "$a" "$b" > t.asm
  "$@" && [ "$(od -An -tx1 t.bin | tr -d ' \n')" = 010200000100 ]
} > /dev/null 2>&1
nasm_names() { binary_listing "$1" nasm -f bin -o t.bin t.asm; }
yasm_names() { binary_listing "$1" yasm -f bin -o t.bin t.asm; }
fasm_names() { binary_listing "$1" fasm t.asm t.bin; }
llvm_ml_names() {
  names "$1"
  printf '.data\n%s DB 1\n%s DB 2\nPUBLIC %s, %s\nEND\n' "$a" "$b" "$a" "$b" > t.asm
  llvm-ml-14 -m64 /c /Fot.obj t.asm && [ "$(nm t.obj | grep -c " L")" = 2 ]
} > /dev/null 2>&1
gnu_as_ld() {  # gnu_as_ld PREFIX N
  names "$2"
  printf '\t.data\n\t.globl %s, %s\n%s: .byte 1\n%s: .byte 2\n' "$a" "$b" "$a" "$b" > d.s
  printf '\t.data\n\t.globl _start\n_start: .long %s, %s\n' "$a" "$b" > u.s
  "${1}as" -o d.o d.s && "${1}as" -o u.o u.s && "${1}ld" -o t d.o u.o &&
    [ "$(nm t | grep -c " L")" = 2 ]
} > /dev/null 2>&1
gcc_names() {  # gcc_names COMPILER N
  names "$2"
  printf 'signed char %s[] = {1};\nsigned char %s[] = {2};\n' "$a" "$b" > t.c
  "$1" -c -o t.o t.c && [ "$(nm t.o | grep -c " L")" = 2 ]
} > /dev/null 2>&1
spim_names() {
  names "$1"
  printf '\t.data\n%s: .byte 65\n%s: .byte 66\n\t.text\nmain: lb $a0, %s\n li $v0, 11\n syscall\n lb $a0, %s\n li $v0, 11\n syscall\n jr $ra\n' \
    "$a" "$b" "$a" "$b" > t.s
  [ "$(spim -file t.s < /dev/null 2>&1 | tail -n 1)" = AB ]
}

limit() {  # limit TEST...: the longest length TEST takes, by bisection; "none" past the ceiling
  if "$@" "$ceiling"; then
    echo none
    return
  fi
  local low=2 high=$ceiling middle
  while [ $((high - low)) -gt 1 ]; do
    middle=$(((low + high) / 2))
    if "$@" "$middle"; then low=$middle; else high=$middle; fi
  done
  echo "$low"
}

# The binutils of each GNU as of the rows, named as it is (no prefix for the machine's own), and
# each GCC of their C, each once.
tools=("cc65:cc65_names" "ca65 and ld65:ca65_ld65" "sdcc, names it refers to:sdcc_names"
  "sdcc, arrays it initialises:sdcc_arrays" "sdasz80 and sdldz80:sdas_sdld" "nasm:nasm_names"
  "yasm:yasm_names" "fasm:fasm_names" "llvm-ml:llvm_ml_names")
while read -r assembler _; do
  prefix=${assembler%as}
  tools+=("${prefix:-GNU }as and ${prefix}ld:gnu_as_ld '$prefix'")
done < <("$rows" "$table" cpu gnu_as | awk '$1 != "" && !seen[$1]++')
while read -r compiler; do
  tools+=("$compiler:gcc_names $compiler")
done < <("$rows" "$table" cpu c_compilers | tr ' ' '\n' | grep -e 'gcc$' | awk '!seen[$0]++')
tools+=("spim:spim_names")
for tool in "${tools[@]}"; do
  eval "test_command=(${tool#*:})"
  printf '%s: %s\n' "${tool%%:*}" "$(limit "${test_command[@]}")"
done
