#!/bin/sh
# Checks that the changelog's newest entry is the project's version and is no older than the
# newest commit that changed the program's source: a change to src/ without an entry that covers
# it leaves the changelog stale, and fails here until the entry says what changed and is dated
# after it.
#   check_changelog.sh VERSION SOURCE_DIR
set -eu
version=$1
source=$2
changelog=$source/packaging/changelog
newest=$(sed -n '1s/^offsetdb (\([^)]*\)) .*/\1/p' "$changelog")
dated=$(sed -n '/^ -- /{s/^ -- .*>  //p;q;}' "$changelog")  # the newest entry's trailer
[ "$newest" = "$version" ] ||
  { echo "the changelog's newest entry is '$newest', not $version"; exit 1; }
if [ "$(git -C "$source" rev-parse --is-shallow-repository 2>/dev/null)" != false ]; then
  # Without the whole history (a tarball, a shallow clone) the last change cannot be told.
  echo "not a git work tree with its whole history: the changelog's date is not checked"
  exit 77
fi
entry=$(date -d "$dated" +%s)
changed=$(git -C "$source" log -1 --format=%ct -- src)
if [ "$entry" -lt "$changed" ]; then
  echo "the changelog's entry for $version, of $dated, is older than the last change to"
  echo "src/: $(git -C "$source" log -1 --format='%h %cD %s' -- src | cut -c1-100)"
  exit 1
fi
echo "changelog: $version, dated after the last change to src/"
