#!/bin/sh
# Prints fields of the targets' table (targets.tsv, which the build writes beside the program
# from the rows and their tool records; its form is in tools/export_targets.cpp):
#   tools/target_rows.sh TABLE KIND FIELD...
# One line a row of KIND (cpu or syntax), in the rows' order: the FIELDs named, separated by a
# tab. A field the table lacks fails, so that a renamed one cannot read as empty.
table=$1 kind=$2
shift 2
[ -r "$table" ] || { echo "target_rows.sh: cannot read $table" >&2; exit 1; }
awk -F '\t' -v kind="$kind" -v wanted="$*" '
  $1 == "#" kind {
    n = split(wanted, names, " ")
    for (i = 1; i <= n; i++) {
      at[i] = 0
      for (f = 2; f <= NF; f++) if ($f == names[i]) at[i] = f
      if (!at[i]) { print "target_rows.sh: no field " names[i] " for " kind > "/dev/stderr"; exit 1 }
    }
    found = 1
    next
  }
  $1 == kind {
    out = ""
    for (i = 1; i <= n; i++) out = out (i > 1 ? "\t" : "") $at[i]
    print out
  }
  END { if (!found) { print "target_rows.sh: no " kind " rows" > "/dev/stderr"; exit 1 } }' "$table"
