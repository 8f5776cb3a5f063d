#!/bin/sh
# Prints the Debian packages of the targets' tools, one a line, sorted: every .packages string
# of src/targets/toolchain_rows.hpp, read without building anything, for .ci/run to install on
# a fresh machine. tests/check_packages.sh checks them against the built table (targets.tsv).
#   tools/target_packages.sh [TOOLCHAIN_ROWS_HPP]
header=${1:-$(dirname "$0")/../src/targets/toolchain_rows.hpp}
[ -r "$header" ] || { echo "target_packages.sh: cannot read $header" >&2; exit 1; }
# A field may go on over lines as adjacent string literals, up to the ',' or '}' that ends it.
awk '/\.packages = / { on = 1 }
  on {
    line = $0
    while (match(line, /"[^"]*"/)) {
      print substr(line, RSTART + 1, RLENGTH - 2)
      line = substr(line, RSTART + RLENGTH)
    }
    if ($0 ~ /(,|})$/) on = 0
  }' "$header" | tr ' ' '\n' | sed '/^$/d' | LC_ALL=C sort -u
