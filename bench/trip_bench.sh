#!/usr/bin/env bash
# The scripted headless Packing trip (launch, Play, Next in the story, button 1 on
# the map, the thirteen drags, on to 100 game seconds) run by two builds of voyage
# in turn, round after round, so the machine's load falls on both alike. Prints each
# build's median wall time, its game seconds per wall second, and the ratio. With
# SAME_TRACE_AS=VOYAGE (a build of the same game without the change measured), the
# new build's trace must equal that build's line for line, frame numbers included; a
# baseline of an older game may well differ in what the game does, so its trace is
# only compared by length.
#
#   bench/trip_bench.sh NEW_VOYAGE BASE_VOYAGE [ROUNDS]
#   bench/trip_bench.sh --build-base COMMIT    builds voyage of COMMIT in a separate
#                                               worktree under /tmp and prints its path
set -euo pipefail
cd "$(dirname "$0")/.."

if [ "${1:-}" = "--build-base" ]; then
  commit=${2:?usage: bench/trip_bench.sh --build-base COMMIT}
  dir=/tmp/voyage-base-$commit
  [ -d "$dir" ] || git worktree add --detach "$dir" "$commit" >&2
  cmake -S "$dir" -B "$dir/build" -G Ninja -DVOYAGE_BENCH=OFF -DVOYAGE_TESTS=OFF >&2
  cmake --build "$dir/build" --target voyage >&2
  echo "$dir/build/host/voyage"
  exit 0
fi

new=${1:?usage: bench/trip_bench.sh NEW_VOYAGE BASE_VOYAGE [ROUNDS]}
base=${2:?usage: bench/trip_bench.sh NEW_VOYAGE BASE_VOYAGE [ROUNDS]}
rounds=${3:-11}
game_seconds=100

work=$(mktemp -d /tmp/voyage-trip.XXXXXX)
trap 'rm -rf "$work"' EXIT
{
  echo '{"at": 10.0, "tap": [519, 470]}'
  echo '{"at": 11.5, "tap": [560, 100]}'
  echo '{"at": 13.0, "tap": "Button_1"}'
  t=20.0
  for i in $(seq 0 12); do
    echo "{\"at\": $t, \"drag\": \"btn$i\", \"to\": \"fixed5\", \"steps\": 4}"
    if [ "$i" -eq 5 ]; then step=4.5; else step=1.3; fi
    t=$(awk -v a="$t" -v b="$step" 'BEGIN {print a + b}')
  done
} > "$work/trip.script"

# One run; prints its wall time in milliseconds and leaves its trace in $work/$2.jsonl.
run() {
  local bin=$1 name=$2
  rm -rf "$work/data-$name"
  local t0 t1
  t0=$(date +%s%N)
  "$bin" --headless --seconds "$game_seconds" --data "$work/data-$name" \
    --script "$work/trip.script" --trace "$work/$name.jsonl" > /dev/null 2>&1
  t1=$(date +%s%N)
  echo $(( (t1 - t0) / 1000000 ))
}

median() { sort -n | awk '{v[NR]=$1} END {print v[int((NR+1)/2)]}'; }

: > "$work/new.ms"
: > "$work/base.ms"
for r in $(seq 1 "$rounds"); do
  # Alternate which goes first, so neither always runs on a warmer machine.
  if [ $((r % 2)) -eq 1 ]; then
    run "$base" base >> "$work/base.ms"
    run "$new" new >> "$work/new.ms"
  else
    run "$new" new >> "$work/new.ms"
    run "$base" base >> "$work/base.ms"
  fi
  # Every round of one build gives the same trace.
  for name in new base; do
    if [ -f "$work/$name.first" ]; then
      cmp -s "$work/$name.first" "$work/$name.jsonl" || {
        echo "trip_bench: $name's trace changed in round $r" >&2
        exit 1
      }
    else
      cp "$work/$name.jsonl" "$work/$name.first"
    fi
  done
done

if [ -n "${SAME_TRACE_AS:-}" ]; then
  run "$SAME_TRACE_AS" same > /dev/null
  if cmp -s "$work/same.jsonl" "$work/new.jsonl"; then
    echo "trace: the same as $SAME_TRACE_AS's, line for line ($(wc -l < "$work/new.jsonl") lines)"
  else
    echo "trip_bench: the trace differs from $SAME_TRACE_AS's:" >&2
    diff "$work/same.jsonl" "$work/new.jsonl" | head -20 >&2
    exit 1
  fi
fi

new_ms=$(median < "$work/new.ms")
base_ms=$(median < "$work/base.ms")
echo "rounds $rounds, $game_seconds game seconds; traces: this $(wc -l < "$work/new.jsonl") lines, baseline $(wc -l < "$work/base.jsonl") lines, each the same in every round"
awk -v n="$new_ms" -v b="$base_ms" -v g="$game_seconds" 'BEGIN {
  printf "baseline  %6d ms  %6.0f x real time\n", b, g * 1000 / b
  printf "this      %6d ms  %6.0f x real time\n", n, g * 1000 / n
  printf "speed-up  %6.2f x (baseline wall time / this)\n", b / n
}'
