#!/usr/bin/env bash
# Proves the labels of every processor and syntax with the pair's own tools:
#   tests/check_labels.sh OFFSETDB SOURCE_DIR
# - The longest label the program takes for each pair, found by trying it, in a listing and in
#   a decoder unit, builds with every tool of the pair, and so do the names beside the reserved
#   ones (mips in C for x86_64, linux in C for the AVR): the listing assembled, the unit built
#   in every C mode, and each example program of examples/ that links against the pair's unit
#   built as its first lines say. One character more is refused, naming the pair's limit,
#   which the README's and the manual's -n entries give; where a tool here sets the limit, a
#   label one character longer, written into the unit, fails one of the pair's tools.
# - Every name a pair's tools refuse as the label is refused: the macros that each processor's
#   C compilers predefine (both byte orders; as C, in each C mode, and for a .S file), and the
#   words of cc65's and sdcc's own strings that their compilers refuse as an array's name.
# Prints a line per failure and a count; the status is 1 when a check failed, and 77 (skipped)
# when a tool is missing, except under CI=true, where every tool is installed.
set -uo pipefail
program=$(realpath "$1")
source_dir=$(realpath "$2")
# Each processor's compilers, for C, for C as C++ and for a .S file, the flags of each member of
# its family, its GNU as and its size_t's width, from its row and tool record (targets.tsv,
# which the build writes beside the program).
declare -A c_compilers cxx cpp_compilers family size_bits cpu_of
assemblers=()
# Read with '|' between the fields: tabs in IFS would run empty fields together.
while IFS='|' read -r cpu c cxx_compiler cpp members assembler bits; do
  c_compilers[$cpu]=$c cxx[$cpu]=$cxx_compiler cpp_compilers[$cpu]=$cpp family[$cpu]=$members
  size_bits[$cpu]=$bits
  for compiler in $c; do cpu_of[$compiler]=$cpu; done
  [ -z "$assembler" ] || assemblers+=("${assembler%% *}")
done < <("$source_dir/tools/target_rows.sh" "$(dirname "$program")/targets.tsv" cpu name \
  c_compilers cxx cpp_compilers family_flags gnu_as size_bits | tr '\t' '|')
