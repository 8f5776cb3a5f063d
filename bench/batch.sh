#!/usr/bin/env bash
# Measures the batch modes against the cost of only moving their bytes, in the same run, each
# command's output drained through a pipe: encoding a 100 MB random file against cat of the
# listing it makes (the bytes encode must write), and decoding that listing against cat of the
# listing (the bytes decode must read); with xxd and base64 beside them, each on its own form of
# the same file. Then the peak memory of encode and decode for 1 MB and 1 GB of input, against
# a do-nothing C program compiled here. Best of five runs each, taken in turns. Exits 1 when a
# target is missed: decode within 2x and encode within 1.3x of cat, memory within 1.2x the
# floor and the same for both sizes (within the spread between runs).
#
#   bench/batch.sh [path/to/offsetdb]     (default: build/release/offsetdb)
set -euo pipefail

program=$(realpath "${1:-build/release/offsetdb}")
source "$(dirname "$0")/common.sh"
bench_setup xxd base64

head -c 100000000 /dev/urandom >random.bin
"$program" -o random.inc random.bin
xxd -p random.bin >random.hex
base64 random.bin >random.b64
"$program" -d random.inc | cmp - random.bin

# The least wall-clock microseconds of a command line over the runs so far, its output drained.
declare -A best=()
run() {  # run NAME COMMAND...
  local name=$1 start end took
  shift
  start=$(date +%s%N)
  "$@" | cat >/dev/null
  end=$(date +%s%N)
  took=$(((end - start) / 1000))
  if [ -z "${best[$name]-}" ] || [ "$took" -lt "${best[$name]}" ]; then best[$name]=$took; fi
}
for _ in 1 2 3 4 5; do
  run encode "$program" random.bin
  run cat_listing cat random.inc
  run xxd_encode xxd -i random.bin
  run base64_encode base64 random.bin
  run decode "$program" -d random.inc
  run xxd_decode xxd -r -p random.hex
  run base64_decode base64 -d random.b64
done

piped_peaks() {  # bytes runs: the least peaks of offsetdb - and offsetdb -d in one pipe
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
read -r large_encode large_decode < <(piped_peaks 1000000000 6)

awk -v e="${best[encode]}" -v c="${best[cat_listing]}" -v xe="${best[xxd_encode]}" \
    -v be="${best[base64_encode]}" -v d="${best[decode]}" -v xd="${best[xxd_decode]}" \
    -v bd="${best[base64_decode]}" -v f="$floor_kib" \
    -v se="$small_encode" -v sd="$small_decode" -v le="$large_encode" -v ld="$large_decode" 'BEGIN {
  s = 1e6
  printf "%-44s %9s %9s\n", "100 MB of random bytes, through a pipe", "seconds", "/ cat"
  printf "%-44s %8.3fs %8.2fx\n", "cat of the listing (366 MB)", c / s, 1
  printf "%-44s %8.3fs %8.2fx\n", "offsetdb: encode, the listing out", e / s, e / c
  printf "%-44s %8.3fs %8.2fx\n", "offsetdb -d: decode, the listing in", d / s, d / c
  printf "%-44s %8.3fs %8.2fx\n", "xxd -i: encode as a C array", xe / s, xe / c
  printf "%-44s %8.3fs %8.2fx\n", "xxd -r -p: decode a hex dump", xd / s, xd / c
  printf "%-44s %8.3fs %8.2fx\n", "base64: encode", be / s, be / c
  printf "%-44s %8.3fs %8.2fx\n", "base64 -d: decode", bd / s, bd / c
  printf "\n%-34s %9s %9s %8s\n", "peak memory, KiB (floor " f ")", "1 MB", "1 GB", "ratio"
  printf "%-34s %9d %9d %7.2fx\n", "encode", se, le, le / f
  printf "%-34s %9d %9d %7.2fx\n", "decode", sd, ld, ld / f
  # One peak for both sizes: within the 128 KiB that peaks spread by from run to run.
  over = e > 1.3 * c || d > 2 * c || le > 1.2 * f || ld > 1.2 * f || le > se + 128 || ld > sd + 128
  print over ? "\nover target" : "\nwithin target (encode 1.3x and decode 2x cat, 1.2x the floor, one peak for both sizes)"
  exit over
}'
