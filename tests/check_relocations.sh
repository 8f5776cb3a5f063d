#!/bin/sh
# Checks that the program has at most MAX relative relocations (default 100): each is a write
# the loader makes into the program's pages at every start, and a page written is a page the
# run keeps to itself.
#   check_relocations.sh PROGRAM [MAX]
set -eu
max=${2:-100}
count=$(readelf -r "$1" | grep -c 'R_X86_64_RELATIVE\|R_AARCH64_RELATIVE\|R_386_RELATIVE' || true)
if [ "$count" -gt "$max" ]; then
  echo "$1 has $count relative relocations, more than $max"
  exit 1
fi
echo "$1 has $count relative relocations, at most $max"
