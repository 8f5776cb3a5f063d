#!/bin/sh
# Runs a check that needs a tool: skipped (status 77) when the tool is not installed, and failed
# under CI=true, where every tool is.
#   requires.sh TOOL COMMAND [ARGUMENT]...
tool=$1
shift
if ! command -v "$tool" > /dev/null; then
  echo "$tool is not installed"
  [ "${CI-}" = true ] && exit 1
  exit 77
fi
exec "$@"
