#!/usr/bin/env bash
# Checks the bash completion: what it offers for a few partial command lines, split into words
# as bash splits them (= is a word of its own), in a fresh directory with known files; and that
# it offers exactly the syntaxes and processors that the program's --list-targets names, and
# after a processor only its syntaxes, after a syntax only the processors that have it, the
# syntaxes --const takes ("; --const: ...") being none of its words but the only ones after
# --decoder and --const. The completion asks the program it completes, found on the PATH.
#   check_completion.sh COMPLETION_FILE PROGRAM
set -euo pipefail
source "$1"
PATH=$(dirname "$(realpath "$2")"):$PATH
# The lines up to the syntaxes --const takes, which the completion does not offer.
targets=$("$2" --list-targets | sed 's/;.*//')
cpus=$(printf '%s\n' "$targets" | sed 's/:.*//; s/[(),]/ /g' | tr ' ' '\n' | sed '/^$/d' | sort |
  paste -sd' ')
syntaxes=$(printf '%s\n' "$targets" | sed 's/^[^:]*://' | tr ' ' '\n' | sed '/^$/d' | sort -u |
  paste -sd' ')
first_cpu=$(printf '%s\n' "$targets" | sed -n '1s/[ :].*//p')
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
offers "$syntaxes" --syntax ""
offers "--const --cpu= --decode --decoder --help --label= --list-targets --output= --per-line= --syntax= --version -c -d -n -o -s" -
offers "$cpus" --cpu ""
offers "$syntaxes" -s ""
offers "$cpus" --cpu = ""
offers "msg.inc msg.txt" msg
offers "msg.inc" -o msg.i
offers "$syntaxes" --syntax = ""
offers "gas" --syntax = g
offers "--syntax=gas" --syntax=g
offers "msg.inc msg.txt" --output = ""
offers "--output=msg.inc" --output=msg.i
offers "" -n ms
offers "" --per-line 1
# -d refuses --decoder, --const and --per-line, and they refuse -d; --cpu goes with either.
offers "--cpu= --help --label= --list-targets --output= --syntax= --version -n -o -s" -d -
offers "--label= --list-targets" --decode --l
shaping="--const --cpu= --decoder --help --label= --list-targets --output= --per-line= --syntax= --version -c -n -o -s"
offers "$shaping" --decoder -
offers "$shaping" --cpu = "$first_cpu" -c 3 -
offers "--const --cpu= --decode --decoder --help --label= --list-targets --output= --per-line= --syntax= --version -c -d -n -o -s" --cpu = "$first_cpu" -
offers "$shaping" --per-line=3 -
offers "$shaping" --const -
offers "--const" --co
offers "" --const -d
offers "" --per-line 3 -d
offers "" -s masm --cpu r
offers "$cpus" -s "" --cpu ""
# Every pair --list-targets names, both ways, however the option is written, and the names that
# begin as each does.
with_prefix() {  # with_prefix PREFIX WORD...: each WORD after PREFIX
  [ $# -gt 1 ] || return 0
  printf -- "$1%s\n" "${@:2}" | paste -sd' '
}
starting() {  # starting BEGINNING WORD...: the WORDs that begin with BEGINNING
  local word
  for word in "${@:2}"; do [[ $word == "$1"* ]] && echo "$word"; done | paste -sd' '
}
while IFS= read -r line; do
  own=$(printf '%s\n' ${line#*:} | sort | paste -sd' ')
  for cpu in $(printf '%s\n' "${line%%:*}" | tr -d '(),'); do
    # shellcheck disable=SC2086
    {
      offers "$own" --cpu="$cpu" -s ""
      offers "$own" --cpu "$cpu" --syntax = ""
      offers "$(with_prefix --syntax= $own)" --cpu = "$cpu" --syntax=
      offers "$(starting "${own:0:1}" $own)" --cpu "$cpu" -s "${own:0:1}"
      offers "$(starting "${cpu:0:2}" $cpus)" --cpu "${cpu:0:2}"
      offers "$(with_prefix --cpu= $(starting "${cpu:0:2}" $cpus))" --cpu="${cpu:0:2}"
    }
  done
done <<< "$targets"
for syntax in $syntaxes; do
  having=$(printf '%s\n' "$targets" | grep -E ":.* $syntax( |\$)" | sed 's/:.*//' | tr -d '(),' |
    tr ' ' '\n' | sed '/^$/d' | sort | paste -sd' ')
  # shellcheck disable=SC2086
  {
    offers "$having" -s "$syntax" --cpu ""
    offers "$(with_prefix --cpu= $having)" -s"$syntax" --cpu=
    offers "$(starting "${having:0:1}" $having)" --syntax = "$syntax" --cpu = "${having:0:1}"
  }
done
# A program whose --list-targets names the syntaxes --const takes: after the ';' none is offered.
mkdir stub
printf '#!/bin/sh\nprintf "%%s\\n" "x86_64 (amd64): masm nasm gas c; --const: nasm c" "z80: c sdas"\n' \
  > stub/offsetdb
chmod +x stub/offsetdb
PATH=$PWD/stub:$PATH
offers "c gas masm nasm sdas" -s ""
offers "c gas masm nasm" --cpu amd64 -s ""
offers "amd64 x86_64 z80" -s c --cpu ""
offers "amd64 x86_64" -s nasm --cpu ""
# With --decoder and --const, only the pairs --const takes.
offers "c nasm" --decoder --const --cpu amd64 -s ""
offers "c nasm" --const --cpu=x86_64 --decoder -s ""
offers "amd64 x86_64" --decoder --const -s c --cpu ""
offers "" --decoder --const -s sdas --cpu ""
offers "" --decoder --const --cpu z80 -s ""
offers "c sdas" --const --cpu z80 -s ""
echo "bash completion: as expected"
