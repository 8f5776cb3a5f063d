#!/usr/bin/env bash
# Checks the bash completion: what it offers for a few partial command lines, split into words
# as bash splits them (= is a word of its own), in a fresh directory with known files; and that
# it offers exactly the syntaxes and processors that the program's --list-targets names, and
# after a processor only its syntaxes, after a syntax only the processors that have it. The
# completion asks the program it completes, found on the PATH.
#   check_completion.sh COMPLETION_FILE PROGRAM
set -euo pipefail
source "$1"
PATH=$(dirname "$(realpath "$2")"):$PATH
targets=$("$2" --list-targets)
cpus=$(printf '%s\n' "$targets" | sed 's/:.*//; s/[(),]/ /g' | tr ' ' '\n' | sed '/^$/d' | sort |
  paste -sd' ')
syntaxes=$(printf '%s\n' "$targets" | sed 's/^[^:]*://' | tr ' ' '\n' | sed '/^$/d' | sort -u |
  paste -sd' ')
cd "$(mktemp -d)"
trap 'rm -rf "$PWD"' EXIT
touch msg.txt msg.inc
offers() {  # offers EXPECTED WORD...: completes the last word
  COMP_WORDS=(offsetdb "${@:2}")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMPREPLY=()
  _offsetdb
  local got
  got=$(printf '%s\n' "${COMPREPLY[@]}" | sort | paste -sd' ')
  [ "$got" = "$1" ] || { echo "for '${*:2}': offered '$got', not '$1'"; exit 1; }
}
offers "--per-line=" --per
offers "--decode --decoder" --dec
offers "gas" -s g
offers "c ca65 gas masm nasm sdas spim" --syntax ""
offers "--cpu= --decode --decoder --help --label= --list-targets --output= --per-line= --syntax= --version -c -d -n -o -s" -
offers "$cpus" --cpu ""
offers "$syntaxes" -s ""
offers "6502 8086 aarch64 amd64 arm arm64 armhf avr i386 i8086 mips mipsel riscv64 x86_64 z80" --cpu = ""
offers "--cpu=arm --cpu=arm64 --cpu=armhf" --cpu=ar
offers "riscv64" --cpu r
offers "msg.inc msg.txt" msg
offers "msg.inc" -o msg.i
offers "c ca65 gas masm nasm sdas spim" --syntax = ""
offers "gas" --syntax = g
offers "--syntax=gas" --syntax=g
offers "msg.inc msg.txt" --output = ""
offers "--output=msg.inc" --output=msg.i
offers "" -n ms
offers "" --per-line 1
# -d refuses --decoder and --per-line, and they refuse -d; --cpu goes with either.
offers "--cpu= --help --label= --list-targets --output= --syntax= --version -n -o -s" -d -
offers "--label= --list-targets" --decode --l
shaping="--cpu= --decoder --help --label= --list-targets --output= --per-line= --syntax= --version -c -n -o -s"
offers "$shaping" --decoder -
offers "$shaping" --cpu = arm -c 3 -
offers "--cpu= --decode --decoder --help --label= --list-targets --output= --per-line= --syntax= --version -c -d -n -o -s" --cpu = arm -
offers "$shaping" --per-line=3 -
offers "" --per-line 3 -d
# The processor's syntaxes, and the syntax's processors, however the option is written.
offers "c gas" --cpu=arm -s ""
offers "gas" --cpu arm64 -s g
offers "c gas" --cpu = armhf --syntax = ""
offers "--syntax=c --syntax=gas" --cpu=riscv64 --syntax=
offers "amd64 i386 x86_64" -s masm --cpu ""
offers "--cpu=8086 --cpu=amd64 --cpu=i386 --cpu=i8086 --cpu=x86_64" -snasm --cpu=
offers "riscv64" --syntax = gas --cpu = r
offers "" -s masm --cpu r
offers "$cpus" -s "" --cpu ""
# Every pair --list-targets names, both ways.
while IFS= read -r line; do
  for cpu in $(printf '%s\n' "${line%%:*}" | tr -d '(),'); do
    offers "$(printf '%s\n' ${line#*:} | sort | paste -sd' ')" --cpu="$cpu" -s ""
  done
done <<< "$targets"
for syntax in $syntaxes; do
  offers "$(printf '%s\n' "$targets" | grep -E ":.* $syntax( |\$)" | sed 's/:.*//' | tr -d '(),' |
    tr ' ' '\n' | sed '/^$/d' | sort | paste -sd' ')" -s "$syntax" --cpu ""
done
echo "bash completion: as expected"
