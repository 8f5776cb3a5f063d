#!/bin/sh
# Checks an installed tree (a --prefix, or the usr/ of an unpacked package): the program, its
# manual page, the completions, the copyright file, the changelog and the CMake package are where
# they belong, and the installed program does one full save and encodes a file.
set -eu
root=$1
test -x "$root/bin/offsetdb" || { echo "no executable $root/bin/offsetdb"; exit 1; }
for file in share/man/man1/offsetdb.1.gz share/bash-completion/completions/offsetdb \
  share/zsh/vendor-completions/_offsetdb share/fish/vendor_completions.d/offsetdb.fish \
  share/doc/offsetdb/copyright share/doc/offsetdb/changelog.gz; do
  test -s "$root/$file" || { echo "no $root/$file"; exit 1; }
done
ls "$root"/lib*/cmake/offsetdb/offsetdbConfig.cmake "$root"/lib*/cmake/offsetdb/offsetdbConfigVersion.cmake \
  > /dev/null || { echo "no CMake package under $root/lib"; exit 1; }
gzip -t "$root/share/man/man1/offsetdb.1.gz" "$root/share/doc/offsetdb/changelog.gz"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf 'Hello@y\n\n' > "$work/typed"
(cd "$work" && "$root/bin/offsetdb" < typed > screen 2> errors)
printf 'Program by Hollowmere\nType your text here (finish with @ character):\nYou typed 6 characters\n\n72, 100, 106, 105, 107\n\nDo you want to save results [Y/N]\nData saved to '\''Wenlowe.txt'\''.' > "$work/expected-screen"
printf 'VarName\tDB\t72,100,106,105,107' > "$work/expected-listing"
cmp "$work/screen" "$work/expected-screen"
cmp "$work/Wenlowe.txt" "$work/expected-listing"
test ! -s "$work/errors" || { cat "$work/errors"; exit 1; }
printf 'Hello' > "$work/text"
"$root/bin/offsetdb" "$work/text" > "$work/encoded"
cmp "$work/encoded" "$work/expected-listing"
echo "$root/bin/offsetdb saved 'Hello' as expected"