[ "${#c_compilers[@]}" -gt 0 ] || { echo "no processors in targets.tsv" >&2; exit 1; }
# shellcheck source=tests/require_tools.sh
. "$source_dir/tests/require_tools.sh"
# shellcheck disable=SC2046,SC2068,SC2086  # the compilers are lists of words
require_tools gcc g++ as ld nasm yasm fasm llvm-ml-14 objcopy spim perl \
  $(printf '%s\n' ${c_compilers[@]} ${cpp_compilers[@]} ${cxx[@]%% *} "${assemblers[@]}" | sort -u) \
  ca65 cl65 ld65 sdasz80 sdldz80
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export LC_ALL=C
failures=0
checks=0
fail() {
  [ -n "${quiet-}" ] || echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
check() {  # check WHAT COMMAND...: the command, run in the case's folder, must succeed
  checks=$((checks + 1))
  if ! (cd "$dir" && "${@:2}") > "$work/log" 2>&1; then
    fail "$1: $(head -c 400 "$work/log")"
  fi
}
printf 'Hi' > "$work/text"

# The longest label the program takes with the options, by bisection: 1 is always taken.
longest() {
  local low=1 high=300 middle
  while [ "$low" -lt "$high" ]; do
    middle=$(((low + high + 1) / 2))
    if "$program" "$@" -n "$(label_of "$middle")" -o /dev/null "$work/text" 2> /dev/null; then
      low=$middle
    else
      high=$((middle - 1))
    fi
  done
  echo "$low"
}
label_of() {  # a label of N characters: "L" and letters, so that cut names collide
  printf 'L%s' "$(head -c $(($1 - 1)) /dev/zero | tr '\0' a)"
}

# The example programs that link against a unit: the offsetdb line and the build command of
# their first lines, the options of the first saying which pair's unit.
example_options() { sed -n 's/^[^a-z]*offsetdb \(.*\) -n msg -o \([^ ]*\) msg\.txt$/\1 \2/p' "$1"; }
example_build() {
  awk 'on { sub(/^[#;@\/ *]*/, ""); command = command " " $0 }
       !on && /Build( on Linux)?:/ { on = 1; sub(/.*Build( on Linux)?: */, ""); command = $0 }
       on && !/&& *$/ { print command; exit }' "$1" | sed 's/  *(.*$//; s/ *\*\/$//'
}

default_cpu=$("$program" --list-targets | sed -n '1s/[ :].*//p')  # what --cpu is without it
# build CPU SYNTAX UNIT LABEL: builds the pair's listing (UNIT no) or unit with the label.
build() {
  local cpu=$1 syntax=$2 unit=$3 label=$4 options=(--cpu="$1" -s "$2")
  local what="$cpu $syntax -n ${4:0:12}…(${#4})"
  [ "$unit" = no ] || { options+=(--decoder); what+=" --decoder"; }
  dir=$(mktemp -d "$work/build.XXXXXX")
  checks=$((checks + 1))
  "$program" "${options[@]}" -n "$label" -o "$dir/out" "$work/text" 2> "$work/log" ||
    { fail "$what: refused: $(cat "$work/log")"; return; }
  # One character more, written in by hand, where the tool whose limit it is runs here.
  [ -z "${stretch-}" ] || sed -i "s/$label/${label}a/g" "$dir/out"
  local compiler x86_bits=32  # MASM's and nasm's units: x86-64's objects, else 32-bit ones
  [ "${size_bits[$cpu]}" != 64 ] || x86_bits=64
  case $syntax.$unit in
  masm.no)
    { echo .data; cat "$dir/out"; printf '\nEND\n'; } > "$dir/l.asm"
    check "$what: llvm-ml" llvm-ml-14 -m64 /c /Fol.obj l.asm
    check "$what: yasm" yasm -f bin -o l.bin out ;;
  masm.yes)
    cp "$dir/out" "$dir/u.asm"
    check "$what: llvm-ml" llvm-ml-14 "-m$x86_bits" /c /Fou.obj u.asm ;;
  nasm.no)
    check "$what: nasm" nasm -f bin -w+all -Werror -o l.bin out
    check "$what: yasm" yasm -f bin -o l.bin out
    check "$what: fasm" sh -c 'cp out l.asm && fasm -m 65536 l.asm l.bin' ;;
  nasm.yes)
    check "$what: nasm" nasm -f "elf$x86_bits" -w+all -Werror -o u.o out ;;
  gas.*)
    cp "$dir/out" "$dir/u.S"
    # Kept as .S, through the C preprocessor; both byte orders where the processor has two, for
    # each member of its family.
    for compiler in ${cpp_compilers[$cpu]}; do
      for member in ${family[$cpu]:-""}; do
        # shellcheck disable=SC2086  # no flag for the default
        check "$what: $compiler $member" "$compiler" $member -c -Wa,--fatal-warnings -o u.o u.S
      done
    done ;;
  spim.*)
    { [ "$unit" = yes ] || printf '\t.data\n'; cat "$dir/out"; printf '\t.text\nmain:\tjr\t$ra\n\tnop\n'; } \
      > "$dir/u.s"
    check "$what: spim" sh -c 'spim -file u.s < /dev/null > spim.out 2>&1 && ! grep -qi error spim.out'
    if [ "$unit" = yes ]; then  # and with the example, which SPIM runs from one file
      { cat "$dir/out"; perl -pe "s/\\bmsg(_len|_decode)?\\b(?!\\.)/$label\$1/g" \
        "$source_dir/examples/spim/hello.s"; } > "$dir/hello.s"
      check "$what: examples/spim/hello.s" sh -c \
        'spim -file hello.s < /dev/null > spim.out 2>&1 && grep -q Hi spim.out && ! grep -qi error spim.out'
    fi ;;
  c.*)
    cp "$dir/out" "$dir/u.c"
    case ${c_compilers[$cpu]} in
    cc65)
      for standard in cc65 c89 c99; do
        check "$what: cc65 --standard $standard" cl65 -t sim6502 --standard "$standard" -c -o u.o u.c
      done
      if [ "$unit" = yes ]; then  # called by its names from ca65, cc65's assembler
        printf '.export _main\n.import _%s, _%s_len, _%s_decode\n.rodata\n.word _%s, _%s_len, _%s_decode\n.code\n_main:\tlda #0\n\ttax\n\trts\n' \
          "$label" "$label" "$label" "$label" "$label" "$label" > "$dir/stub.s"
        [ -z "${stretch-}" ] || sed -i "s/$label/${label}a/g" "$dir/stub.s"
        check "$what: a ca65 program that calls it" cl65 -t sim6502 -o p stub.s u.c
      fi ;;
    sdcc)
      for standard in sdcc11 c89 c11; do
        check "$what: sdcc --std-$standard" sdcc -mz80 --std-"$standard" -c -o u.rel u.c
      done ;;
    bcc)  # for DOS and for ELKS
      check "$what: bcc -Md" bcc -ansi -Md -0 -c -o u.o u.c
      check "$what: bcc" bcc -ansi -0 -c -o u.o u.c ;;
    *)
      for compiler in ${c_compilers[$cpu]}; do
        check "$what: $compiler" "$compiler" -Wall -Werror -c -o u.o u.c
        check "$what: $compiler -std=c11" "$compiler" -std=c11 -Wall -Wextra -pedantic -Werror -c -o u.o u.c
      done
      # shellcheck disable=SC2086  # the compiler and its flags
      [ -z "${cxx[$cpu]}" ] ||
        check "$what: ${cxx[$cpu]}" ${cxx[$cpu]} -Wall -Wextra -pedantic -Werror -x c++ -c -o u.o u.c ;;
    esac ;;
  ca65.*)
    check "$what: ca65" ca65 -o u.o out ;;
  sdas.*)
    cp "$dir/out" "$dir/u.s"
    check "$what: sdasz80 and sdldz80" sh -c 'sdasz80 -o u.rel u.s && sdldz80 -n -i u.ihx u.rel' ;;
  esac
  [ "$unit" = yes ] || return 0
  # The examples that link against this pair's unit, their names made the label.
  local example options
  for example in "$source_dir"/examples/*/hello.*; do
    read -r -a options <<< "$(example_options "$example")"
    [ "${#options[@]}" -gt 0 ] || continue
    local example_cpu=$default_cpu example_syntax=masm
    for option in "${options[@]}"; do
      case $option in --cpu=*) example_cpu=${option#--cpu=} ;; esac
    done
    for ((i = 0; i < ${#options[@]}; ++i)); do
      [ "${options[i]}" != -s ] || example_syntax=${options[i + 1]}
    done
    [ "$example_cpu" = "$cpu" ] && [ "$example_syntax" = "$syntax" ] &&
      [ -n "$(example_build "$example")" ] || continue
    local built
    built=$(mktemp -d "$work/example.XXXXXX")
    perl -pe "s/\\bmsg(_len|_decode)?\\b(?!\\.)/$label\$1/g" "$example" > "$built/${example##*/}"
    cp "$dir/out" "$built/${options[-1]}"
    checks=$((checks + 1))
    (cd "$built" && sh -c "$(example_build "$example")") > "$work/log" 2>&1 ||
      fail "$what: ${example#"$source_dir"/}: $(example_build "$example"): $(head -c 400 "$work/log")"
  done
}

