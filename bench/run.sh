#!/usr/bin/env bash
# Measures what a full run costs: 1999 characters typed, "@", and a save. Counts instructions
# with callgrind and peak memory with /usr/bin/time, for offsetdb and for a do-nothing C
# program compiled here (the floor every program pays to start), and prints both with their
# ratios. Exits 1 when offsetdb is past 2x the floor in instructions or 1.2x in memory.
#
#   bench/run.sh [path/to/offsetdb]     (default: build/release/offsetdb)
set -euo pipefail

program=$(realpath "${1:-build/release/offsetdb}")
source "$(dirname "$0")/common.sh"
bench_setup valgrind
# Every printable character but "@", in turn, then the answer and the two closing Enters.
awk 'BEGIN { for (i = 0; i < 1999; ++i) { c = 33 + i % 94; if (c == 64) c = 35; printf "%c", c }
             printf "@y\n\n" }' >input

instructions() {
  valgrind --tool=callgrind --callgrind-out-file=/dev/null "$@" <input 2>&1 >/dev/null |
    awk '/refs:/ { gsub(",", "", $NF); print $NF }'
}

floor_instructions=$(instructions ./floor)
program_instructions=$(instructions "$program")
floor_kib=$(peak_kib /dev/null ./floor)
program_kib=$(peak_kib input "$program")
[ -f Wenlowe.txt ] || { echo "bench: the run saved no listing" >&2; exit 2; }

awk -v fi="$floor_instructions" -v pi="$program_instructions" \
    -v fm="$floor_kib" -v pm="$program_kib" 'BEGIN {
  printf "%-12s %14s %12s\n", "", "instructions", "peak KiB"
  printf "%-12s %14d %12d\n", "floor", fi, fm
  printf "%-12s %14d %12d\n", "offsetdb", pi, pm
  printf "%-12s %13.2fx %11.2fx\n", "ratio", pi / fi, pm / fm
  over = pi > 2 * fi || pm > 1.2 * fm
  print over ? "over target (2x instructions, 1.2x memory)" : "within target (2x instructions, 1.2x memory)"
  exit over
}'
