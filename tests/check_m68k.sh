#!/usr/bin/env bash
# Proves the 68000's units on the 68000 itself, which the C driver of the suite cannot show:
# Debian's C library is 68020 code, so tests/decoder_driver_m68000.c, freestanding, calls the
# routine through the harness that checks d2-d7, a2-a6 and SP, under qemu-m68k -cpu m68000.
#   tests/check_m68k.sh OFFSETDB
# For random bytes and a printable text of 0, 1, 255, 256, 257, 1999, 5000, 65,536 and 65,537
# codes (dbra counts 16 bits: the last needs a second round):
# - the GNU as unit is built by as -m68000 and by gcc -m68000 -c of it as a .S (through the C
#   preprocessor), to the same bytes, with a stack note without X and no .arch, .cpu or .chip;
#   and both ways for every other member of the family its tool record names (family_flags:
#   the 68010 to the 68060 and CPU32; not ColdFire, which lacks add.b to memory and dbra);
#   NAME_len and NAME_decode lie at even addresses; the program decodes the codes in place and
#   a copy at an odd address between guard bytes, and writes exactly the text;
# - offsetdb -d and -d -n NAME read the unit back to the codes;
# - the C unit, built by gcc -m68000 -std=c11 -pedantic at -O0 and -O2, does the same;
# - so do the units with read-only codes (--const) of GNU as and C, whose NAME and NAME_len lie
#   in a section without write permission, and whose NAME_decode_to decodes them into a buffer
#   at an odd address between guard bytes and a writable copy at an odd address onto itself,
#   leaving the codes as they were;
# and once: every access of each routine through a pointer is a byte access (qemu lets an odd
# word access pass, which faults on a real 68000), objdump -m m68k:68000 reading it; a write to
# the read-only codes kills the program; a routine that clobbers a kept register, pops its
# arguments or writes past the codes, and codes that are writable, are caught; and the
# routines' sizes and instructions a code, counted by qemu. Prints a line a failure and
# the figures; the status is 1 when any check failed, and 77 (skipped) when a tool is missing,
# except under CI=true, where every tool is installed and a missing one fails.
# Not -e: each check tells its own failure, and the others still run.
set -uo pipefail
program=$(realpath "$1")
tests=$(cd "$(dirname "$0")" && pwd)
for tool in m68k-linux-gnu-gcc m68k-linux-gnu-as m68k-linux-gnu-objdump m68k-linux-gnu-objcopy \
  m68k-linux-gnu-nm m68k-linux-gnu-readelf qemu-m68k; do
  if ! command -v "$tool" > /dev/null; then
    echo "$tool is not installed"
    [ "${CI-}" = true ] && exit 1
    exit 77
  fi
done
read -r -a family < <("$tests/../tools/target_rows.sh" "$(dirname "$program")/targets.tsv" cpu \
  name family_flags | awk -F '\t' '$1 == "m68k" { print $2 }')
