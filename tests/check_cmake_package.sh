#!/bin/sh
# Uses the installed CMake package as a project would: installs the build into a fresh prefix,
# configures and builds tests/cmake_package against it, runs the result, then changes the text and
# builds again, which must write the units and the listing anew; CONST's array lies in read-only
# data.
# The page shows the project's CMakeLists.txt: what it shows is what was built.
#   check_cmake_package.sh CMAKE GENERATOR BUILD_DIR PROJECT_DIR PAGE
set -eu
cmake=$1
generator=$2
build=$3
project=$4
readme=$5
shown=$(sed -n '/^cmake_minimum_required(VERSION 3.25)$/,/^```$/p' "$readme" | sed '$d')
built=$(grep -v '^#' "$project/CMakeLists.txt")
[ "$shown" = "$built" ] || { echo "$readme shows another CMakeLists.txt than $project's"; exit 1; }
[ "$(uname -m)" = x86_64 ] || { echo "the GNU as unit's routine is for x86-64"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$cmake" --install "$build" --prefix "$work/prefix" > /dev/null
cp -R "$project" "$work/source"
"$cmake" -S "$work/source" -B "$work/build" -G "$generator" -DCMAKE_PREFIX_PATH="$work/prefix" \
  > "$work/configure.log" || { cat "$work/configure.log"; exit 1; }
check() {  # check TEXT: builds, and the program prints TEXT three times
  "$cmake" --build "$work/build" > "$work/build.log" || { cat "$work/build.log"; exit 1; }
  "$work/build/greet" > "$work/printed"
  printf '%s\n%s\n%s\n' "$1" "$1" "$1" > "$work/expected"
  cmp "$work/printed" "$work/expected" || { cat "$work/printed"; exit 1; }
}
check "Hello from a build"
nm "$work/build/greet" | grep -q ' R kept$' ||
  { echo "CONST's array kept is not in read-only data:"; nm "$work/build/greet" | grep kept; exit 1; }
sleep 1  # a time stamp the build tool sees as newer
printf 'The text changed\n' > "$work/source/message.txt"
check "The text changed"
echo "CMake package: found, built in, and rebuilt after a change"
