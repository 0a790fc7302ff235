#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test.
#   tools/test.sh                 normal build in build/
#   tools/test.sh --sanitize      AddressSanitizer + UndefinedBehaviorSanitizer build in build-asan/
set -euo pipefail
cd "$(dirname "$0")/.."

case "${1:-}" in
  -h|--help)
    sed -n '2,4p' "$0" | sed 's/^# \{0,1\}//'
    exit 0 ;;
  ""|--sanitize) ;;
  *)
    echo "test.sh: unknown option $1 (try --help)" >&2
    exit 2 ;;
esac

build_dir=build
cmake_args=()
if [ "${1:-}" = "--sanitize" ]; then
  build_dir=build-asan
  cmake_args+=(-DVOYAGE_SANITIZE=ON -DVOYAGE_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug)
fi

tools/install-deps.sh
cmake -S . -B "$build_dir" -G Ninja "${cmake_args[@]}"
cmake --build "$build_dir"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
ctest --test-dir "$build_dir" --output-on-failure -j "$(nproc)"
