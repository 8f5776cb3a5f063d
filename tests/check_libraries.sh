#!/bin/sh
# Checks that the program loads the C library alone: each further library, libstdc++ above all,
# would cost every run its relocations and symbol lookups, and its pages.
#   check_libraries.sh PROGRAM
set -eu
needed=$(readelf -d "$1" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
if [ "$needed" != "libc.so.6" ]; then
  echo "$1 loads: $needed" | tr '\n' ' '
  echo
  exit 1
fi
echo "$1 loads libc.so.6 alone"
