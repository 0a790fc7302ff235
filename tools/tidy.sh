#!/usr/bin/env bash
# Runs the checks of .clang-tidy over the engine, game and host sources, with the
# compile database of a configured build (build/ unless given), and fails on a finding.
#   tools/tidy.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
case "${1:-}" in
  -h|--help) sed -n '2,4p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
esac
build=${1:-build}
if [ ! -f "$build/compile_commands.json" ]; then
  echo "tidy.sh: no $build/compile_commands.json; configure the build first (tools/test.sh)" >&2
  exit 2
fi
out=$(mktemp)
trap 'rm -f "$out"' EXIT
run-clang-tidy -p "$build" -j "$(nproc)" -quiet \
  "$(pwd)/(engine|shell|components|promotion|frame|menus|activities|host)/.*\.cpp$" >"$out" 2>&1 || true
findings=$(sed 's/\x1b\[[0-9;]*m//g' "$out" | grep -E ': (warning|error): ' | sort -u || true)
if [ -n "$findings" ]; then
  echo "$findings"
  echo "tidy.sh: $(echo "$findings" | wc -l) findings" >&2
  exit 1
fi
echo "tidy.sh: clean"
