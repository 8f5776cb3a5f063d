#!/usr/bin/env bash
# Proves the decoding routines for 16-bit DOS (8086: nasm, GNU as, and C by bcc) and for MIPS (GNU as and C
# under qemu-mips and qemu-mipsel, SPIM's own syntax under spim with and without delayed
# branches): each unit offsetdb writes is built by its own tools without a warning, called by a
# driver that fills every register the routine must keep and checks them after, also on a copy
# at an odd address between guard bytes, and must give back the text byte for byte; for 0, 1,
# 255, 256, 257, 1999 and 5000 codes of random bytes and of a printable text. Then, once for
# each driver, a routine that changes a register it must keep must fail. The MIPS units with
# read-only codes little-endian too: their codes not writable, a store to them fatal.
#   tests/check_dos_mips.sh build/test/offsetdb
# The DOS programs all run in one dosbox session, headless; a folder of the failures' files is
# kept and named. Without one of the tools it stops with status 77 (skipped), or 1 under
# CI=true, where every tool is installed.
set -euo pipefail
program=$(realpath "$1")
tests=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tests/require_tools.sh
. "$tests/require_tools.sh"
# shellcheck source=tests/dosbox_runs.sh
. "$tests/dosbox_runs.sh"
require_tools nasm as ld bcc as86 ld86 dosbox spim timeout \
  {mips,mipsel}-linux-gnu-{as,gcc,ld,readelf} qemu-mips qemu-mipsel
harness=$tests/harness
work=$(mktemp -d)
keep=
trap '[ -n "$keep" ] || rm -rf "$work"' EXIT
export LC_ALL=C
lengths=(0 1 255 256 257 1999 5000)
failures=0

fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
  keep=1
}

# Runs a command in the folder $dir; it must succeed and say nothing.
quiet() {
  local output
  if ! output=$(cd "$dir" && "$@" 2>&1) || [ -n "$output" ]; then
    fail "$dir: $*: ${output:-status $?}"
    return 1
  fi
}

# unit CPU SYNTAX TEXT [LABEL]: the unit of TEXT labelled LABEL (Msg).
unit() {
  "$program" --decoder --cpu="$1" -s "$2" -n "${4-Msg}" -o - "$3"
}

# A routine that changes a register it must keep: the clobbering line put first in it; in the C
# unit, as bcc's inline assembler after the declaration.
mutant() {  # mutant CPU SYNTAX TEXT LINE
  unit "$1" "$2" "$3" | awk -v line="$4" '{ print } /^Msg_decode:$/ { print line }
    /^  size_t i;$/ { print "#asm"; print line; print "#endasm" }'
}

# text KIND LENGTH FILE: random bytes from a seed, or lines of printable text ending CR LF.
text() {
  local kind=$1 length=$2 file=$3 escapes='' escape i
  if [ "$kind" = random ]; then
    RANDOM=$length
    for ((i = 0; i < length; i++)); do
      printf -v escape '\\0%03o' $((RANDOM % 256))
      escapes+=$escape
    done
    printf '%b' "$escapes" > "$file"
  else
    local line=$'The quick brown fox jumps over the lazy dog: 0123456789 !?\r\n'
    local all=
    while [ "${#all}" -lt "$length" ]; do all+=$line; done
    printf '%s' "${all:0:length}" > "$file"
  fi
  [ "$(wc -c < "$file")" -eq "$length" ] || { echo "text $kind $length: wrong size" >&2; exit 1; }
}

# True when readelf shows the object's .note.GNU-stack section, without the X flag.
stack_not_executable() {  # stack_not_executable READELF OBJECT
  local line
  line=$("$1" -SW "$2" | grep -F .note.GNU-stack) || return 1
  # The flags, when any, stand between the entry size and the link.
  ! awk '{ for (i = 1; i <= NF; i++) if ($i == ".note.GNU-stack") exit !(NF - i == 9 && $(i + 6) ~ /X/) }' \
    <<< "$line"
}

