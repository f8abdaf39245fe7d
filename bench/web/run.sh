#!/usr/bin/env bash
# The web benchmark: builds the page and the floor page (scripts/web.sh), serves build/web on a free
# port of 127.0.0.1 and measures both in headless Chromium (web-bench.mjs). TESK_BENCH_RUNS and
# TESK_BENCH_IDLE_MS change the number of loads and the idle stretch.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
"$root/scripts/web.sh" >/dev/null
tools="${XDG_CACHE_HOME:-$HOME/.cache}/tesk/web-test-npm"
if [ ! -f "$tools/node_modules/puppeteer-core/package.json" ]; then
  mkdir -p "$tools"
  (cd "$tools" && PUPPETEER_SKIP_DOWNLOAD=1 npm install --no-audit --no-fund --silent puppeteer-core@24 >/dev/null)
fi
log="$(mktemp)"
python3 "$root/web/serve.py" "$root/build/web" 0 >"$log" 2>&1 &
server=$!
trap 'kill "$server" 2>/dev/null || true; wait "$server" 2>/dev/null || true; rm -f "$log"' EXIT
for _ in $(seq 50); do grep -q "^Serving" "$log" && break; sleep 0.1; done
address="$(sed -n 's/^Serving Tesk at //p' "$log")"
TESK_NODE_TOOLS="$tools" node "$root/bench/web/web-bench.mjs" "$address"
