#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, AddressSanitizer + UBSan) in build-fuzz/ and runs
# each on a copy of its seed corpus (tools/fuzz/corpus/<name>/).
#   tools/fuzz.sh                     every target for 30 s
#   tools/fuzz.sh --seconds 600       every target for 10 minutes
#   tools/fuzz.sh --jobs 3            up to 3 targets at once (default 1)
#   tools/fuzz.sh --only sheet,script only these targets
# Installs clang and its fuzzer runtime from Debian when missing. Ends with status 1 when
# any target found a crash; the crashing input is left in build-fuzz/findings/<name>/.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=30
jobs=1
only=""
while [ $# -gt 0 ]; do
  case "$1" in
    -h|--help) sed -n '2,9p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    --seconds) seconds="$2"; shift 2 ;;
    --jobs) jobs="$2"; shift 2 ;;
    --only) only="$2"; shift 2 ;;
    *) echo "fuzz.sh: unknown option $1 (try --help)" >&2; exit 2 ;;
  esac
done

targets=(bridge exit_text promotion_text scene_file sheet particles settings script picture)
if [ -n "$only" ]; then IFS=, read -r -a targets <<< "$only"; fi

need=()
for p in clang libclang-rt-dev; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || need+=("$p")
done
if [ ${#need[@]} -gt 0 ]; then
  echo "fuzz.sh: installing ${need[*]}"
  sudo_cmd=()
  [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update
  "${sudo_cmd[@]}" apt-get install -y "${need[@]}"
fi
tools/install-deps.sh

build=build-fuzz
CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DVOYAGE_FUZZ=ON -DVOYAGE_SANITIZE=ON \
  -DVOYAGE_TESTS=OFF -DVOYAGE_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo > /dev/null
cmake --build "$build" --target $(printf 'fuzz_%s ' "${targets[@]}")

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

run_one() {
  local name=$1
  local work="$build/corpus/$name" findings="$build/findings/$name"
  mkdir -p "$work" "$findings"
  cp -n tools/fuzz/corpus/"$name"/* "$work"/ 2>/dev/null || true
  # A unit may take long without hanging: a 64 KB picture may rightly claim 16 M pixels,
  # whose decode under the sanitizers on a busy machine runs past 10 s. A minute still
  # catches a loop that never ends.
  if "$build/tools/fuzz/fuzz_$name" -max_total_time="$seconds" -timeout=60 -rss_limit_mb=2048 \
       -max_len=65536 -close_fd_mask=2 -print_final_stats=1 -artifact_prefix="$findings/" "$work" \
       > "$build/fuzz_$name.log" 2>&1; then
    echo "fuzz $name: no crash in ${seconds} s, $(grep -o 'stat::number_of_executed_units: *[0-9]*' "$build/fuzz_$name.log" | grep -o '[0-9]*$') runs, corpus $(ls "$work" | wc -l)"
  else
    echo "fuzz $name: FAILED, see $build/fuzz_$name.log and $findings/"
    tail -n 30 "$build/fuzz_$name.log"
    return 1
  fi
}

status=0
running=0
for name in "${targets[@]}"; do
  run_one "$name" &
  running=$((running + 1))
  if [ "$running" -ge "$jobs" ]; then
    wait -n || status=1
    running=$((running - 1))
  fi
done
while [ "$running" -gt 0 ]; do
  wait -n || status=1
  running=$((running - 1))
done
exit $status
