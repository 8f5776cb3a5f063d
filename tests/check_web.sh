#!/bin/sh
# The web page in a real browser: builds the web preset, then drives the page in Debian's
# chromium, headless, against the native program (tests/web/page_test.mjs says what it checks).
# Needs emscripten, chromium, node and tests/web's puppeteer-core, which .ci/run installs with
# npm ci.
#   check_web.sh PROGRAM SOURCE_DIR
set -eu
program=$(realpath "$1")
source_dir=$(realpath "$2")
# shellcheck source=tests/require_tools.sh
. "$(dirname "$0")/require_tools.sh"
require_tools emcc chromium node
if [ ! -d "$source_dir/tests/web/node_modules/puppeteer-core" ]; then
  echo "puppeteer-core is not installed: run npm ci --prefix tests/web"
  [ "${CI-}" = true ] && exit 1
  exit 77
fi
cd "$source_dir"
cmake --workflow --preset web > /dev/null
exec node tests/web/page_test.mjs "$source_dir/build/web" "$program"
