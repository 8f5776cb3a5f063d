#!/usr/bin/env bash
# Sourced by the 8-bit machines' checks: their work folder, counts and the ways they tell failures.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export LC_ALL=C
failures=0
checks=0

fail() {
  [ -n "${first_failure-}" ] || first_failure=$*
  [ -n "${quiet-}" ] || echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
# Runs a command in the case's folder; its output goes to log, and a failure is told with it.
# shellcheck disable=SC2154  # where is set by the sourcing check, for each case
run() {
  if ! "$@" > log 2>&1; then
    fail "$where: $* failed: $(head -c 600 log)"
    return 1
  fi
}
same() {  # same FILE EXPECTED WHAT
  checks=$((checks + 1))
  cmp -s "$1" "$2" || fail "$where: $3 differs from what it should be ($(wc -c < "$1") bytes)"
}
