#!/bin/sh
# Checks that a dialogue and its save map nothing of the program's rare code and constants: runs
# the dialogue on a text of 1999 characters, answers y, and while it waits for the closing Enter
# reads how much of each of the program's mappings is in memory. The sections that layout.ld
# keeps apart must be there, and their mappings untouched.
#   check_layout.sh PROGRAM
set -eu
program=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
mkfifo answers
awk 'BEGIN { for (i = 0; i < 1999; ++i) { c = 33 + i % 94; if (c == 64) c = 35; printf "%c", c }
             printf "@y\n" }' >typed
# The pipe stays open, without the closing Enter, until the mappings are read.
{ cat typed; sleep 3; } >answers &
"$program" <answers >/dev/null &
pid=$!
sleep 1
[ -f Wenlowe.txt ] || { echo "the dialogue saved nothing"; exit 1; }
base=$(awk -v program="$program" '$6 == program { print $1; exit }' "/proc/$pid/maps" |
  cut -d- -f1)
failed=0
for section in .text.offsetdb_rare .rodata.offsetdb_rare; do
  address=$(readelf -SW "$program" | awk -v s="$section" '$2 == s { print $4 } $3 == s { print $5 }')
  if [ -z "$address" ]; then
    echo "$program has no section $section"
    failed=1
    continue
  fi
  # The mapping that holds the section's first byte, and how much of it is in memory.
  rss=$(awk -v at="$(printf '%d' "0x$base")" -v off="$(printf '%d' "0x$address")" '
    /^[0-9a-f]+-[0-9a-f]+ / {
      split($1, range, "-")
      cmd = "printf \"%d %d\" 0x" range[1] " 0x" range[2]; cmd | getline bounds; close(cmd)
      split(bounds, b, " "); inside = (at + off >= b[1] && at + off < b[2])
    }
    inside && /^Rss:/ { print $2; exit }' "/proc/$pid/smaps")
  if [ "${rss:-missing}" != 0 ]; then
    echo "$section: ${rss:-no mapping} KiB of it in memory after a dialogue's save"
    failed=1
  else
    echo "$section: untouched by a dialogue's save"
  fi
done
wait "$pid" || true
exit "$failed"
