#!/usr/bin/env bash
# Serves the browser build (build-web/site, made by tools/build-web.sh) on 127.0.0.1.
#   tools/serve-web.sh [--port N] [--promo [--promo-port M]]
# Open http://127.0.0.1:N/ (default port 8000). With --promo the local promotion server
# (build/tools/promo_server over build/promo_root) runs beside it on port M (default
# 8080), answering the page's origin with CORS, and the page is told to use it
# (build-web/site/config.json). Ctrl-C stops both.
set -euo pipefail
cd "$(dirname "$0")/.."
port=8000
promo=false
promo_port=8080
while [ $# -gt 0 ]; do
  case "$1" in
    -h|--help) sed -n '2,7p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    --port) port=${2:?--port needs a number}; shift ;;
    --promo) promo=true ;;
    --promo-port) promo_port=${2:?--promo-port needs a number}; shift ;;
    *) echo "serve-web.sh: unknown option $1 (try --help)" >&2; exit 2 ;;
  esac
  shift
done
site=build-web/site
if [ ! -f "$site/voyage.wasm" ]; then
  echo "serve-web.sh: no site in $site: run tools/build-web.sh first" >&2
  exit 1
fi
origin=http://127.0.0.1:$port
rm -f "$site/config.json"
pids=()
trap 'for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; rm -f "$site/config.json"' EXIT
promo_args=()
if $promo; then
  cmake --build build --target promo_server assets > /dev/null
  build/tools/promo_server --root build/promo_root --port "$promo_port" --cors "$origin" &
  pids+=($!)
  printf '{"args": ["--promo-server", "http://127.0.0.1:%s"]}\n' "$promo_port" > "$site/config.json"
  promo_args=(--promo-origin "http://127.0.0.1:$promo_port")
fi
node tools/web/serve.mjs --root "$site" --port "$port" "${promo_args[@]}" &
pids+=($!)
wait "${pids[@]}"
