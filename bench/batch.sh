#!/usr/bin/env bash
# Measures the batch modes against the tools people would otherwise use, in the same run:
# encoding a 100 MB random file to /dev/null against xxd -i, and decoding its listing against
# xxd -r -p on xxd -p's dump of the same file (best of three runs each); and the peak memory of
# encode and decode for 1 MB and 1 GB of input, against a do-nothing C program compiled here.
# Exits 1 when a target is missed: 30x xxd -i, 2x xxd -r -p, memory within 1.2x the floor's
# and the same for both sizes (within the spread between runs).
#
#   bench/batch.sh [path/to/offsetdb]     (default: build/release/offsetdb)
set -euo pipefail

program=$(realpath "${1:-build/release/offsetdb}")
source "$(dirname "$0")/common.sh"
bench_setup xxd

head -c 100000000 /dev/urandom >random.bin
"$program" -o random.inc random.bin
xxd -p random.bin >random.hex
"$program" -d random.inc | cmp - random.bin

# The least wall-clock seconds of three runs of a command, its output thrown away.
seconds() {
  local best="" start end took
  for _ in 1 2 3; do
    start=$(date +%s%N)
    "$@" >/dev/null
    end=$(date +%s%N)
    took=$(((end - start) / 1000))
    if [ -z "$best" ] || [ "$took" -lt "$best" ]; then best=$took; fi
  done
  awk -v us="$best" 'BEGIN { printf "%.3f", us / 1e6 }'
}

encode=$(seconds "$program" random.bin)
xxd_encode=$(seconds xxd -i random.bin)
decode=$(seconds "$program" -d random.inc)
xxd_decode=$(seconds xxd -r -p random.hex)

piped_peaks() {  # bytes: the peaks of offsetdb - and offsetdb -d in one pipe
  local encode_kib=999999 decode_kib=999999 e d
  for _ in $(seq "$2"); do
    head -c "$1" /dev/urandom |
      setarch -R /usr/bin/time -o encode.kib -f %M "$program" - |
      setarch -R /usr/bin/time -o decode.kib -f %M "$program" -d >/dev/null
    e=$(tail -n 1 encode.kib) d=$(tail -n 1 decode.kib)
    [ "$e" -lt "$encode_kib" ] && encode_kib=$e
    [ "$d" -lt "$decode_kib" ] && decode_kib=$d
  done
  echo "$encode_kib $decode_kib"
}
floor_kib=$(peak_kib /dev/null ./floor)
read -r small_encode small_decode < <(piped_peaks 1000000 20)
read -r large_encode large_decode < <(piped_peaks 1000000000 3)

awk -v e="$encode" -v xe="$xxd_encode" -v d="$decode" -v xd="$xxd_decode" -v f="$floor_kib" \
    -v se="$small_encode" -v sd="$small_decode" -v le="$large_encode" -v ld="$large_decode" 'BEGIN {
  printf "%-34s %9s %9s %8s\n", "100 MB of random bytes", "offsetdb", "xxd", "ratio"
  printf "%-34s %8.3fs %8.3fs %7.1fx\n", "encode (xxd -i)", e, xe, xe / e
  printf "%-34s %8.3fs %8.3fs %7.1fx\n", "decode (xxd -r -p of xxd -p)", d, xd, xd / d
  printf "\n%-34s %9s %9s %8s\n", "peak memory, KiB (floor " f ")", "1 MB", "1 GB", "ratio"
  printf "%-34s %9d %9d %7.2fx\n", "encode", se, le, le / f
  printf "%-34s %9d %9d %7.2fx\n", "decode", sd, ld, ld / f
  # One peak for both sizes: within the 128 KiB that peaks spread by from run to run.
  over = xe / e < 30 || xd / d < 2 || le > 1.2 * f || ld > 1.2 * f || le > se + 128 || ld > sd + 128
  print over ? "\nover target" : "\nwithin target (30x xxd -i, 2x xxd -r -p, 1.2x the floor, one peak for both sizes)"
  exit over
}'