readme_row=$(grep '^| `-n, --label=NAME`' "$source_dir/README.md")
man_entry=$(sed -n '/^\.BI \\-n " name"/,/^\.TP/p' "$source_dir/man/offsetdb.1" | tr '\n' ' ' |
  sed 's/\\-/-/g; s/\\f[BIRP]//g')
while read -r line; do
  cpu=${line%%[ :]*}
  for syntax in ${line#*:}; do
    for unit in no yes; do
      options=(--cpu="$cpu" -s "$syntax")
      [ "$unit" = yes ] && options+=(--decoder)
      limit=$(longest "${options[@]}")
      echo "longest label: ${options[*]}: $limit"
      build "$cpu" "$syntax" "$unit" "$(label_of "$limit")"
      build "$cpu" "$syntax" "$unit" Greeting
      checks=$((checks + 1))
      "$program" "${options[@]}" -n "$(label_of $((limit + 1)))" -o /dev/null "$work/text" \
        2> "$work/log" && fail "$cpu $syntax: a label of $((limit + 1)) is taken"
      if [ "$limit" -lt 240 ]; then
        checks=$((checks + 3))
        grep -q "at most $limit characters" "$work/log" ||
          fail "$cpu $syntax: the refusal of $((limit + 1)) does not give $limit: $(cat "$work/log")"
        [[ $readme_row == *"$limit"*"$cpu"* ]] || fail "the README's -n row lacks $limit for $cpu $syntax"
        [[ $man_entry == *"$limit"*"$cpu"* ]] || fail "the manual's -n entry lacks $limit for $cpu $syntax"
      fi
      # One more, written in by hand, fails a tool of the pair: the limit is no lower than it
      # must be. Not for MASM, whose ml is not here, nor for a C listing, whose NAME_len cc65
      # cuts where only cc65 reads it.
      if [ "$limit" -lt 240 ] && [ "$syntax" != masm ] && [ "$syntax.$unit" != c.no ]; then
        before=$failures
        quiet=1 stretch=1 build "$cpu" "$syntax" "$unit" "$(label_of "$limit")"
        checks=$((checks + 1))
        if [ "$failures" = "$before" ]; then
          fail "$cpu $syntax: a label of $((limit + 1)), written in, builds with every tool"
        else
          failures=$before
        fi
      fi
    done
  done
done < <("$program" --list-targets | sed 's/;.*//')  # the syntaxes, not --const's

# Names of the C preprocessor's directives, which no comment line of a unit may begin with: a
# .S file goes through it, and "# define: ..." would be one.
while read -r line; do
  [[ " ${line#*:} " == *" gas "* ]] || continue
  for name in define error line undef ifdef elif warning ident pragma; do
    build "${line%%[ :]*}" gas yes "$name"
  done
done < <("$program" --list-targets | sed 's/;.*//')  # the syntaxes, not --const's

# Names beside the reserved ones, which only another processor's compilers predefine.
build x86_64 c yes mips
build x86_64 c yes R3000
build avr c yes linux
build avr c yes unix
build 6502 c yes linux
build z80 c yes linux
build arm gas yes MIPSEL

refused() {  # refused WHAT OPTIONS... < NAMES: each name must be refused with the options
  local what=$1 name
  shift
  while read -r name; do
    checks=$((checks + 1))
    if "$program" "$@" -n "$name" -o /dev/null "$work/text" 2> /dev/null; then
      fail "$what: $name is taken"
    fi
  done
}
macros() { "$@" -dM -E - < /dev/null | awk '{ sub(/\(.*/, "", $2); print $2 }'; }
for cpu in "${!c_compilers[@]}"; do
  for compiler in ${c_compilers[$cpu]}; do
    case $compiler in cc65 | sdcc | bcc) continue ;; esac  # their words, below
    for mode in "" -std=c11; do
      # shellcheck disable=SC2086
      macros "$compiler" $mode -x c | grep -vE '^(__|_[A-Z])' |
        refused "$compiler $mode: -s c --cpu=$cpu" --cpu="$cpu" -s c
    done
  done
  "$program" --cpu="$cpu" -s gas -o /dev/null /dev/null 2> /dev/null || continue
  for compiler in ${cpp_compilers[$cpu]}; do
    for member in ${family[$cpu]:-""}; do
      # shellcheck disable=SC2086
      macros "$compiler" $member -x assembler-with-cpp |
        refused "$compiler $member .S: -s gas --cpu=$cpu" --cpu="$cpu" -s gas
    done
  done
