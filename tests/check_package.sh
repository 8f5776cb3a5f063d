#!/bin/sh
# Checks the Debian package: its control fields, then the program unpacked from it into a fresh
# root (dpkg-deb -x, nothing installed on the system) through one full save.
set -eu
deb=$1
version=$2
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
