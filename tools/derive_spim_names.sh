#!/usr/bin/env bash
# Derives the names SPIM refuses as the label of a unit for it, from spim itself, and writes
# them, sorted, one a line, to tools/spim_reserved_names.txt. Run it again when spim changes:
#   tools/derive_spim_names.sh build/test/offsetdb
#
# The candidates are the words of spim's own strings (its table of instructions and
# pseudo-instructions among them) and every ending of each, since a compiler keeps a string
# that ends another only once; and the words of the exception handler spim loads before every
# program. Each candidate labels a unit, the one offsetdb --decoder -s spim writes, joined
# with a program that takes the label's address, loads NAME_len, calls NAME_decode and prints
# the text; spim refuses the candidate when that program does not print what it prints under
# a plain name. Names are case-sensitive in SPIM: "add" is refused, "ADD" is not. The names
# the exception handler defines (__start) are refused too, and main, which every program for
# SPIM defines.
set -euo pipefail
program=$(realpath "$1")
cd "$(dirname "$0")/.."
out=tools/spim_reserved_names.txt
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export LC_ALL=C
placeholder=Zq9placeholder

{
  strings -n 1 "$(readlink -f "$(command -v spim)")"
  cat /usr/lib/spim/exceptions.s
} | grep -oE '[A-Za-z_][A-Za-z0-9_]*' | grep -E '^.{1,16}$' |
  awk '{ for (i = 1; i <= length($0); i++) print substr($0, i) }' |
  grep -E '^[A-Za-z_]' | sort -u > "$work/candidates"

printf 'Hi' > "$work/text"
{
  "$program" --decoder -s spim -n "$placeholder" -o - "$work/text"
  cat << EOF
        .text
        .globl  main
main:   la      \$a0, $placeholder
        lw      \$a1, ${placeholder}_len
        jal     ${placeholder}_decode
        nop
        la      \$a0, $placeholder
        li      \$v0, 4
        syscall
        li      \$v0, 10
        syscall
EOF
} > "$work/program.s"
# print_string ends the text at the first zero, the padding .align 2 puts after it.
spim -file "$work/program.s" > "$work/expected" 2>&1
tail -n 1 "$work/expected" | grep -qx 'Hi' || {
  echo "spim does not run the unit under a plain name: $(tail -n 3 "$work/expected")" >&2
  exit 1
}

export placeholder work
# shellcheck disable=SC2016 # expanded by the shell each candidate runs in
xargs -P "$(nproc)" -I '{}' sh -c '
  dir=$(mktemp -d "$work/one.XXXXXX")
  sed "s/$placeholder/{}/g" "$work/program.s" > "$dir/program.s"
  timeout 10 spim -file "$dir/program.s" > "$dir/out" 2>&1 < /dev/null || true
  cmp -s "$dir/out" "$work/expected" || echo "{}"
  rm -rf "$dir"' < "$work/candidates" | sort -u > "$out"
echo "$(wc -l < "$work/candidates") candidates, $(wc -l < "$out") refused: $out"
