#!/bin/sh
# The packages .ci/run installs for the targets, read from the tool records' header without a
# build, are those of the built table: every processor's and syntax's, and no other.
#   tests/check_packages.sh SOURCE_DIR TARGETS_TSV
source_dir=$1 table=$2
set -e
read_rows=$("$source_dir/tools/target_rows.sh" "$table" cpu packages)
read_rows="$read_rows
$("$source_dir/tools/target_rows.sh" "$table" syntax packages)"
built=$(printf '%s\n' "$read_rows" | tr ' ' '\n' | sed '/^$/d' | LC_ALL=C sort -u)
read=$("$source_dir/tools/target_packages.sh")
if [ "$built" != "$read" ]; then
  echo "tools/target_packages.sh reads other packages than targets.tsv holds:" >&2
  printf '%s\n' "$built" > "${TMPDIR:-/tmp}/packages.built.$$"
  printf '%s\n' "$read" | diff "${TMPDIR:-/tmp}/packages.built.$$" - >&2 || true
  rm -f "${TMPDIR:-/tmp}/packages.built.$$"
  exit 1
fi
# Each processor's packages name something Debian installs here: .ci/run installed them.
[ -n "$(printf '%s\n' "$read" | sed -n 1p)" ] || { echo "no packages read" >&2; exit 1; }
missing=$(printf '%s\n' "$read" | while read -r package; do
  dpkg-query -W -f='${Status}' "$package" 2> /dev/null | grep -q 'install ok installed' ||
    echo "$package"
done)
if [ -n "$missing" ] && [ "${CI-}" = true ]; then
  echo "not installed, although .ci/run installs them: $missing" >&2
  exit 1
fi
echo "$(printf '%s\n' "$read" | wc -l) packages, as the table has them"
