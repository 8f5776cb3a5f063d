#!/usr/bin/env bash
# Derives the names that the 8-bit machines' assemblers refuse as a label, from the tools
# themselves, and writes ca65's to src/targets/reserved_names_8bit.inc. The machines are those
# whose tool record names tests/check_8bit.sh, each with the assembler of its unit's syntax (its
# GNU as, for gas, is its record's). Run it again when the tools change:
#   tools/derive_8bit_reserved_names.sh build/test/offsetdb
# The candidates are every word of the tool's own strings and every single letter, each in
# lower and in upper case; a candidate is refused when the tool fails on the listing or on the
# unit labelled with it (ca65; sdasz80 and sdldz80; GNU as), each candidate alone. A word
# refused in both cases is written in lower case and stands for every case; a word refused in
# one case only would be written as the tool refuses it. sdasz80 and GNU as refused none: the
# script stops if one ever does, since the program has no table for them (it refuses their
# register names by rule, as it does the other processors').
set -euo pipefail
# shellcheck source=tools/reserved_tables.sh
. "$(dirname "$0")/reserved_tables.sh"
derive_setup "$1"
producer=("$program")

# derive NAME TOOL CPU SYNTAX CHECK: CHECK assembles one.s (the listing) and unit.s (the unit)
# in the current folder; prints the refused candidates.
derive() {
  local name=$1 tool=$2 cpu=$3 syntax=$4 check=$5
  "${producer[@]}" --cpu="$cpu" -s "$syntax" -n "$placeholder" -o "$work/$name.listing" \
    "$work/text"
  "${producer[@]}" --cpu="$cpu" -s "$syntax" --decoder -n "$placeholder" -o "$work/$name.unit" \
    "$work/text"
  {
    strings -n 2 "$(readlink -f "$(command -v "$tool")")" | grep -E '^[A-Za-z_][A-Za-z0-9_]{0,11}$'
    printf '%s\n' {a..z}
  } | tr 'A-Z' 'a-z' | sort -u > "$work/$name.words"
  { cat "$work/$name.words"; tr 'a-z' 'A-Z' < "$work/$name.words"; } > "$work/$name.candidates"
  export placeholder work name check
  xargs -P "$jobs" -I '{}' sh -c '
    dir=$(mktemp -d "$work/one.XXXXXX")
    cd "$dir"
    sed "s/$placeholder/{}/g" "$work/$name.listing" > one.s
    sed "s/$placeholder/{}/g" "$work/$name.unit" > unit.s
    { '"$check"'; } > /dev/null 2>&1 || echo "{}"
    cd "$work" && rm -rf "$dir"' < "$work/$name.candidates" | sort > "$work/$name.refused"
  # Refused in both cases: the word in lower case; in one case only: as refused.
  tr 'A-Z' 'a-z' < "$work/$name.refused" | sort | uniq -d > "$work/$name.both"
  {
    cat "$work/$name.both"
    tr 'A-Z' 'a-z' < "$work/$name.refused" | paste -d ' ' - "$work/$name.refused" |
      sort | join -v 1 - "$work/$name.both" | cut -d ' ' -f 2
  } | sort -u
}

# The machines that tests/check_8bit.sh proves, each with the syntax of its assembler's unit.
while IFS=$'\t' read -r cpu syntaxes gnu_as; do
  for syntax in $syntaxes; do
    case $syntax in
    ca65)
      ca65_cpu=$cpu
      derive "$cpu" ca65 "$cpu" ca65 'ca65 -o one.o one.s && ca65 -o unit.o unit.s' > "$work/ca65.table"
      ;;
    sdas) derive "$cpu" sdasz80 "$cpu" sdas 'sdasz80 -o one.rel one.s && sdasz80 -o unit.rel unit.s &&
      sdldz80 -n -i one.ihx one.rel && sdldz80 -n -i unit.ihx unit.rel' > "$work/$cpu.none" ;;
    gas) derive "$cpu" "${gnu_as%% *}" "$cpu" gas "$gnu_as -o one.o one.s && $gnu_as -o unit.o unit.s" \
      > "$work/$cpu.none" ;;
    esac
  done
done < <(rows name script syntaxes gnu_as | awk -F '\t' '$2 == "check_8bit.sh"' | cut -f 1,3,4)
for none in "$work"/*.none; do
  if [ -s "$none" ]; then
    echo "derive_8bit_reserved_names.sh: $(basename "$none" .none) now refuses:" $(cat "$none") >&2
    exit 1
  fi
done
{
  echo "// The names ca65 refuses as a label, derived from it by"
  echo "// tools/derive_8bit_reserved_names.sh: do not edit. Sorted, in lower case, refused in any"
  echo "// case: the $ca65_cpu's mnemonics, its index registers, and ca65's address-size prefixes;"
  echo "// ca65_marks holds each one's kind (a ReservedKind) times 16 and the bit of ca65."
  echo "// From: $(ca65 --version 2>&1 | head -1)."
  reserved_file_head
  echo "namespace offsetdb::reserved_names {"
  echo
  # Each name's kind (a ReservedKind) times 16 and ca65's bit: a register, an address-size
  # prefix (an operator) or a mnemonic.
  awk '{ kind = /^[axy]$/ ? 0 : /^[fz]$/ ? 2 : 1; printf "%d\n", kind * 16 + 1 }' \
    "$work/ca65.table" > "$work/ca65.marks"
  reserved_table ca65 "" "" "$work/ca65.table" marks uint8_t "$work/ca65.marks"
  echo "}  // namespace offsetdb::reserved_names"
} > "$root/src/targets/reserved_names_8bit.inc"
wc -l "$work"/*.table "$work"/*.none
