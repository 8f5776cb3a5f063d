#!/bin/sh
# Runs a check that needs a tool: skipped (status 77) when the tool is not installed, and failed
# under CI=true, where every tool is.
#   requires.sh TOOL COMMAND [ARGUMENT]...
# shellcheck source=tests/require_tools.sh
. "$(dirname "$0")/require_tools.sh"
require_tools "$1"
shift
exec "$@"
