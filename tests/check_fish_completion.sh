#!/bin/sh
# Checks the fish completion by asking fish itself (complete -C) what it offers for a few partial
# command lines, in a fresh directory with known files; and that it offers exactly the syntaxes
# and processors that the program's --list-targets names, and after a processor only its
# syntaxes, after a syntax only the processors that have it, each value described, the syntaxes
# --const takes ("; --const: ...") being none of its words but the only ones after --decoder and
# --const. The completion asks the program it completes, found on the PATH.
#   check_fish_completion.sh COMPLETION_FILE PROGRAM
set -eu
completion=$(realpath "$1")
PATH=$(dirname "$(realpath "$2")"):$PATH
# The lines up to the syntaxes --const takes, which the completion does not offer.
targets=$("$2" --list-targets | sed 's/;.*//')
cpus=$(printf '%s\n' "$targets" | sed 's/:.*//; s/[(),]/ /g' | tr ' ' '\n' | sed '/^$/d' |
  sed 's/^/--cpu=/' | sort | paste -sd' ')
syntaxes=$(printf '%s\n' "$targets" | sed 's/^[^:]*://' | tr ' ' '\n' | sed '/^$/d' | sort -u |
  paste -sd' ')
first_cpu=$(printf '%s\n' "$targets" | sed -n '1s/[ :].*//p')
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
offers "$(printf '%s\n' $syntaxes | sed 's/^/--syntax=/' | paste -sd' ')" "offsetdb --syntax="
offers "gas" "offsetdb -s g"
offers "--decode --decoder" "offsetdb --dec"
offers "msg.inc msg.txt" "offsetdb ms"
offers "--output=msg.inc --output=msg.txt" "offsetdb --output="
offers "msg.inc" "offsetdb -o msg.i"
offers "" "offsetdb -n ms"
# -d refuses --decoder, --const and --per-line, and they refuse -d; --cpu goes with either.
offers "--cpu --help --label --list-targets --output --syntax --version" "offsetdb -d --"
offers "--const --cpu --decoder --help --label --list-targets --output --per-line --syntax --version" \
  "offsetdb --decoder --"
offers "--const" "offsetdb --co"
offers "--const --cpu --decoder --help --label --list-targets --output --per-line --syntax --version" \
  "offsetdb --const --"
offers "--decoder" "offsetdb --const --decod"
offers "--decode --decoder" "offsetdb --cpu=$first_cpu --dec"
offers "--decoder" "offsetdb -c 3 --dec"
# Every pair --list-targets names, both ways, however the option is written, and the names that
# begin as each does.
starting() {  # starting BEGINNING WORD...: the WORDs that begin with BEGINNING
  beginning=$1
  shift
  for word in "$@"; do
    case $word in "$beginning"*) echo "$word" ;; esac
  done | paste -sd' '
}
cpu_names=$(printf '%s\n' $cpus | sed 's/^--cpu=//')
printf '%s\n' "$targets" | while IFS= read -r line; do
  own=$(printf '%s\n' ${line#*:} | sort | paste -sd' ')
  first=$(printf '%.1s' "$own")
  for cpu in $(printf '%s\n' "${line%%:*}" | tr -d '(),'); do
    # shellcheck disable=SC2086
    offers "$own" "offsetdb --cpu=$cpu -s "
    # shellcheck disable=SC2086
    offers "$(starting "$first" $own)" "offsetdb --cpu $cpu -s $first"
    offers "$(printf '%s\n' $own | sed 's/^/--syntax=/' | paste -sd' ')" \
      "offsetdb --cpu=$cpu --syntax="
    two=$(printf '%.2s' "$cpu")
    # shellcheck disable=SC2086
    offers "$(starting "--cpu=$two" $cpus)" "offsetdb --cpu=$two"
  done
done
for syntax in $syntaxes; do
  having=$(printf '%s\n' "$targets" | grep -E ":.* $syntax( |\$)" | sed 's/:.*//' | tr -d '(),' |
    tr ' ' '\n' | sed '/^$/d' | sort | paste -sd' ')
  offers "$having" "offsetdb -s $syntax --cpu "
  offers "$having" "offsetdb --syntax=$syntax --cpu "
  first=$(printf '%.1s' "$having")
  # shellcheck disable=SC2086
  offers "$(starting "--cpu=$first" $(printf '%s\n' $having | sed 's/^/--cpu=/'))" \
    "offsetdb -s$syntax --cpu=$first"
done
# Each value its own description, not the option's.
described() {  # described EXPECTED LINE: the candidates for LINE with their descriptions
  got=$(fish --no-config -c "source '$completion'; complete -C '$2'" | sort)
  [ "$got" = "$1" ] || { printf "for '%s': offered\n%s\nnot\n%s\n" "$2" "$got" "$1"; exit 1; }
}
tab=$(printf '\t')
# A processor is described with its syntaxes, another of its names as the same as it.
descriptions=$(printf '%s\n' "$targets" | while IFS= read -r line; do
  names=$(printf '%s\n' "${line%%:*}" | tr -d '(),')
  set -- $names
  printf '%s\tProcessor with%s\n' "$1" "${line#*:}"
  primary=$1
  shift
  for alias in "$@"; do printf '%s\tSame as %s, with%s\n' "$alias" "$primary" "${line#*:}"; done
done | sort)
for cpu in $cpu_names; do
  two=$(printf '%.2s' "$cpu")
  described "$(printf '%s\n' "$descriptions" | grep "^$two")" "offsetdb --cpu $two"
done
syntax_descriptions=$(for syntax in $syntaxes; do
  of=$(printf '%s\n' "$targets" | grep -E ":.* $syntax( |\$)" | sed 's/[ :(].*//' | paste -sd' ')
  printf -- '--syntax=%s\tSyntax of %s\n' "$syntax" "$of"
done | sort)
for syntax in $syntaxes; do
  described "$(printf '%s\n' "$syntax_descriptions" | grep -- "^--syntax=$syntax")" \
    "offsetdb --syntax=$syntax"
done
described "--syntax${tab}Write for the tools of SYNTAX" "offsetdb --synt"
# A program whose --list-targets names the syntaxes --const takes: after the ';' none is offered.
mkdir stub
printf '#!/bin/sh\nprintf "%%s\\n" "x86_64 (amd64): masm nasm gas c; --const: nasm c" "z80: c sdas"\n' \
  > stub/offsetdb
chmod +x stub/offsetdb
PATH=$PWD/stub:$PATH
offers "c gas masm nasm sdas" "offsetdb -s "
offers "c gas masm nasm" "offsetdb --cpu amd64 -s "
offers "amd64 x86_64 z80" "offsetdb -s c --cpu "
described "$(printf 'amd64\tSame as x86_64, with masm nasm gas c\nx86_64\tProcessor with masm nasm gas c')" \
  "offsetdb -s nasm --cpu "
# With --decoder and --const, only the pairs --const takes.
offers "c nasm" "offsetdb --decoder --const --cpu amd64 -s "
offers "amd64 x86_64" "offsetdb --const --decoder -s c --cpu "
offers "" "offsetdb --decoder --const -s sdas --cpu "
offers "" "offsetdb --decoder --const --cpu z80 -s "
offers "c sdas" "offsetdb --const --cpu z80 -s "
described "$(printf 'amd64\tSame as x86_64, with nasm c\nx86_64\tProcessor with nasm c')" \
  "offsetdb --decoder --const -s nasm --cpu "
echo "fish completion: as expected"
