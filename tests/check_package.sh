#!/bin/sh
# Checks the Debian package: lintian's verdict (no error and no warning), its control fields, then
# the program unpacked from it into a fresh root (dpkg-deb -x, nothing installed on the system)
# through one full save.
set -eu
deb=$1
version=$2
command -v lintian > /dev/null || { echo "lintian is not installed"; exit 1; }
if ! report=$(lintian --fail-on error,warning --tag-display-limit 0 "$deb" 2>&1); then
  # lintian notes that it runs as root, as CI does: that is no finding.
  printf '%s\n' "$report" | grep -v 'root privileges'
  echo "lintian: errors or warnings"
  exit 1
fi
field() { dpkg-deb -f "$deb" "$1"; }
expect_field() {
  [ "$(field "$1")" = "$2" ] || { echo "$1 is '$(field "$1")', not '$2'"; exit 1; }
}
expect_field Package offsetdb
expect_field Version "$version"
expect_field Architecture "$(dpkg --print-architecture)"
field Maintainer | grep -q '^offsetdb [^<]*<[^>]\+@[^>]\+>$' || { echo "Maintainer is '$(field Maintainer)'"; exit 1; }
field Depends | grep -q '^libc6 (>= [0-9.]\+)$' || { echo "Depends is '$(field Depends)'"; exit 1; }
[ "$(field Description | wc -l)" -gt 1 ] || { echo "no long description"; exit 1; }

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg-deb -x "$deb" "$root"
sh "$(dirname "$0")/check_installed.sh" "$root/usr"
echo "$deb: fields and unpacked program as expected"
