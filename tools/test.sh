#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test.
#   tools/test.sh                 normal build in build/
#   tools/test.sh --sanitize      AddressSanitizer + UndefinedBehaviorSanitizer build in build-asan/
#   tools/test.sh --tsan          ThreadSanitizer build in build-tsan/, the tests of pictures, scene loads and captures
#   tools/test.sh --arm64         arm64 cross build in build-arm64/, tests under qemu
#   tools/test.sh --armhf         32-bit ARM cross build in build-armhf/, tests under qemu
#   tools/test.sh --web           browser build (tools/build-web.sh), its tests in headless Chromium
# Under the emulator, tests labelled native_only (they start voyage as a child
# process, which would run without the emulator) and gles (they draw through Mesa's
# EGL, which the emulated guest lacks) are skipped and counted.
set -euo pipefail
cd "$(dirname "$0")/.."

case "${1:-}" in
  -h|--help)
    sed -n '2,10p' "$0" | sed 's/^# \{0,1\}//'
    exit 0 ;;
  ""|--sanitize|--tsan|--arm64|--armhf|--web) ;;
  *)
    echo "test.sh: unknown option $1 (try --help)" >&2
    exit 2 ;;
esac

# The browser build: the desktop program (whose trace and pictures the page must match)
# and the site, then the page's tests (tests/web) through puppeteer-core and Debian's
# Chromium; npm installs exactly what tests/web/package-lock.json names, no browser.
if [ "${1:-}" = --web ]; then
  tools/install-deps.sh --web
  cmake -S . -B build -G Ninja
  cmake --build build --target voyage promo_server
  tools/build-web.sh
  (cd tests/web && npm ci --no-audit --no-fund --loglevel=error)
  cd tests/web
  VOYAGE_NATIVE="$PWD/../../build/host/voyage" VOYAGE_SITE="$PWD/../../build-web/site" \
    VOYAGE_PROMO_SERVER="$PWD/../../build/tools/promo_server" VOYAGE_PROMO_ROOT="$PWD/../../build/promo_root" \
    VOYAGE_SOURCE_DIR="$PWD/../.." exec node --test --test-concurrency=1
fi

jobs=$(nproc)
build_dir=build
cmake_args=()
deps_args=()
ctest_args=()
build_targets=()
# The threads of the program: the decode pool (pictures, scene loads), the capture writer
# and what drives them.
tsan_tests='Texture|Picture|SceneFile|ScenePictures|SceneFrames|Capture'
case "${1:-}" in
  --sanitize)
    build_dir=build-asan
    cmake_args+=(-DVOYAGE_SANITIZE=ON -DVOYAGE_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug) ;;
  --tsan)
    build_dir=build-tsan
    cmake_args+=(-DVOYAGE_TSAN=ON -DVOYAGE_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo)
    # Only the programs of those tests (and what they need) are built.
    build_targets+=(--target test_engine_render test_engine_scenefile test_activities)
    ctest_args+=(-R "$tsan_tests") ;;
  --arm64|--armhf)
    arch=${1#--}
    build_dir=build-$arch
    deps_args+=("--$arch")
    # Release: the emulator runs optimised code several times faster.
    cmake_args+=(-DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-$arch.cmake -DVOYAGE_BENCH=OFF
                 -DCMAKE_BUILD_TYPE=Release)
    ctest_args+=(--label-exclude 'native_only|gles') ;;
esac

tools/install-deps.sh "${deps_args[@]}"
cmake -S . -B "$build_dir" -G Ninja "${cmake_args[@]}"
cmake --build "$build_dir" "${build_targets[@]}"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1}
case "${1:-}" in
  --arm64|--armhf)
    skipped=$(ctest --test-dir "$build_dir" -N -L 'native_only|gles' | sed -n 's/^Total Tests: //p')
    echo "test.sh: skipping ${skipped:-0} tests labelled native_only or gles under the emulator" ;;
esac
ctest --test-dir "$build_dir" --output-on-failure -j "$jobs" "${ctest_args[@]}"
