#!/usr/bin/env bash
# Proves the 8086's units with read-only codes (--decoder --const) under dosbox:
#   tests/check_const_dos.sh OFFSETDB
# The syntaxes are those the 8086's tool record names this script for (targets.tsv, beside the
# program): nasm's unit %included in the driver and as an object, GNU as' as an object linked
# with the nasm driver, and the C unit with bcc's driver, for DOS. For random bytes and a
# printable text of 0, 1, 255, 256, 257, 1999 and 5000 codes each unit is built by its tools
# with warnings failing it, and called with a pattern in every register it must keep: DS:SI at
# the codes and ES:DI at a buffer between guard bytes at an odd address, ES 16 paragraphs above
# DS, so that a routine writing through DS misses it, and the direction flag set; then on a copy
# of the codes decoded onto itself, the flag clear. The registers and SP must come back, nothing
# outside the buffer change, nor the codes, and both decode to the text, which the program
# writes. The codes lie in the code (the object's NAME in .text): real mode protects nothing, but
# a ROM holds the code. Then a mutant of each routine, one for each concern of the harnesses,
# must be caught, and the longest label offsetdb takes for bcc must build and run. Every DOS
# program runs in one dosbox session, headless. The status is 1 when any check failed, and 77
# (skipped) when a tool is missing, except under CI=true.
set -uo pipefail
program=$(realpath "$1")
tests=$(cd "$(dirname "$0")" && pwd)
harness=$tests/harness
# shellcheck source=tests/require_tools.sh
. "$tests/require_tools.sh"
# shellcheck source=tests/dosbox_runs.sh
. "$tests/dosbox_runs.sh"
require_tools nasm as ld nm bcc as86 ld86 dosbox timeout
syntaxes=$("$tests/../tools/target_rows.sh" "$(dirname "$program")/targets.tsv" cpu name \
  const_script const_script_syntaxes) || exit 1
syntaxes=$(awk -F '\t' -v me="$(basename "$0")" '$1 == "i8086" && $2 == me { print $3 }' <<< "$syntaxes")
[ -n "$syntaxes" ] || { echo "FAIL: targets.tsv names no syntax of the 8086 for $(basename "$0")" >&2; exit 1; }
work=$(mktemp -d)
keep=
trap '[ -n "$keep" ] || rm -rf "$work"' EXIT
export LC_ALL=C
failures=0
dos=$work/dos
mkdir -p "$dos"

fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
  keep=1
}
# Runs a command in the case's folder; it must succeed and say nothing.
quiet() {
  if ! "$@" > log 2>&1 || [ -s log ]; then
    fail "$where: $*: $(head -c 600 log)"
    return 1
  fi
}
random_text() { awk -v n="$1" -v seed="$2" 'BEGIN { srand(seed); for (i = 0; i < n; i++) printf "%c", int(rand() * 256) }'; }
printable_text() { yes $'The quick brown fox jumps over the lazy dog: 0123456789 !?\r' | head -c "$1"; }
unit() {  # unit SYNTAX FILE [LABEL]
  quiet "$program" --cpu=i8086 -s "$1" --decoder --const -n "${3-Msg}" -o "$2" text
}

# Builds a .COM of the unit in the case's folder by ROUTE and queues it: EXPECTED is its status,
# or "mutant", which must not end with 0 and the text.
runs=()  # NAME:EXPECTED:TEXT FILE:WHAT
count=0
dos_build() {  # dos_build ROUTE EXPECTED
  local route=$1 name
  count=$((count + 1))
  name=$(printf 'P%03d' "$count")
  case $route in
    include)  # the nasm unit %included at the end of the driver
      quiet nasm -f bin -w+all -Werror -DINCLUDED -I"$PWD/" -I"$harness/" -o "$dos/$name.COM" \
        "$harness/dos_com_const.asm" ;;
    object)  # the nasm unit an object
      quiet nasm -f elf32 -w+all -Werror -o unit.o unit.asm &&
        quiet nasm -f elf32 -w+all -Werror -I"$harness/" -o driver.o "$harness/dos_com_const.asm" &&
        quiet ld -m elf_i386 -N -Ttext 0x100 --oformat binary --fatal-warnings \
          -o "$dos/$name.COM" driver.o unit.o ;;
    gas)  # the GNU as unit's object, the driver in nasm
      quiet as --32 --fatal-warnings -o unit.o unit.s &&
        quiet nasm -f elf32 -w+all -Werror -I"$harness/" -o driver.o "$harness/dos_com_const.asm" &&
        quiet ld -m elf_i386 -N -Ttext 0x100 --oformat binary --fatal-warnings \
          -o "$dos/$name.COM" driver.o unit.o ;;
    bcc)  # the C unit and a C driver, both by bcc, for DOS
      quiet bcc -ansi -Md -0 -o "$dos/$name.COM" driver.c driver.s unit.c ;;
  esac || return 1
  if [ "$route" = object ] || [ "$route" = gas ]; then
    [ "$(nm unit.o | awk '$3 == "Msg" { print $2 }')" = T ] || fail "$where: Msg is not in .text"
  fi
  runs+=("$name:$2:$PWD/text:$where")
}
prove_nasm() {
  unit nasm unit.asm && dos_build include 0 && dos_build object 0
}
prove_gas() {
  unit gas unit.s && dos_build gas 0
}
prove_c() {
  cp "$harness/dos_bcc_const.c" driver.c && cp "$harness/dos_bcc_const.s" driver.s &&
    unit c unit.c && dos_build bcc 0
}

