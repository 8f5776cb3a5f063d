#!/bin/sh
# Installs a build into a fresh prefix with cmake --install and checks what it put there.
set -eu
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" > /dev/null
sh "$(dirname "$0")/check_installed.sh" "$prefix"
