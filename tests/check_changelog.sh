#!/bin/sh
# Checks that the changelog's newest entry is the project's version, that it follows an older
# version, and that it was written for this release: dated no earlier than the day the project's
# version was last raised, so that an entry carried over from an earlier release under a new
# number fails here.
#   check_changelog.sh VERSION SOURCE_DIR
set -eu
version=$1
source=$2
changelog=$source/packaging/changelog
newest=$(sed -n '1s/^offsetdb (\([^)]*\)) .*/\1/p' "$changelog")
previous=$(sed -n '2,${s/^offsetdb (\([^)]*\)) .*/\1/p;}' "$changelog" | head -n 1)
dated=$(sed -n '/^ -- /{s/^ -- .*>  //p;q;}' "$changelog")  # the newest entry's trailer
[ "$newest" = "$version" ] ||
  { echo "the changelog's newest entry is '$newest', not $version"; exit 1; }
if [ -n "$previous" ] &&
  [ "$(printf '%s\n%s\n' "$previous" "$version" | sort -V | tail -n 1)" != "$version" ] ||
  [ "$previous" = "$version" ]; then
  echo "the changelog's entry for $version follows one for $previous, not an older version"
  exit 1
fi
if [ "$(git -C "$source" rev-parse --is-shallow-repository 2>/dev/null)" != false ]; then
  # Without the whole history (a tarball, a shallow clone) the day of the raise cannot be told.
  echo "not a git work tree with its whole history: the changelog's date is not checked"
  exit 77
fi
raised=$(git -C "$source" log -1 --format=%H -G '^  VERSION ' -- CMakeLists.txt)
entry_day=$(date -u -d "$dated" +%Y%m%d)
raised_day=$(date -u -d "@$(git -C "$source" log -1 --format=%ct "$raised")" +%Y%m%d)
if [ "$entry_day" -lt "$raised_day" ]; then
  echo "the changelog's entry for $version, of $dated, is older than the commit that raised"
  echo "the version: $(git -C "$source" log -1 --format='%h %cD %s' "$raised" | cut -c1-100)"
  exit 1
fi
echo "changelog: $version, written for it and after an entry for $previous"
