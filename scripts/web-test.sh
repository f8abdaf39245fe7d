#!/usr/bin/env bash
# The web build's test in a real browser: builds dist/ (scripts/web.sh), serves it on a free port of
# 127.0.0.1, and drives Debian's Chromium headless through puppeteer-core (web/test/browser-test.mjs).
# puppeteer-core comes from npm once into a cache outside the checkout, without a browser of its own.
#
#   scripts/web-test.sh [SHOTS_DIR]    screenshots go to SHOTS_DIR when given
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/web.sh" >/dev/null

tools="${XDG_CACHE_HOME:-$HOME/.cache}/tesk/web-test-npm"
if [ ! -f "$tools/node_modules/puppeteer-core/package.json" ]; then
  mkdir -p "$tools"
  (cd "$tools" && PUPPETEER_SKIP_DOWNLOAD=1 npm install --no-audit --no-fund --silent puppeteer-core@24 >/dev/null)
fi

log="$(mktemp)"
python3 "$root/web/serve.py" "$root/build/web/dist" 0 >"$log" 2>&1 &
server=$!
trap 'kill "$server" 2>/dev/null || true; wait "$server" 2>/dev/null || true; rm -f "$log"' EXIT
for _ in $(seq 50); do
  grep -q "^Serving" "$log" && break
  sleep 0.1
done
address="$(sed -n 's/^Serving Tesk at //p' "$log")"
[ -n "$address" ] || { echo "web-test: the server did not start" >&2; cat "$log" >&2; exit 1; }

[ $# -gt 0 ] && mkdir -p "$1"
TESK_NODE_TOOLS="$tools" node "$root/web/test/browser-test.mjs" "$address" "${1:-}"
