#!/usr/bin/env bash
# Sourced by the derive scripts: their common setup, the targets' rows they read, and the head
# and the tables of a generated reserved_names*.inc.
#   reserved_table NAME NAMES_ATTRIBUTES ATTRIBUTES NAMES [SUFFIX TYPE VALUES]...
# NAME_names holds the lines of the file NAMES one after the other and NAME_starts where each
# begins (16-bit: a longer table fails); each SUFFIX TYPE VALUES adds NAME_SUFFIX, an array of
# std::TYPE, a name's value a line of the file VALUES. NAMES_ATTRIBUTES stand before the names
# and ATTRIBUTES before each array, where the table's place in memory is asked for.
reserved_table() {
  local table=$1 names_attributes=$2 attributes=$3 names=$4
  shift 4
  echo "${names_attributes:+$names_attributes }constexpr char ${table}_names[] ="
  if [ -s "$names" ]; then sed 's/.*/    "&"/' "$names"; else echo '    ""'; fi
  echo "    ;"
  while [ "$#" -ge 3 ]; do
    echo "${attributes:+$attributes }constexpr std::array<std::$2, $(wc -l < "$3")> ${table}_$1 = {"
    sed 's/.*/    &,/' "$3"
    echo "};"
    shift 3
  done
  echo "${attributes:+$attributes }constexpr std::array<std::uint16_t, $(($(wc -l < "$names") + 1))> ${table}_starts = {"
  awk 'BEGIN { at = 0 } { printf "    %d,\n", at; at += length($0) }
    END { printf "    %d,\n", at; if (at > 65535) exit 1 }' "$names"
  echo "};"
  echo
}

reserved_file_head() {  # what every table file begins with, after its comment
  printf '#pragma once\n\n#include <array>\n#include <cstdint>\n\n'
}

# derive_setup PROGRAM: what every derive script begins with. Sets program (PROGRAM's full
# path), root (the source tree, the current folder from then on), table (the targets' table
# the build wrote beside PROGRAM), work (a folder removed at the end), jobs, placeholder (the
# label of the units and listings that candidates are put into) and writes $work/text.
derive_setup() {
  program=$(realpath "$1")
  root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
  cd "$root" || exit 1
  table=$(dirname "$program")/targets.tsv
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  export LC_ALL=C
  # shellcheck disable=SC2034  # the sourcing scripts' own
  jobs=$(nproc) placeholder=Zq9placeholder
  printf 'Hi' > "$work/text"
}

rows() {  # rows FIELD...: the FIELDs of each processor's row and tool record, a tab between
  tools/target_rows.sh "$table" cpu "$@"
}

gcc_versions() {  # gcc_versions COMPILER...: their versions, each once, in the order given
  local compiler
  for compiler in "$@"; do "$compiler" -dumpversion; done | awk '!seen[$0]++' | paste -sd ' '
}