[ "${#family[@]}" -gt 1 ] || { echo "FAIL: no family for m68k in targets.tsv"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
export LC_ALL=C
failures=0
fail() { echo "FAIL $*"; failures=$((failures + 1)); }
check() {  # check DESCRIPTION COMMAND...: runs it; its output when it failed
  local what=$1
  shift
  if ! "$@" > log 2>&1; then
    fail "$what"
    sed 's/^/     /' log | head -8
  fi
}

driver=$tests/decoder_driver_m68000.c
harness=$tests/harness/m68k_sysv.S
# The freestanding program, every instruction 68000 code; -DCONST for a --const unit.
link_free() {  # link_free OUT OBJECT [FLAG...]
  local out=$1 object=$2
  shift 2
  m68k-linux-gnu-gcc -m68000 -std=c11 -Wall -Wextra -Werror -Os -ffreestanding -fno-builtin \
    -fno-tree-loop-distribute-patterns -fno-pie -no-pie -static -nostdlib -DLABEL=Msg "$@" \
    -Wl,--fatal-warnings -o "$out" "$driver" "$harness" "$object"
}
runs_to() {  # runs_to TEXT PROGRAM: exits 0 on the 68000 and writes exactly TEXT
  qemu-m68k -cpu m68000 "$2" > out
  local status=$?
  # The driver's statuses: 3 a kept register or the stack pointer changed, 4 a write outside
  # the text, 5 the odd copy decoded otherwise, 6 too many codes, 7 the read-only codes changed.
  [ $status -eq 0 ] || { echo "exit status $status"; return 1; }
  cmp out "$1"
}
same_sections() {
  for section in .text .data .rodata; do
    cmp <(m68k-linux-gnu-objcopy -O binary -j $section "$1" /dev/stdout) \
      <(m68k-linux-gnu-objcopy -O binary -j $section "$2" /dev/stdout) || return 1
  done
}
stack_note() {  # the object marks its stack not executable, and the unit names no processor
  m68k-linux-gnu-readelf -SW "$1" | grep '\.note\.GNU-stack' | grep -qv ' [A-Z]*X[A-Z]* ' &&
    ! grep -E '^\s*\.(arch|cpu|chip)\b' "$2"
}
even_addresses() {  # even_addresses PROGRAM SYMBOL...
  local file=$1 symbol address
  shift
  for symbol in "$@"; do
    address=$(m68k-linux-gnu-nm "$file" | awk -v s="$symbol" '$3 == s { print $1 }')
    [ -n "$address" ] && (((16#$address & 1) == 0)) || { echo "$symbol at '$address'"; return 1; }
  done
}
read_only() {  # read_only OBJECT SYMBOL...: each lies in a section without the W flag
  local object=$1 symbol index
  shift
  for symbol in "$@"; do
    index=$(m68k-linux-gnu-readelf -sW "$object" | awk -v s="$symbol" '$8 == s { print $7 }')
    # [index] name type address offset size entry-size, the flags if any, link, info, alignment
    m68k-linux-gnu-readelf -SW "$object" | sed 's/^ *\[ */[/' |
      awk -v at="[$index]" '$1 == at { found = 1; if (NF == 11 && $8 ~ /W/) writable = 1 }
        END { exit !(found && !writable) }' || { echo "$symbol is writable or in no section"; return 1; }
  done
}
reads_back() {  # reads_back UNIT TEXT OPTIONS...
  local unit=$1 text=$2
  shift 2
  "$program" -d "$@" "$unit" > back && cmp back "$text"
}
# Every instruction of the routine with a memory operand ('@' in objdump's syntax) is a byte
# operation, or has its every memory operand based on %sp, which the 68000 keeps even; and no
# word is one the 68000 lacks.
byte_accesses_only() {  # byte_accesses_only OBJECT ROUTINE
  m68k-linux-gnu-objdump -d -m m68k:68000 --no-show-raw-insn "$1" |
    awk -v r="<$2>:" '$2 == r { on = 1; next } on && /^$/ { exit } on' > routine
  [ -s routine ] || return 1
  ! grep -E '\(bad\)|\.short' routine &&
    awk '{ $1 = ""; sub(/^ /, "") }
      /@/ { op = $1; rest = $0; sub(/^[^ ]+ /, "", rest)
            others = rest; gsub(/%sp@(\([^)]*\))?[-+]?/, "", others)
            if (op !~ /b$/ && others ~ /@/) { print "not a byte access: " $0; bad = 1 } }
      END { exit bad }' routine
}

for length in 0 1 255 256 257 1999 5000 65536 65537; do
  for kind in random printable; do
    case=$length/$kind
    if [ $kind = random ]; then
      head -c "$length" /dev/urandom > text
    else
      tr -dc '[:print:]\n' < /dev/urandom | head -c "$length" > text
    fi
    "$program" --cpu=m68k -s gas --decoder -n Msg -o unit.s text || { fail "$case: no unit"; continue; }
    cp unit.s unit.S
    check "$case gas: as -m68000" m68k-linux-gnu-as -m68000 --fatal-warnings -o as.o unit.s
    check "$case gas: gcc -m68000 -c of a .S" \
      m68k-linux-gnu-gcc -m68000 -c -Wa,--fatal-warnings -o cpp.o unit.S
    check "$case gas: the same bytes both ways" same_sections as.o cpp.o
    for member in "${family[@]}"; do
      check "$case gas: as $member" m68k-linux-gnu-as "$member" --fatal-warnings -o member.o unit.s
      check "$case gas: gcc $member -c of a .S" \
        m68k-linux-gnu-gcc "$member" -c -Wa,--fatal-warnings -o member.o unit.S
    done
    check "$case gas: stack note, no processor named" stack_note as.o unit.s
    for object in as cpp; do
      check "$case gas ($object): links" link_free "$object" "$object.o"
      check "$case gas ($object): at even addresses" even_addresses "$object" Msg_len Msg_decode
      check "$case gas ($object): runs on the 68000" runs_to text "$object"
    done
    check "$case gas: -d reads it back" reads_back unit.s text
    check "$case gas: -d -n Msg --cpu=m68k reads it back" reads_back unit.s text -n Msg --cpu=m68k
    "$program" --cpu=m68k -s c --decoder -n Msg -o unit.c text || { fail "$case: no C unit"; continue; }
    for level in -O0 -O2; do
      check "$case c $level: builds" m68k-linux-gnu-gcc -m68000 $level -std=c11 -Wall -Wextra \
        -pedantic -Werror -c -o c.o unit.c
      check "$case c $level: runs on the 68000" bash -c "$(declare -f link_free runs_to); \
        driver='$driver' harness='$harness'; link_free c c.o && runs_to text c"
    done

    "$program" --cpu=m68k -s gas --decoder --const -n Msg -o const.s text ||
      { fail "$case: no --const unit"; continue; }
    cp const.s const.S
    check "$case const gas: as -m68000" m68k-linux-gnu-as -m68000 --fatal-warnings -o kas.o const.s
    check "$case const gas: gcc -m68000 -c of a .S" \
      m68k-linux-gnu-gcc -m68000 -c -Wa,--fatal-warnings -o kcpp.o const.S
    check "$case const gas: the same bytes both ways" same_sections kas.o kcpp.o
    check "$case const gas: stack note, no processor named" stack_note kas.o const.s
    check "$case const gas: Msg and Msg_len read-only" read_only kas.o Msg Msg_len
    for object in kas kcpp; do
      check "$case const gas ($object): links" link_free "$object" "$object.o" -DCONST
      check "$case const gas ($object): at even addresses" even_addresses "$object" Msg_len \
        Msg_decode_to
      check "$case const gas ($object): runs on the 68000" runs_to text "$object"
    done
    check "$case const gas: -d reads it back" reads_back const.s text
    "$program" --cpu=m68k -s c --decoder --const -n Msg -o const.c text ||
      { fail "$case: no --const C unit"; continue; }
    for level in -O0 -O2; do
      check "$case const c $level: builds" m68k-linux-gnu-gcc -m68000 $level -std=c11 -Wall \
        -Wextra -pedantic -Werror -c -o kc.o const.c
      check "$case const c $level: Msg and Msg_len read-only" read_only kc.o Msg Msg_len
      check "$case const c $level: runs on the 68000" bash -c "$(declare -f link_free runs_to); \
        driver='$driver' harness='$harness'; link_free kc kc.o -DCONST && runs_to text kc"
    done
    check "$case const c: -d reads it back" reads_back const.c text
  done
done

# Once: the accesses, the mutants the proof must catch, the figures.
head -c 5000 /dev/urandom > text
"$program" --cpu=m68k -s gas --decoder -n Msg -o unit.s text
m68k-linux-gnu-as -m68000 -o as.o unit.s && link_free free as.o
check "gas: Msg_decode touches the codes a byte at a time" byte_accesses_only as.o Msg_decode
"$program" --cpu=m68k -s gas --decoder --const -n Msg -o const.s text
m68k-linux-gnu-as -m68000 -o kas.o const.s && link_free kfree kas.o -DCONST
check "const gas: Msg_decode_to touches codes and text a byte at a time" \
  byte_accesses_only kas.o Msg_decode_to
killed_by_write() {  # a write to Msg[0] ends the program with SIGSEGV, as the shell tells it
  link_free kwrite kas.o -DCONST -DWRITE_CODES || return 1
  qemu-m68k -cpu m68000 kwrite > /dev/null 2>&1
  [ $? -eq 139 ]
}
check "const gas: a write to Msg[0] kills the program" killed_by_write
for mutant in 's/^\(\.L.*_done:\)$/\1\n        moveq   #0, %d7/' \
  's/^        rts$/        movea.l (%sp)+, %a1\n        addq.l  #8, %sp\n        jmp     (%a1)/' \
  '/subq.l  #1, %d1/d' 's/add.b   %d0, (%a0)+/add.w   %d0, (%a0)+/'; do
  sed "$mutant" unit.s > mutant.s
  if m68k-linux-gnu-as -m68000 -o mutant.o mutant.s && link_free mutant mutant.o &&
    runs_to text mutant > /dev/null 2>&1 && byte_accesses_only mutant.o Msg_decode > /dev/null; then
    fail "a mutant passed: $mutant"
  fi
done
# The same mutants of the --const unit, and its codes in writable data.
for mutant in 's/^\(\.L.*_done:\)$/\1\n        moveq   #0, %d7/' \
  's/^        rts$/        movea.l (%sp)+, %a1\n        addq.l  #8, %sp\n        jmp     (%a1)/' \
  's/%d2, -(%sp)/%d3, -(%sp)/; s/(%sp)+, %d2/(%sp)+, %d3/' '/subq.l  #1, %d1/d' \
  's/move.b  %d2, (%a1)+/move.w  %d2, (%a1)+/' '0,/^        \.section \.rodata$/s//        .data/'; do
  sed "$mutant" const.s > mutant.s
  if cmp -s mutant.s const.s; then
    fail "a mutant changed nothing: $mutant"
  elif m68k-linux-gnu-as -m68000 -o mutant.o mutant.s && link_free mutant mutant.o -DCONST &&
    runs_to text mutant > /dev/null 2>&1 && byte_accesses_only mutant.o Msg_decode_to > /dev/null &&
    read_only mutant.o Msg > /dev/null; then
    fail "a mutant of the --const unit passed: $mutant"
  fi
done
# Each routine's figures: two calls of 5,000 codes each.
figures() {  # figures PROGRAM ROUTINE
  local start size executed
  read -r start size < <(m68k-linux-gnu-nm -S "$1" | awk -v s="$2" '$4 == s { print $1, $2 }')
  qemu-m68k -cpu m68000 -singlestep -d exec,nochain -D exec.log "$1" > /dev/null
  executed=$(awk -v lo="$start" -v hi="$(printf '%08x' $((16#$start + 16#$size)))" \
    '{ split($4, f, "/"); if (f[2] >= lo && f[2] < hi) n++ } END { print n + 0 }' exec.log)
  echo "$2: $((16#$size)) bytes, $((executed / 2)) instructions a call of 5000 codes"
}
figures free Msg_decode
figures kfree Msg_decode_to

if [ $failures -ne 0 ]; then
  echo "$failures checks failed"
  exit 1
fi
echo "every check passed"
