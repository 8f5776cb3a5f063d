#!/bin/sh
# Checks the fish completion by asking fish itself (complete -C) what it offers for a few partial
# command lines, in a fresh directory with known files; and that it offers exactly the syntaxes
# and processors that the program's --list-targets names, and after a processor only its
# syntaxes, after a syntax only the processors that have it, each value described. The
# completion asks the program it completes, found on the PATH.
#   check_fish_completion.sh COMPLETION_FILE PROGRAM
set -eu
completion=$(realpath "$1")
PATH=$(dirname "$(realpath "$2")"):$PATH
targets=$("$2" --list-targets)
cpus=$(printf '%s\n' "$targets" | sed 's/:.*//; s/[(),]/ /g' | tr ' ' '\n' | sed '/^$/d' |
  sed 's/^/--cpu=/' | sort | paste -sd' ')
syntaxes=$(printf '%s\n' "$targets" | sed 's/^[^:]*://' | tr ' ' '\n' | sed '/^$/d' | sort -u |
  paste -sd' ')
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
touch msg.txt msg.inc
offers() {  # offers EXPECTED LINE: the candidates for LINE, sorted, without their descriptions
  got=$(fish --no-config -c "source '$completion'; complete -C '$2'" | cut -f1 | sort |
    paste -sd' ')
  [ "$got" = "$1" ] || { echo "for '$2': offered '$got', not '$1'"; exit 1; }
}
offers "--syntax" "offsetdb --synt"
offers "$cpus" "offsetdb --cpu="
offers "$syntaxes" "offsetdb -s "
offers "--list-targets" "offsetdb --list"
offers "--syntax=c --syntax=ca65 --syntax=gas --syntax=masm --syntax=nasm --syntax=sdas --syntax=spim" "offsetdb --syntax="
offers "--cpu=arm --cpu=arm64 --cpu=armhf" "offsetdb --cpu=ar"
offers "gas" "offsetdb -s g"
offers "--decode --decoder" "offsetdb --dec"
offers "msg.inc msg.txt" "offsetdb ms"
offers "--output=msg.inc --output=msg.txt" "offsetdb --output="
offers "msg.inc" "offsetdb -o msg.i"
offers "" "offsetdb -n ms"
# -d refuses --decoder and --per-line, and they refuse -d; --cpu goes with either.
offers "--cpu --help --label --list-targets --output --syntax --version" "offsetdb -d --"
offers "--cpu --decoder --help --label --list-targets --output --per-line --syntax --version" \
  "offsetdb --decoder --"
offers "--decode --decoder" "offsetdb --cpu=arm --dec"
offers "--decoder" "offsetdb -c 3 --dec"
# The processor's syntaxes, and the syntax's processors, however the option is written.
offers "c gas" "offsetdb --cpu=arm -s "
offers "gas" "offsetdb --cpu arm64 -s g"
offers "--syntax=c --syntax=gas" "offsetdb --cpu=armhf --syntax="
offers "--cpu=amd64 --cpu=i386 --cpu=x86_64" "offsetdb -s masm --cpu="
offers "8086 amd64 i386 i8086 x86_64" "offsetdb --syntax=nasm --cpu "
offers "--cpu=riscv64" "offsetdb -sgas --cpu=r"
# Every pair --list-targets names, both ways.
printf '%s\n' "$targets" | while IFS= read -r line; do
  for cpu in $(printf '%s\n' "${line%%:*}" | tr -d '(),'); do
    # shellcheck disable=SC2086
    offers "$(printf '%s\n' ${line#*:} | sort | paste -sd' ')" "offsetdb --cpu=$cpu -s "
  done
done
for syntax in $syntaxes; do
  offers "$(printf '%s\n' "$targets" | grep -E ":.* $syntax( |\$)" | sed 's/:.*//' | tr -d '(),' |
    tr ' ' '\n' | sed '/^$/d' | sort | paste -sd' ')" "offsetdb -s $syntax --cpu "
done
# Each value its own description, not the option's.
described() {  # described EXPECTED LINE: the candidates for LINE with their descriptions
  got=$(fish --no-config -c "source '$completion'; complete -C '$2'" | sort)
  [ "$got" = "$1" ] || { printf "for '%s': offered\n%s\nnot\n%s\n" "$2" "$got" "$1"; exit 1; }
}
tab=$(printf '\t')
described "arm${tab}Processor with gas c
arm64${tab}Same as aarch64, with gas c
armhf${tab}Same as arm, with gas c" "offsetdb --cpu ar"
masm_cpus=$(printf '%s\n' "$targets" | grep -E ': masm( |$)' | cut -d' ' -f1 | sed 's/:$//' |
  paste -sd' ')
described "--syntax=masm${tab}Syntax of $masm_cpus" "offsetdb --cpu=i386 --syntax=m"
described "--syntax${tab}Write for the tools of SYNTAX" "offsetdb --synt"
echo "fish completion: as expected"
