#!/usr/bin/env bash
# The picture tour: plays the whole trip headless and writes a contact sheet with one
# labelled picture of every scene, plus the trace.
#   tools/tour.sh [OUT_DIR] [SCRIPT]
# OUT_DIR (default build/tour) receives sheet.png, tiles.json and trace.jsonl. SCRIPT is
# the trip to play: by default tests/e2e/whole_trip.script, or, where that is missing,
# tools/tour/first_steps.script (launch to the end of Packing).
# VOYAGE_BUILD_DIR=DIR builds and runs from DIR instead of build/.
# To refresh the README's picture: tools/tour.sh && cp build/tour/sheet.png docs/tour.png
set -euo pipefail
cd "$(dirname "$0")/.."

if [ "${1:-}" = "-h" ] || [ "${1:-}" = "--help" ]; then
  sed -n '2,10p' "$0" | sed 's/^# \{0,1\}//'
  exit 0
fi
build_dir="${VOYAGE_BUILD_DIR:-build}"
out="${1:-$build_dir/tour}"
script="${2:-}"
if [ -z "$script" ]; then
  script=tests/e2e/whole_trip.script
  if [ ! -f "$script" ]; then
    script=tools/tour/first_steps.script
    echo "tour: no whole-trip script yet; touring $script (launch to the end of Packing)"
  fi
fi
if [ ! -f "$script" ]; then
  echo "tour: no script $script" >&2
  exit 2
fi

if [ ! -f "$build_dir/build.ninja" ]; then
  tools/install-deps.sh
  cmake -S . -B "$build_dir" -G Ninja
fi
cmake --build "$build_dir" --target voyage >/dev/null

data="$(mktemp -d)"
trap 'rm -rf "$data"' EXIT
rm -rf "$out"
"$build_dir/host/voyage" --headless --data "$data" --script "$script" --tour "$out" 2>/dev/null
echo "tour: $(grep -c '"scene"' "$out/tiles.json") scenes in $out/sheet.png (trace: $out/trace.jsonl)"
