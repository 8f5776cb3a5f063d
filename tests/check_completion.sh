#!/usr/bin/env bash
# Checks the bash completion: what it offers for a few partial command lines, split into words
# as bash splits them (= is a word of its own), in a fresh directory with known files; and that
# it offers exactly the syntaxes and processors that the program's --list-targets names.
#   check_completion.sh COMPLETION_FILE PROGRAM
set -euo pipefail
source "$1"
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
offers "c ca65 gas masm nasm sdas" --syntax ""
offers "--cpu= --decode --decoder --help --label= --list-targets --output= --per-line= --syntax= --version -c -d -n -o -s" -
offers "$cpus" --cpu ""
offers "$syntaxes" -s ""
offers "6502 aarch64 amd64 arm arm64 armhf avr i386 riscv64 x86_64 z80" --cpu = ""
offers "--cpu=arm --cpu=arm64 --cpu=armhf" --cpu=ar
offers "riscv64" --cpu r
offers "msg.inc msg.txt" msg
offers "msg.inc" -o msg.i
offers "c ca65 gas masm nasm sdas" --syntax = ""
offers "gas" --syntax = g
offers "--syntax=gas" --syntax=g
offers "msg.inc msg.txt" --output = ""
offers "--output=msg.inc" --output=msg.i
offers "" -n ms
offers "" --per-line 1
echo "bash completion: as expected"