for syntax in $syntaxes; do
  declare -F "prove_$syntax" > /dev/null || fail "no proof known for the 8086's --const $syntax unit"
done
for length in 0 1 255 256 257 1999 5000; do
  for kind in random printable; do
    mkdir "$work/$kind$length"
    cd "$work/$kind$length" || exit 1
    if [ "$kind" = random ]; then random_text "$length" "$length" > text; else printable_text "$length" > text; fi
    for syntax in $syntaxes; do
      where="i8086 $syntax $kind $length"
      ! declare -F "prove_$syntax" > /dev/null || "prove_$syntax"
    done
  done
done

# A register is changed just before the routine returns, where it cannot lead the routine astray;
# in bcc's routine, which saves BP, SI and DI itself, its inline assembler overwrites the BP it
# saved, or ES.
mutant=0
while IFS='|' read -r what syntax script; do
  grep -qw "$syntax" <<< "$syntaxes" || continue
  mutant=$((mutant + 1))
  mkdir "$work/mutant$mutant"
  cd "$work/mutant$mutant" || exit 1
  printable_text 257 > text
  where="mutant: $what"
  case $syntax in
    c)
      cp "$harness/dos_bcc_const.c" driver.c && cp "$harness/dos_bcc_const.s" driver.s &&
        unit c original.c &&
        awk -v line="$script" '{ print } /^  size_t i;$/ { print "#asm"; print line; print "#endasm" }' \
          original.c > unit.c
      route=bcc file=unit.c ;;
    nasm) unit nasm original.asm && sed -e "$script" original.asm > unit.asm
      route=include file=unit.asm ;;
    gas) unit gas original.s && sed -e "$script" original.s > unit.s
      route=gas file=unit.s ;;
  esac
  if cmp -s "$file" "original.${file#unit.}"; then
    fail "$where: the edit changed nothing"
  else
    dos_build "$route" mutant
  fi
done << 'MUTANTS'
the 8086 routine changes BP|nasm|s/^        popf$/        popf\n        inc     bp/
the 8086 routine changes DI|nasm|s/^.done:  pop     di$/.done:  pop     di\n        inc     di/
the 8086 routine changes ES|gas|s/^        popfw$/        popfw\n        pushw   %ss\n        popw    %es/
the 8086 routine changes DX|gas|s/^        popfw$/        popfw\n        decw    %dx/
the 8086 routine writes a byte past the text|nasm|s/^        jcxz    .done$/        inc     cx\n        jcxz    .done/
the 8086 routine reads the codes through ES|nasm|s/^.next:  lodsb$/.next:  es lodsb/
the 8086 C routine changes the BP it saved|c|        mov     0[bp],ax
the 8086 C routine changes ES|c|        mov     es,ax
MUTANTS

# The longest label offsetdb takes for bcc's --const unit, NAME_decode_to within the 64
# characters bcc tells apart, builds and runs.
if grep -qw c <<< "$syntaxes"; then
  mkdir "$work/longest"
  cd "$work/longest" || exit 1
  printable_text 257 > text
  where="bcc, the longest label"
  longest=$({ "$program" --cpu=i8086 -s c --decoder --const -n "$(printf 'L%.0s' {1..240})" text 2>&1 ||
    true; } | sed -n 's/.*: at most \([0-9]*\) characters.*/\1/p')
  if [ -z "$longest" ]; then
    fail "offsetdb names no longest label for --cpu=i8086 -s c --decoder --const"
  else
    label=$(printf 'L%.0s' $(seq "$longest"))
    where="bcc, a label of $longest characters"
    sed "s/Msg/$label/g" "$harness/dos_bcc_const.c" > driver.c &&
      sed "s/Msg/$label/g" "$harness/dos_bcc_const.s" > driver.s &&
      unit c unit.c "$label" && dos_build bcc 0
  fi
fi

run_in_dosbox
caught=0
for run in "${runs[@]}"; do
  IFS=: read -r name expected text what <<< "$run"
  recorded=$(tr -d '\r' < "$dos/$name.RC" 2> /dev/null) || recorded=
  if [ "$(tail -n 1 <<< "$recorded")" != end ]; then
    fail "$what ($name): did not run to its end"
    continue
  fi
  # The drivers' statuses: 1 the write failed, 2 the codes changed, 3 a register or SP changed,
  # 4 a byte outside the text changed, 5 the copy decoded otherwise, 6 too many codes, 7 the
  # buffer's place not odd.
  status=$(grep -c '^[0-9]' <<< "$recorded" || true)
  if [ "$expected" = mutant ]; then
    if [ "$status" = 0 ] && cmp -s "$dos/$name.OUT" "$text"; then
      fail "$what: not caught"
    else
      echo "caught: ${what#mutant: } (status $status)"
      caught=$((caught + 1))
    fi
  elif [ "$status" != "$expected" ]; then
    fail "$what ($name): status $status (8 is 8 or more), expected $expected"
  elif ! cmp -s "$dos/$name.OUT" "$text"; then
    fail "$what ($name): the text written differs"
  fi
done
echo "check_const_dos: ${#runs[@]} programs run, $caught mutants caught, $failures failed"
[ "$failures" = 0 ]