# --- DOS: build every program, then run them all in one dosbox session ------------------------
dos=$work/dos
mkdir -p "$dos"
runs=()    # NAME:EXPECTED STATUS:TEXT FILE
count=0
dos_program() {  # dos_program ROUTE TEXT EXPECTED [MUTATION]
  local route=$1 text=$2 expected=$3 mutation=${4-}
  count=$((count + 1))
  local name
  name=$(printf 'P%03d' "$count")
  dir=$work/$name
  mkdir -p "$dir"
  local syntax=nasm
  [ "$route" != gas ] || syntax=gas
  [ "$route" != bcc ] || syntax=c
  if [ -n "$mutation" ]; then
    mutant i8086 "$syntax" "$text" "$mutation" > "$dir/unit.asm"
  else
    unit i8086 "$syntax" "$text" > "$dir/unit.asm"
  fi
  [ "$route" != bcc ] || mv "$dir/unit.asm" "$dir/unit.c"
  case $route in
    include)  # the unit %included at the end of the driver
      quiet nasm -f bin -w+all -Werror -DINCLUDED -I"$dir/" -I"$harness/" -o "$dos/$name.COM" \
        "$harness/dos_com.asm" ;;
    object)  # the unit an object, the driver in nasm
      quiet nasm -f elf32 -w+all -Werror -o unit.o unit.asm &&
        quiet nasm -f elf32 -w+all -Werror -I"$harness/" -o driver.o "$harness/dos_com.asm" &&
        quiet ld -m elf_i386 -N -Ttext 0x100 --oformat binary --fatal-warnings \
          -o "$dos/$name.COM" driver.o unit.o ;;
    gas)  # the GNU as unit, the driver in GNU as
      quiet as --32 --fatal-warnings -o unit.o unit.asm &&
        quiet as --32 --fatal-warnings -o driver.o "$harness/dos_com.s" &&
        quiet ld -m elf_i386 -N -Ttext 0x100 --oformat binary --fatal-warnings \
          -o "$dos/$name.COM" driver.o unit.o ;;
    mixed)  # the nasm unit's object, the driver in GNU as
      quiet nasm -f elf32 -w+all -Werror -o unit.o unit.asm &&
        quiet as --32 --fatal-warnings -o driver.o "$harness/dos_com.s" &&
        quiet ld -m elf_i386 -N -Ttext 0x100 --oformat binary --fatal-warnings \
          -o "$dos/$name.COM" driver.o unit.o ;;
    bcc)  # the C unit and a C driver, both by bcc, for DOS
      quiet bcc -ansi -Md -0 -o "$dos/$name.COM" "$harness/dos_bcc.c" "$harness/dos_bcc.s" \
        unit.c ;;
  esac || return 0
  local words
  read -ra words <<< "$mutation"
  if [ -n "$mutation" ]; then
    runs+=("$name:$expected:$text:$route, mutant '${words[*]}'")
  else
    runs+=("$name:$expected:$text:$route, $(wc -c < "$text") bytes")
  fi
}

for kind in random printable; do
  for length in "${lengths[@]}"; do
    text "$kind" "$length" "$work/$kind.$length"
    for route in include object gas mixed bcc; do
      dos_program "$route" "$work/$kind.$length" 0
    done
  done
done
dos_program include "$work/printable.257" 3 '        xor     bp, bp'
dos_program gas "$work/printable.257" 3 '        movw    %ax, %es'
# bcc's routine saves BP, SI and DI itself: the clobber overwrites the BP it saved, or ES.
dos_program bcc "$work/printable.257" 3 '        mov     0[bp],ax'
dos_program bcc "$work/printable.257" 3 '        mov     es,ax'

