#!/bin/sh
# Sourced by the checks that need tools: require_tools TOOL... ends the check, skipped (status
# 77), at the first tool that is not installed, and failed under CI=true, where every tool is.
require_tools() {
  for tool in "$@"; do
    if ! command -v "$tool" > /dev/null; then
      echo "$tool is not installed"
      [ "${CI-}" = true ] && exit 1
      exit 77
    fi
  done
}
