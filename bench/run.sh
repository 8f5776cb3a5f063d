#!/usr/bin/env bash
# Measures what a full run costs: 1999 characters typed, "@", and a save. Counts instructions
# with callgrind and peak memory with /usr/bin/time, for offsetdb, for a do-nothing C program
# compiled here (the floor every program pays to start) and for a C program that only writes a
# file of the listing's size and renames it over another (the least a save can cost: the kernel
# counts some 128 KiB of peak memory for any rename), and prints them with their ratios. Exits 1
# when offsetdb is past 1.3x the floor in instructions or 1.1x the saving program in memory.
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
floor_kib=$(peak_kib /dev/null ./floor)
save_kib=$(peak_kib /dev/null ./save)
program_kib=$(peak_kib input "$program")
[ -f Wenlowe.txt ] || { echo "bench: the run saved no listing" >&2; exit 2; }

awk -v fi="$floor_instructions" -v pi="$program_instructions" \
    -v fm="$floor_kib" -v sm="$save_kib" -v pm="$program_kib" 'BEGIN {
  printf "%-26s %14s %12s\n", "", "instructions", "peak KiB"
  printf "%-26s %14d %12d\n", "do-nothing C program", fi, fm
  printf "%-26s %14s %12d\n", "C program: write, rename", "", sm
  printf "%-26s %14d %12d\n", "offsetdb", pi, pm
  printf "%-26s %13.2fx %11.2fx\n", "ratio", pi / fi, pm / sm
  over = pi > 1.3 * fi || pm > 1.1 * sm
  print over ? "over target (1.3x instructions, 1.1x memory)" : "within target (1.3x instructions, 1.1x memory)"
  exit over
}'
