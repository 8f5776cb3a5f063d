# What both benchmarks share, sourced by them: the tools check, a fresh work directory with the
# floor (a do-nothing C program compiled there, what every program pays to start), and the
# least peak memory of a command over twenty runs.

# bench_setup TOOL...: fails when a tool is missing; then works in a fresh directory with ./floor.
bench_setup() {
  for tool in cc setarch /usr/bin/time "$@"; do
    command -v "$tool" >/dev/null || { echo "bench: $tool is needed" >&2; exit 2; }
  done
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  cd "$work" || exit 2
  printf 'int main(void) { return 0; }\n' >floor.c
  cc -O2 -o floor floor.c
}

# peak_kib INPUT COMMAND...: the smallest peak of twenty runs of COMMAND, each reading INPUT
# from its start, in KiB: the least the program needs. The runs are made without address space
# randomisation (setarch -R): with it, which of the C library's pages the kernel maps around
# those a run touches, and so the peak, varies from run to run by some 100 KiB.
peak_kib() {
  local input=$1
  shift
  for _ in $(seq 20); do
    setarch -R /usr/bin/time -f %M "$@" <"$input" 2>&1 >/dev/null | tail -n 1
  done | sort -n | head -n 1
}
