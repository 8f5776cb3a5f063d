#!/bin/sh
# Lints a manual page with groff and mandoc: any message from either fails. A missing checker
# skips (exit 77), except with CI=true, where the CI run has installed both.
set -u
page=$1
status=0
checked=0
for linter in "groff -ww -man -z" "mandoc -T lint -W style"; do
  command -v "${linter%% *}" >/dev/null 2>&1 || continue
  checked=$((checked + 1))
  # shellcheck disable=SC2086 # the linter's words are meant to split
  messages=$($linter "$page" 2>&1) || status=1
  if [ -n "$messages" ]; then
    printf '%s: %s\n' "${linter%% *}" "$messages"
    status=1
  fi
done
if [ "$checked" -lt 2 ]; then
  echo "groff or mandoc is not installed"
  [ "${CI:-}" = true ] && exit 1
  [ "$checked" -eq 0 ] && exit 77
fi
exit "$status"