# The labels of the C unit under bcc, for DOS (-Md) and for ELKS (without): those it refuses,
# offsetdb refuses for the pair; a sample of those it takes, the longest among them, builds in
# both and runs.
longest=$({ "$program" --cpu=i8086 -s c --decoder -n "$(printf 'L%.0s' {1..240})" /dev/null 2>&1 ||
  true; } | sed -n 's/.*: at most \([0-9]*\) characters.*/\1/p')
[ -n "$longest" ] || fail "offsetdb names no longest label for --cpu=i8086 -s c"
long_label=$(printf 'L%.0s' $(seq "${longest:-57}"))
labels=0
for label in defined speed_t tcflag_t cc_t umode_t "${long_label}x" far near interrupt MSDOS \
  "$long_label"; do
  dir=$work/bcc.label.${label:0:20}
  mkdir -p "$dir"
  # The unit of another processor with the same C, which offsetdb writes for any label it takes.
  "$program" --cpu=i386 -s c --decoder -n Msg "$work/printable.257" | sed "s/Msg/$label/g" \
    > "$dir/unit.c"
  built=yes
  for mode in -Md ""; do
    # shellcheck disable=SC2086 # the mode is one word or none
    (cd "$dir" && bcc -ansi $mode -0 -c -o unit.o unit.c > errors 2>&1 && [ ! -s errors ]) ||
      built=no
  done
  status=0
  "$program" --cpu=i8086 -s c --decoder -n "$label" -o "$dir/offsetdb.c" /dev/null 2> /dev/null ||
    status=$?
  if [ "$built" = no ] && [ "$status" != 2 ]; then
    fail "bcc refuses the label ${label:0:70} (${#label} characters), offsetdb takes it: status $status"
  elif [ "$built" = yes ] && [ "$status" != 0 ]; then
    fail "bcc takes the label ${label:0:70} (${#label} characters), offsetdb refuses it: status $status"
  fi
  labels=$((labels + 1))
done
dir=$work/bcc.longest
mkdir -p "$dir"
"$program" --cpu=i8086 -s c --decoder -n "$long_label" -o "$dir/unit.c" "$work/printable.257"
sed "s/Msg/$long_label/g" "$harness/dos_bcc.c" > "$dir/driver.c"
sed "s/Msg/$long_label/g" "$harness/dos_bcc.s" > "$dir/driver.s"
quiet bcc -ansi -Md -0 -o "$dos/E4.COM" driver.c driver.s unit.c &&
  runs+=("E4:0:$work/printable.257:bcc, a label of ${#long_label} characters")

run_in_dosbox
if grep -q '^Exit to error' "$work/dosbox.log"; then
  fail "dosbox: $(grep '^Exit to error' "$work/dosbox.log")"
fi
for run in "${runs[@]}"; do
  IFS=: read -r name expected text what <<< "$run"
  recorded=$(tr -d '\r' < "$dos/$name.RC" 2> /dev/null) || recorded=
  if [ "$(tail -n 1 <<< "$recorded")" != end ]; then
    fail "DOS $what ($name): did not run to its end"
    continue
  fi
  status=$(grep -c '^[0-9]' <<< "$recorded" || true)
  if [ "$status" != "$expected" ]; then
    fail "DOS $what ($name): status $status (8 is 8 or more), expected $expected"
  elif [ "$expected" = 0 ] && ! cmp -s "$dos/$name.OUT" "$text"; then
    fail "DOS $what ($name): the text written differs"
  fi
done
echo "DOS: ${#runs[@]} programs run; bcc: $labels labels tried"

