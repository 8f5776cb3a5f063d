#!/bin/sh
# Writes what offsetdb will write for the 8-bit machines, from what it writes today: a listing
# of -s ca65 or -s sdas, or a unit of --decoder with --cpu=6502, z80 or avr, composed from the
# templates in this folder and the code lines of offsetdb's own GNU as or C listing:
#   compose.sh OFFSETDB [--cpu=CPU] [-s SYNTAX] [--decoder] [-n NAME] [-c N] [-o FILE] FILE
# The options are offsetdb's; -s ca65 alone means --cpu=6502, -s sdas alone --cpu=z80. See
# README-8bit.md for the layouts and the composition.
set -eu
program=$1
shift
here=$(dirname "$0")
cpu='' syntax='' decoder='' name=VarName per_line=100 out=-
while [ $# -gt 1 ]; do
  case $1 in
  --cpu=*) cpu=${1#--cpu=} ;;
  -s) syntax=$2 && shift ;;
  --decoder) decoder=1 ;;
  -n) name=$2 && shift ;;
  -c) per_line=$2 && shift ;;
  -o) out=$2 && shift ;;
  *) echo "compose.sh: unknown option $1" >&2 && exit 2 ;;
  esac
  shift
done
text=$1
case $syntax in
ca65) cpu=${cpu:-6502} ;;
sdas) cpu=${cpu:-z80} ;;
esac
case $cpu/$syntax in
6502/ca65 | z80/sdas | avr/gas | 6502/c | z80/c | avr/c) ;;
*) echo "compose.sh: no unit or listing for $cpu/$syntax" >&2 && exit 2 ;;
esac
count=$(wc -c < "$text" | tr -d ' ')
if [ "$count" -gt 65535 ]; then
  echo "compose.sh: $count codes: a unit for $cpu holds at most 65535" >&2 && exit 1
fi

# The code lines: offsetdb's GNU as listing without its label line, each value unsigned for
# ca65 (which refuses a negative .byte), each .byte a .db for sdas; for C, the array.
codes() {
  case $syntax in
  c) "$program" -s c -n "$name" -c "$per_line" -o - "$text" | sed '$d' ;;
  *)
    "$program" -s gas -n "$name" -c "$per_line" -o - "$text" | sed 1d |
      case $syntax in
      ca65) awk '{ at = index($0, " "); line = substr($0, 1, at)
          n = split(substr($0, at + 1), value, ",")
          for (i = 1; i <= n; i++) line = line (i > 1 ? "," : "") (value[i] < 0 ? value[i] + 256 : value[i])
          print line }' ;;
      sdas) sed 's/^\t\.byte /\t.db /' ;;
      *) cat ;;
      esac
    ;;
  esac
}

# The label line: the listing's own, or the unit's, with its decoration.
label() {
  case $syntax in
  ca65) printf '_%s:\n' "$name" ;;
  sdas) printf '__xinit__%s:\n' "$name" ;;
  gas) printf '%s:\n' "$name" ;;
  esac
}

fill() {
  sed -e "s/NAME/$name/g" -e "s/COUNT/$count/g" "$1"
}

compose() {
  if [ -z "$decoder" ]; then
    [ "$syntax" = c ] && "$program" -s c -n "$name" -c "$per_line" -o - "$text" && return
    printf '%s:\n' "$name"
    codes
    return
  fi
  dir=$here/$cpu
  [ "$syntax" = c ] && dir=$here/c
  fill "$dir/$syntax.before"
  [ "$syntax" = c ] || label
  codes
  fill "$dir/$syntax.after"
}

if [ "$out" = - ]; then
  compose
else
  compose > "$out.part" && mv "$out.part" "$out" || { rm -f "$out.part"; exit 1; }
fi
