#!/usr/bin/env zsh
# Checks the zsh completion as a user meets it: an interactive zsh on a pseudo-terminal (the
# zsh/zpty module) is typed a partial command line and a tab, in a fresh directory with known
# files, and every match the completion adds is written down as zsh adds it. The syntaxes and
# processors offered must be exactly those the program's --list-targets names, and after a
# processor only its syntaxes, after a syntax only the processors that have it, the syntaxes
# --const takes ("; --const: ...") being none of its words but the only ones after --decoder and
# --const. The completion asks the program it completes, found on the PATH.
#   check_zsh_completion.zsh COMPLETION_DIRECTORY PROGRAM
emulate -L zsh
setopt err_exit
zmodload zsh/zpty
completions=${1:A}
path=(${2:A:h} $path)
# The lines up to the syntaxes --const takes, which the completion does not offer.
targets=("${(@f)$($2 --list-targets)}")
targets=("${(@)targets%%;*}")
cpus=$(print -rl -- ${targets%%:*} | tr -d '(),' | tr ' ' '\n' | sed '/^$/d' | sort | paste -sd' ')
syntaxes=$(print -rl -- ${targets#*:} | tr ' ' '\n' | sed '/^$/d' | sort -u | paste -sd' ')
first_cpu=${targets[1]%%[ :]*}
work=$(mktemp -d)
trap 'zpty -d shell 2>/dev/null; rm -rf $work' EXIT
mkdir $work/files
cd $work/files
touch msg.txt msg.inc
cat > $work/.zshrc <<EOF
fpath=($completions \$fpath)
autoload -Uz compinit && compinit -u -d $work/.zcompdump
compadd() {
  if (( \${@[(I)-[OAD]]} )); then builtin compadd "\$@"; return; fi
  local -a added
  builtin compadd -A added "\$@"
  print -rl -- \$added >> $work/matches
  builtin compadd "\$@"
}
PS1='> '
EOF
zpty shell "ZDOTDIR=$work zsh -i"
zpty -r shell output '*> '  # zsh drops what is typed before its first prompt
integer round=0
offers() {  # offers EXPECTED LINE: the matches offered for LINE, sorted
  local expected=$1 line=$2 got
  : > $work/matches
  (( round += 1 ))
  # Keys are taken in order: once the marker is printed, the tab has been dealt with.
  zpty -w -n shell "$line"$'\t'
  zpty -w -n shell $'\C-e\C-u'
  zpty -w shell "print marker-\$(( $round * 2 ))"
  zpty -r shell output "*marker-$(( round * 2 ))*"
  got=$(sort -u $work/matches | paste -sd' ')
  [[ $got == $expected ]] || { print -r "for '$line': offered '$got', not '$expected'"; exit 1 }
}
offers "--syntax" "offsetdb --synt"
offers "$cpus" "offsetdb --cpu="
offers "$syntaxes" "offsetdb -s "
offers "--list-targets" "offsetdb --list"
offers "$syntaxes" "offsetdb --syntax="
offers "gas" "offsetdb -s g"
offers "--decode --decoder" "offsetdb --dec"
offers "msg.inc msg.txt" "offsetdb ms"
offers "msg.inc msg.txt" "offsetdb --output="
offers "msg.inc" "offsetdb -o msg.i"
offers "" "offsetdb -n ms"
# -d refuses --decoder, --const and --per-line, and they refuse -d; --cpu goes with either.
offers "--label --list-targets" "offsetdb -d --l"
offers "--const" "offsetdb --co"
offers "" "offsetdb -d --co"
offers "--decoder" "offsetdb --const --decod"
offers "" "offsetdb --decode --per"
offers "--cpu" "offsetdb --decode --cpu"
offers "--decode --decoder" "offsetdb --cpu=$first_cpu --dec"
offers "--decoder" "offsetdb --per-line=3 --dec"
# Every pair --list-targets names, both ways, however the option is written, and the names that
# begin as each does.
starting() {  # starting BEGINNING WORD...: the WORDs that begin with BEGINNING
  print -rl -- ${(M)@[2,-1]:#$1*} | paste -sd' '
}
for line in $targets; do
  own=$(print -rl -- ${=${line#*:}} | sort | paste -sd' ')
  for cpu in ${=${${line%%:*}//[(),]/ }}; do
    offers "$own" "offsetdb --cpu=$cpu -s "
    offers "$(starting ${own[1]} ${=own})" "offsetdb --cpu $cpu -s ${own[1]}"
    offers "$own" "offsetdb --cpu=$cpu --syntax="
    offers "$(starting ${cpu[1,2]} ${=cpus})" "offsetdb --cpu=${cpu[1,2]}"
  done
done
for syntax in ${=syntaxes}; do
  having=$(print -rl -- $targets | grep -E ":.* $syntax( |\$)" | sed 's/:.*//' | tr -d '(),' |
    tr ' ' '\n' | sed '/^$/d' | sort | paste -sd' ')
  offers "$having" "offsetdb -s $syntax --cpu="
  offers "$having" "offsetdb --syntax=$syntax --cpu "
  offers "$(starting ${having[1]} ${=having})" "offsetdb -s$syntax --cpu=${having[1]}"
done
# A program whose --list-targets names the syntaxes --const takes: after the ';' none is offered.
mkdir $work/stub
print -r -- '#!/bin/sh
printf "%s\n" "x86_64 (amd64): masm nasm gas c; --const: nasm c" "z80: c sdas"' > $work/stub/offsetdb
chmod +x $work/stub/offsetdb
zpty -w shell "path=($work/stub \$path); rehash"
offers "c gas masm nasm sdas" "offsetdb -s "
offers "c gas masm nasm" "offsetdb --cpu amd64 -s "
offers "amd64 x86_64 z80" "offsetdb -s c --cpu="
# With --decoder and --const, only the pairs --const takes.
offers "c nasm" "offsetdb --decoder --const --cpu amd64 -s "
offers "amd64 x86_64" "offsetdb --const --decoder -s c --cpu="
offers "" "offsetdb --decoder --const -s sdas --cpu="
offers "" "offsetdb --decoder --const --cpu z80 -s "
offers "c sdas" "offsetdb --const --cpu z80 -s "
print "zsh completion: as expected"