# --- MIPS under qemu: the GNU as unit by as and by gcc -c, and the C unit --------------------
mips_run() {  # [DRIVER=FILE] mips_run TARGET OBJECT TEXT EXPECTED WHAT
  local target=$1 object=$2 text=$3 expected=$4 what=$5 status=0
  quiet "$target-linux-gnu-gcc" -Wall -Werror -DLABEL=Msg -static -Wl,--fatal-warnings \
    -o program "$tests/${DRIVER-decoder_driver.c}" "$harness/mips_o32.S" "$object" || return 0
  timeout 120 "qemu-${target}" "$dir/program" > "$dir/out" 2> "$dir/errors" || status=$?
  if [ "$status" != "$expected" ]; then
    fail "$target $what: status $status, expected $expected: $(cat "$dir/errors")"
  elif [ "$expected" = 0 ] && ! cmp -s "$dir/out" "$text"; then
    fail "$target $what: the text written differs"
  fi
}
mips_runs=0
for target in mips mipsel; do
  for kind in random printable; do
    for length in "${lengths[@]}"; do
      text=$work/$kind.$length
      dir=$work/$target.$kind.$length
      mkdir -p "$dir"
      unit mips gas "$text" > "$dir/unit.s"
      "$program" -s c --decoder -n Msg -o "$dir/unit.c" "$text"
      # shellcheck disable=SC2015 # each quiet fails the check already; continue skips the rest
      quiet "$target-linux-gnu-as" --fatal-warnings -o as.o unit.s &&
        quiet "$target-linux-gnu-gcc" -c -x assembler -Wa,--fatal-warnings -o gcc.o unit.s &&
        quiet "$target-linux-gnu-gcc" -std=c11 -Wall -Wextra -pedantic -Werror -c -o c.o \
          unit.c || continue
      for object in as.o gcc.o; do
        stack_not_executable "$target-linux-gnu-readelf" "$dir/$object" ||
          fail "$target $object ($kind, $length): no .note.GNU-stack, or an executable one"
      done
      for object in as.o gcc.o c.o; do
        mips_run "$target" "$object" "$text" 0 "$object, $kind, $length bytes"
        mips_runs=$((mips_runs + 1))
      done
    done
  done
  # shellcheck disable=SC2016 # the lines are assembler's, with its dollars
  for mutation in '        li      $s5, 0' '        mtc1    $zero, $f26'; do
    dir=$work/$target.mutant.${mutation//[^a-z0-9]/}
    mkdir -p "$dir"
    mutant mips gas "$work/printable.257" "$mutation" > "$dir/unit.s"
    read -ra words <<< "$mutation"
    quiet "$target-linux-gnu-as" --fatal-warnings -o as.o unit.s &&
      mips_run "$target" as.o "$work/printable.257" 3 "mutant '${words[*]}'"
  done
done
# The units with read-only codes, little-endian (const_unit_test runs them big-endian): built by
# as, by gcc -c and as C, the codes in a section without write permission, decoded by the driver
# of NAME_decode_to, and a store to them fatal.
read_only() {  # read_only OBJECT: Msg's section is allocated and not writable
  local index
  index=$(mipsel-linux-gnu-readelf -sW "$1" | awk '$8 == "Msg" { print $7 }')
  mipsel-linux-gnu-readelf -SW "$1" | sed -n 's/^ *\[ *\([0-9]*\)\] */\1 /p' |
    awk -v wanted="$index" '$1 == wanted { ok = NF == 11 && $8 ~ /A/ && $8 !~ /W/ } END { exit !ok }'
}
for kind in random printable; do
  for length in "${lengths[@]}"; do
    text=$work/$kind.$length
    dir=$work/mipsel.const.$kind.$length
    mkdir -p "$dir"
    "$program" --cpu=mips -s gas --decoder --const -n Msg -o "$dir/unit.s" "$text"
    "$program" --cpu=mips -s c --decoder --const -n Msg -o "$dir/unit.c" "$text"
    # shellcheck disable=SC2015 # each quiet fails the check already; continue skips the rest
    quiet mipsel-linux-gnu-as --fatal-warnings -o as.o unit.s &&
      quiet mipsel-linux-gnu-gcc -c -x assembler -Wa,--fatal-warnings -o gcc.o unit.s &&
      quiet mipsel-linux-gnu-gcc -std=c11 -Wall -Wextra -pedantic -Werror -c -o c.o unit.c ||
      continue
    for object in as.o gcc.o c.o; do
      read_only "$dir/$object" || fail "mipsel --const $object ($kind, $length): Msg is writable"
      DRIVER=decoder_to_driver.c mips_run mipsel "$object" "$text" 0 \
        "--const $object, $kind, $length bytes"
      mips_runs=$((mips_runs + 1))
      if [ "$length" = 257 ] && [ "$kind" = random ]; then
        # Through sh, which reports no signal of its own: the status alone, 139 for SIGSEGV.
        status=$(sh -c 'timeout 120 qemu-mipsel "$1" write > /dev/null 2>&1; echo $?' sh \
          "$dir/program")
        [ "$status" = 139 ] || fail "mipsel --const $object: a store to Msg[0] ended with $status"
      fi
    done
  done
done
echo "MIPS: $mips_runs programs run under qemu"

# --- SPIM: the unit and the driver joined into one file --------------------------------------
spim_run() {  # spim_run PROGRAM TEXT EXPECTED WHAT
  local program_file=$1 text=$2 expected=$3 what=$4 mode status
  for mode in "" -delayed_branches; do
    status=0
    # shellcheck disable=SC2086
    timeout 120 spim $mode -file "$program_file" < /dev/null > "$dir/out$mode" 2>&1 || status=$?
    if [ "$status" != "$expected" ]; then
      fail "spim $mode $what: status $status, expected $expected: $(tail -n 3 "$dir/out$mode")"
      continue
    fi
    [ "$expected" = 0 ] || continue
    # spim's own lines come first, then the driver's "text:" line, then the text.
    local at
    at=$(grep -abo -m 1 '^text:$' "$dir/out$mode" | cut -d: -f1) || at=
    if [ -z "$at" ] || ! tail -c +$((at + 7)) "$dir/out$mode" | cmp -s - "$text"; then
      fail "spim $mode $what: the text written differs"
    fi
  done
}
spim_runs=0
for kind in random printable; do
  for length in "${lengths[@]}"; do
    text=$work/$kind.$length
    dir=$work/spim.$kind.$length
    mkdir -p "$dir"
    { unit mips spim "$text"; cat "$harness/spim_driver.s"; } > "$dir/program.s"
    spim_run "$dir/program.s" "$text" 0 "$kind, $length bytes"
    # offsetdb finds the codes in the whole program by their label, as it finds out the syntax
    # or is told it.
    for syntax in "" "-s spim"; do
      # shellcheck disable=SC2086
      "$program" -d $syntax -n Msg "$dir/program.s" 2> "$dir/decode.errors" | cmp -s - "$text" ||
        fail "offsetdb -d $syntax -n Msg of the SPIM program ($kind, $length bytes): $(cat "$dir/decode.errors")"
    done
    spim_runs=$((spim_runs + 2))
  done
done
# Labels offsetdb takes for SPIM that the assemblers of other processors refuse: a register's
# bare name (SPIM writes $t0) and an instruction's in capitals (SPIM's names are case-sensitive).
for label in t0 zero sp ADD Move; do
  dir=$work/spim.label.$label
  mkdir -p "$dir"
  { unit mips spim "$work/printable.257" "$label"; sed "s/Msg/$label/g" "$harness/spim_driver.s"; } \
    > "$dir/program.s"
  spim_run "$dir/program.s" "$work/printable.257" 0 "labelled $label"
  spim_runs=$((spim_runs + 2))
done
dir=$work/spim.mutant
mkdir -p "$dir"
# shellcheck disable=SC2016
{ mutant mips spim "$work/printable.257" '        mtc1    $zero, $f31'; cat "$harness/spim_driver.s"; } \
  > "$dir/program.s"
spim_run "$dir/program.s" "$work/printable.257" 3 "mutant (\$f31 changed)"
echo "SPIM: $spim_runs runs"

if [ "$failures" -gt 0 ]; then
  echo "$failures failures; their files are in $work" >&2
  exit 1
fi
echo "check_dos_mips: all passed"
