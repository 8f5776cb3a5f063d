#!/bin/sh
# Checks the fish completion by asking fish itself (complete -C) what it offers for a few partial
# command lines, in a fresh directory with known files; and that it offers exactly the syntaxes
# and processors that the program's --list-targets names.
#   check_fish_completion.sh COMPLETION_FILE PROGRAM
set -eu
completion=$(realpath "$1")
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
offers "--syntax=c --syntax=ca65 --syntax=gas --syntax=masm --syntax=nasm --syntax=sdas" "offsetdb --syntax="
offers "--cpu=arm --cpu=arm64 --cpu=armhf" "offsetdb --cpu=ar"
offers "gas" "offsetdb -s g"
offers "--decode --decoder" "offsetdb --dec"
offers "msg.inc msg.txt" "offsetdb ms"
offers "--output=msg.inc --output=msg.txt" "offsetdb --output="
offers "msg.inc" "offsetdb -o msg.i"
offers "" "offsetdb -n ms"
echo "fish completion: as expected"
