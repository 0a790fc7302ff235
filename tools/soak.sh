#!/usr/bin/env bash
# A long headless run under AddressSanitizer + UBSan with random input: taps (a share of
# them on the frame buttons along the top, so scenes change), drags, rubs and back presses,
# against the local promotion server. Samples the program's memory every 10 s.
#   tools/soak.sh                      30 minutes, seed 1
#   tools/soak.sh --minutes 5 --seed 7
# Writes build-asan/soak-SEED/{script.jsonl,trace.jsonl,memory.txt,voyage.log}; ends with the
# program's status (0 for a clean run) and a summary: memory at start and end, counts.
set -euo pipefail
cd "$(dirname "$0")/.."

minutes=30
seed=1
while [ $# -gt 0 ]; do
  case "$1" in
    -h|--help) sed -n '2,8p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    --minutes) minutes="$2"; shift 2 ;;
    --seed) seed="$2"; shift 2 ;;
    *) echo "soak.sh: unknown option $1 (try --help)" >&2; exit 2 ;;
  esac
done

build=build-asan
cmake -S . -B "$build" -G Ninja -DVOYAGE_SANITIZE=ON -DVOYAGE_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug \
  > /dev/null
cmake --build "$build" > /dev/null  # up to date with the sources
out="$build/soak-$seed"
rm -rf "$out"
mkdir -p "$out/data"
seconds=$((minutes * 60))

# The script: one command about every 0.7 s of game time. Back presses come in pairs a
# fifth of a second apart; an exit dialog can still be left open (on the main menu the
# first press of a pair closes the notice), so no touch begins where its "yes" stands
# (about x 60 to 320, y 300 to 460): a tap there would end the run.
awk -v seed="$seed" -v total="$seconds" 'BEGIN {
  srand(seed); t = 2
  while (t < total - 2) {
    r = rand()
    do { x = int(rand() * 640); y = int(rand() * 960) } while (x >= 60 && x <= 320 && y >= 300 && y <= 460)
    if (r < 0.45) {
      printf "{\"tap\": [%d, %d], \"at\": %.2f}\n", x, y, t
    } else if (r < 0.60) {
      printf "{\"tap\": [%d, %d], \"at\": %.2f}\n", 40 + int(rand() * 560), 870 + int(rand() * 40), t
    } else if (r < 0.78) {
      printf "{\"drag\": [%d, %d], \"to\": [%d, %d], \"steps\": %d, \"at\": %.2f}\n", x, y, int(rand() * 640), int(rand() * 960), 4 + int(rand() * 12), t
    } else if (r < 0.88) {
      printf "{\"rub\": [%d, %d], \"over\": [%d, %d], \"moves\": %d, \"at\": %.2f}\n", x, y, int(rand() * 640), int(rand() * 960), 4 + int(rand() * 12), t
    } else {
      printf "{\"key\": \"back\", \"at\": %.2f}\n{\"key\": \"back\", \"at\": %.2f}\n", t, t + 0.2
    }
    t += 0.3 + rand() * 0.8
  }
  printf "{\"quit\": true, \"at\": %d}\n", total
}' > "$out/script.jsonl"

"$build/tools/promo_server" --root "$build/promo_root" --port 0 --quiet \
  > "$out/port.txt" &
server=$!
trap 'kill $server 2>/dev/null || true' EXIT
for _ in $(seq 50); do grep -q listening "$out/port.txt" 2>/dev/null && break; sleep 0.1; done
port=$(grep -o '[0-9]*' "$out/port.txt" | head -n 1)

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
"$build/host/voyage" --headless --realtime --data "$out/data/" --seconds $((seconds + 5)) \
  --script "$out/script.jsonl" --trace "$out/trace.jsonl" --promo-server "http://127.0.0.1:$port" \
  > "$out/voyage.log" 2>&1 &
game=$!
: > "$out/memory.txt"
while kill -0 "$game" 2>/dev/null; do
  rss=$(awk '/^VmRSS/ {print $2}' "/proc/$game/status" 2>/dev/null || true)
  fds=$(ls "/proc/$game/fd" 2>/dev/null | wc -l || true)
  [ -n "$rss" ] && echo "$(date +%s) $rss $fds" >> "$out/memory.txt"
  sleep 10
done
status=0
wait "$game" || status=$?

count() { grep -c "\"ev\":\"$1\"" "$out/trace.jsonl" 2>/dev/null || echo 0; }
ended=$(grep -o '"t":[0-9.]*,"frame":[0-9]*,"ev":"exit"' "$out/trace.jsonl" | grep -o '"t":[0-9.]*' | cut -d: -f2)
echo "soak: status $status after ${ended:-?} s of game time of ${seconds} (seed $seed)"
echo "soak: commands $(wc -l < "$out/script.jsonl"), touches $(count touch), keys $(count key), scenes $(count scene), http $(count http_done), sanitizer reports $(grep -c 'ERROR: AddressSanitizer\|runtime error' "$out/voyage.log" || true)"
if [ -s "$out/memory.txt" ]; then
  # The first sample may be the shell before the program replaced it: start at the second.
  awk 'NR == 2 {first = $2; ffd = $3} NR == 7 {warm = $2} NR > 1 {last = $2; lfd = $3; if ($2 > peak) peak = $2}
       END {printf "soak: memory (kB RSS) at 10 s %d, at 1 min %d, at the end %d, peak %d; open files %d -> %d\n", first, warm, last, peak, ffd, lfd}' \
    "$out/memory.txt"
fi
exit $status
