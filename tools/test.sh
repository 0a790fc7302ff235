#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test.
#   tools/test.sh                 normal build in build/
#   tools/test.sh --sanitize      AddressSanitizer + UndefinedBehaviorSanitizer build in build-asan/
#   tools/test.sh --tsan          ThreadSanitizer build in build-tsan/, the tests of pictures and scene loads
set -euo pipefail
cd "$(dirname "$0")/.."

case "${1:-}" in
  -h|--help)
    sed -n '2,5p' "$0" | sed 's/^# \{0,1\}//'
    exit 0 ;;
  ""|--sanitize|--tsan) ;;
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

# The threads of the program: the decode pool (pictures, scene loads) and what drives it.
tsan_tests='Texture|Picture|SceneFile|ScenePictures|SceneFrames'
ctest_args=()
if [ "${1:-}" = "--tsan" ]; then
  build_dir=build-tsan
  cmake_args+=(-DVOYAGE_TSAN=ON -DVOYAGE_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo)
  ctest_args+=(-R "$tsan_tests")
fi

tools/install-deps.sh
cmake -S . -B "$build_dir" -G Ninja "${cmake_args[@]}"
if [ "${1:-}" = "--tsan" ]; then
  # Only the programs of those tests (and what they need) are built.
  cmake --build "$build_dir" --target test_engine_render test_engine_scenefile test_activities
else
  cmake --build "$build_dir"
fi
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1}
ctest --test-dir "$build_dir" --output-on-failure -j "$(nproc)" "${ctest_args[@]}"
