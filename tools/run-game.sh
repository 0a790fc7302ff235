#!/usr/bin/env bash
# Sets everything up and plays: installs what is missing, builds into build/ (both skipped,
# with one line saying so, when nothing is missing and the build is up to date), starts the
# local promotion server on 127.0.0.1 at a free port and runs the game against it, in a
# window (or, with no display, headless for 10 s). Extra arguments go to voyage, e.g.
#   tools/run-game.sh --trace /tmp/trace.jsonl
# VOYAGE_BUILD_DIR=DIR builds and runs from DIR instead of build/.
# The server stops when the game ends; the script exits with the game's status.
set -euo pipefail
cd "$(dirname "$0")/.."

build_dir="${VOYAGE_BUILD_DIR:-build}"  # another folder for a second build tree
if [ -f "$build_dir/build.ninja" ] && tools/install-deps.sh --check; then
  # Configured before and nothing missing: ninja only rebuilds what changed.
  if log="$(cmake --build "$build_dir" 2>&1)"; then
    if grep -q "no work to do" <<<"$log"; then
      echo "run-game: the packages and $build_dir/ are up to date: no install, no build"
    else
      echo "run-game: the packages are installed; rebuilt what changed in $build_dir/"
    fi
  else
    printf '%s\n' "$log" >&2
    exit 1
  fi
else
  tools/install-deps.sh
  cmake -S . -B "$build_dir" -G Ninja
  cmake --build "$build_dir"
fi

server="$build_dir/tools/promo_server"
promo_root="$build_dir/promo_root"
for f in "$server" "$build_dir/host/voyage"; do
  if [ ! -x "$f" ]; then
    echo "run-game: $f was not built" >&2
    exit 1
  fi
done

# The server prints "listening on PORT" once it accepts connections.
port_file="$(mktemp)"
server_pid=""
stop_server() {
  if [ -n "$server_pid" ] && kill -0 "$server_pid" 2>/dev/null; then
    kill "$server_pid" 2>/dev/null || true
    wait "$server_pid" 2>/dev/null || true
  fi
  rm -f "$port_file"
}
trap stop_server EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

"$server" --root "$promo_root" --port 0 --quiet >"$port_file" &
server_pid=$!
port=""
for _ in $(seq 1 100); do
  port="$(sed -n 's/^listening on \([0-9][0-9]*\)$/\1/p' "$port_file")"
  [ -n "$port" ] && break
  if ! kill -0 "$server_pid" 2>/dev/null; then
    echo "run-game: the promotion server did not start" >&2
    exit 1
  fi
  sleep 0.1
done
if [ -z "$port" ]; then
  echo "run-game: the promotion server did not report its port" >&2
  exit 1
fi
echo "run-game: promotion server on http://127.0.0.1:$port (serving $promo_root)"

args=(--promo-server "http://127.0.0.1:$port")
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "run-game: no display (DISPLAY is empty): running headless, in real time, for 10 s"
  args+=(--headless --realtime --seconds 10)
fi

status=0
"$build_dir/host/voyage" "${args[@]}" "$@" || status=$?
exit "$status"
