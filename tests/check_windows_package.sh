#!/bin/sh
# Checks the Windows package: offsetdb-X.Y.Z-win64.zip holds the program, the README and every
# page of docs/ it leads to, the licence and the manual as a web page, and nothing else; the
# program needs only Windows' own DLLs; and, unpacked, it runs under wine.
#   check_windows_package.sh ZIP VERSION WINE
set -eu
zip=$1
version=$2
wine=$3
folder=offsetdb-$version-win64
listing=$(unzip -Z1 "$zip" | sort | tr '\n' ' ')
pages=$(cd "$(dirname "$0")/.." && ls docs/*.md)
expected=$(printf '%s\n' "$folder/LICENSE" "$folder/README.md" "$folder/docs/" "$folder/offsetdb.exe" \
  "$folder/offsetdb.html" $(printf "$folder/%s\n" $pages) | sort | tr '\n' ' ')
[ "$listing" = "$expected" ] || { echo "the package holds '$listing', not '$expected'"; exit 1; }
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
unzip -q "$zip" -d "$root"
dlls=$(x86_64-w64-mingw32-objdump -p "$root/$folder/offsetdb.exe" | sed -n 's/^\tDLL Name: //p' |
  sort | tr '\n' ' ')
case $dlls in
  "KERNEL32.dll msvcrt.dll " | "KERNEL32.dll ucrtbase.dll ") ;;
  *) echo "offsetdb.exe needs $dlls"; exit 1 ;;
esac
grep -q '<title>OFFSETDB(1)</title>' "$root/$folder/offsetdb.html" || { echo "no manual page"; exit 1; }
got=$(WINEDEBUG=-all "$wine" "$root/$folder/offsetdb.exe" --version | tr -d '\r')
[ "$got" = "offsetdb $version" ] || { echo "the unpacked program says '$got'"; exit 1; }
echo "$zip: files, DLLs and unpacked program as expected"
