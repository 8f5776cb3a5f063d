#!/bin/sh
# Installs a build into a fresh prefix with cmake --install and checks what it put there.
# Usage: install_test.sh CMAKE BUILD_DIR, CMAKE being the cmake that configured the build.
set -eu
cmake=$1
build=$2
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
"$cmake" --install "$build" --prefix "$prefix" > /dev/null
sh "$(dirname "$0")/check_installed.sh" "$prefix"
