#!/bin/sh
# Checks where the Debian package's Maintainer comes from, configuring the project afresh each
# time: the cache variable first, then DEBEMAIL alone as "Name <address>", then DEBFULLNAME and
# DEBEMAIL, else the project's own.
#   check_maintainer.sh CMAKE SOURCE_DIR
set -eu
cmake=$1
source=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
maintainer() {  # maintainer CACHE_SETTING [NAME=VALUE]...: the Maintainer that configuring gives
  setting=$1
  shift
  rm -rf "$work/build"
  env -u DEBFULLNAME -u DEBEMAIL "$@" "$cmake" -S "$source" -B "$work/build" -DBUILD_TESTING=OFF \
    ${setting:+"$setting"} > /dev/null
  sed -n 's/^set(CPACK_DEBIAN_PACKAGE_MAINTAINER "\(.*\)")$/\1/p' "$work/build/CPackConfig.cmake"
}
expect() {  # expect WANTED GOT
  [ "$1" = "$2" ] || { echo "Maintainer '$2', not '$1'"; exit 1; }
}
expect "Ann Example <ann@example.com>" "$(maintainer \
  "-DOFFSETDB_PACKAGE_MAINTAINER=Ann Example <ann@example.com>" DEBFULLNAME=Bo DEBEMAIL=bo@x.org)"
expect "Cy Example <cy@example.com>" "$(maintainer "" "DEBEMAIL=Cy Example <cy@example.com>")"
expect "Bo Example <bo@example.com>" \
  "$(maintainer "" "DEBFULLNAME=Bo Example" DEBEMAIL=bo@example.com)"
expect "offsetdb developers <offsetdb@example.org>" "$(maintainer "")"
echo "package Maintainer: as configured"
