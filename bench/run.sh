#!/usr/bin/env bash
# Measures what a full run costs: 1999 characters typed, "@", and a save. Counts instructions
# with callgrind and peak memory with /usr/bin/time, for offsetdb, for a do-nothing C program
# compiled here (the floor every program pays to start) and for a C program that only writes a
# file of the listing's size and renames it over another (the least a save can cost), prints
# them with their ratios and the program's relative relocations (each one a write into a page
# of the program at start-up). Exits 1 when offsetdb is past 1.45x the floor in instructions,
# 1.15x the saving program in memory, or 100 relocations.
#
# The peak memory is the median of 21 runs, each held to one processor: the kernel counts a
# process's pages per processor and adds a processor's count to the total only once it reaches
# 32 pages, so a run's peak is short by what was left on each processor it ran on, and a run of
# the C program that moves between processors is 136 KiB short, on a busy machine one run in
# two. The least of many runs, or runs free to move, would compare such a run with a whole one
# of offsetdb.
#
#   bench/run.sh [path/to/offsetdb]     (default: build/release/offsetdb)
set -euo pipefail

program=$(realpath "${1:-build/release/offsetdb}")
source "$(dirname "$0")/common.sh"
bench_setup valgrind readelf taskset
# Every printable character but "@", in turn, then the answer and the two closing Enters.
awk 'BEGIN { for (i = 0; i < 1999; ++i) { c = 33 + i % 94; if (c == 64) c = 35; printf "%c", c }
             printf "@y\n\n" }' >input

instructions() {
  valgrind --tool=callgrind --callgrind-out-file=/dev/null "$@" <input 2>&1 >/dev/null |
    awk '/refs:/ { gsub(",", "", $NF); print $NF }'
}

cat >save.c <<'PROGRAM'
#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>
int main(void) {
  static char listing[7500];
  int fd = open("saved.tmp", O_WRONLY | O_CREAT | O_TRUNC, 0666);
  if (fd < 0 || write(fd, listing, sizeof listing) != sizeof listing || close(fd) != 0) return 1;
  return rename("saved.tmp", "saved.txt") != 0;
}
PROGRAM
cc -O2 -o save save.c
: >saved.txt

floor_instructions=$(instructions ./floor)
program_instructions=$(instructions "$program")
# median_kib INPUT COMMAND...: the median peak of 21 runs, in KiB, each reading INPUT from its
# start, on the first processor this script may use and without address space randomisation
# (see peak_kib in common.sh).
cpu=$(taskset -pc $$ | sed 's/.*: //; s/[-,].*//')
median_kib() {
  local input=$1
  shift
  for _ in $(seq 21); do
    taskset -c "$cpu" setarch -R /usr/bin/time -f %M "$@" <"$input" 2>&1 >/dev/null | tail -n 1
  done | sort -n | sed -n 11p
}
floor_kib=$(median_kib /dev/null ./floor)
save_kib=$(median_kib /dev/null ./save)
program_kib=$(median_kib input "$program")
[ -f Wenlowe.txt ] || { echo "bench: the run saved no listing" >&2; exit 2; }
relocations=$(readelf -r "$program" | grep -c RELATIVE || true)

awk -v fi="$floor_instructions" -v pi="$program_instructions" \
    -v fm="$floor_kib" -v sm="$save_kib" -v pm="$program_kib" -v r="$relocations" 'BEGIN {
  printf "%-26s %14s %12s\n", "", "instructions", "peak KiB"
  printf "%-26s %14d %12d\n", "do-nothing C program", fi, fm
  printf "%-26s %14s %12d\n", "C program: write, rename", "", sm
  printf "%-26s %14d %12d\n", "offsetdb", pi, pm
  printf "%-26s %13.2fx %11.2fx\n", "ratio", pi / fi, pm / sm
  printf "%-26s %14d\n", "relative relocations", r
  over = pi > 1.45 * fi || pm > 1.15 * sm || r > 100
  target = "(1.45x instructions, 1.15x memory, 100 relocations)"
  print over ? "over target " target : "within target " target
  exit over
}'