done
# cc65's, sdcc's and bcc's words: those their compilers refuse as an array's name, in each mode.
for pair in cc65:'cl65 -t sim6502 -c -o u.o u.c' cc65:'cl65 -t sim6502 --standard c89 -c -o u.o u.c' \
  sdcc:'sdcc -mz80 -c -o u.rel u.c' sdcc:'sdcc -mz80 --std-c89 -c -o u.rel u.c' \
  bcc:'bcc -ansi -Md -0 -c -o u.o u.c' bcc:'bcc -ansi -0 -c -o u.o u.c'; do
  compiler=${pair%%:*} command=${pair#*:} cpu=${cpu_of[${pair%%:*}]}
  export command work
  case $compiler in
  bcc) words=/usr/lib/bcc/bcc-cc1 ;;  # bcc is a driver: the words are its compiler's
  *) words=$(readlink -f "$(command -v "$compiler")") ;;
  esac
  strings -n 2 "$words" |
    grep -oE '\b[a-z][a-z0-9_]{1,11}\b' | sort -u | xargs -P 8 -I '{}' sh -c '
      one=$(mktemp -d "$work/one.XXXXXX") && cd "$one" &&
      printf "#include <stddef.h>\nsigned char %s[] = {1};\n" "{}" > u.c &&
      { $command > /dev/null 2>&1 || echo "{}"; }; rm -rf "$one"' > "$work/refused"
  [ -s "$work/refused" ] || fail "$command refuses none of its words"
  refused "$command" --cpu="$cpu" -s c < "$work/refused"
  cat "$work/refused" >> "$work/refused.$compiler"
done
for word in far near fastcall cdecl; do
  grep -qx "$word" "$work/refused.cc65" || fail "cc65 takes $word: the check found no keyword"
done
grep -qx defined "$work/refused.bcc" || fail "bcc takes defined: the check found no keyword"

echo "check_labels: $checks checks, $failures failed"
[ "$failures" = 0 ]
