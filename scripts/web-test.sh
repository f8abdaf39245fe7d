#!/usr/bin/env bash
# The web build's test in a real browser: builds dist/ (scripts/web.sh), serves it on a free port of
# 127.0.0.1, starts a tesk-server of its own on another (over a throwaway SQLite file, letting in just
# the page's origin), and drives Debian's Chromium headless through puppeteer-core
# (web/test/browser-test.mjs). puppeteer-core comes from npm once into a cache outside the checkout,
# without a browser of its own. Both servers are stopped by their pid at the end.
#
#   scripts/web-test.sh [SHOTS_DIR]    screenshots go to SHOTS_DIR when given
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/web.sh" >/dev/null

# The leaderboard's server: from the desktop build the suite made, else from a build of its own.
server_build="$root/build/test"
if [ ! -f "$server_build/CMakeCache.txt" ]; then
  server_build="$root/build/release"
  cmake -S "$root" -B "$server_build" -DCMAKE_BUILD_TYPE=Release -DTESK_TESTS=OFF -DTESK_BENCH=OFF >/dev/null
fi
cmake --build "$server_build" -j"${TESK_JOBS:-4}" --target tesk-server >/dev/null

. "$root/scripts/web-serve.sh"
web_tools
web_serve "$root/build/web/dist"

board_dir="$(mktemp -d)"
"$server_build/server/tesk-server" --port 0 --db "sqlite:$board_dir/board.db" --allow-origin "${address%/}" \
  >"$board_dir/log" 2>&1 &
board_pid=$!
trap 'kill "$board_pid" 2>/dev/null || true; wait "$board_pid" 2>/dev/null || true; rm -rf "$board_dir"; web_stop' EXIT
for _ in $(seq 100); do
  grep -q "^listening on" "$board_dir/log" && break
  sleep 0.05
done
board="$(sed -n 's/^listening on \(127\.0\.0\.1:[0-9]*\)$/http:\/\/\1/p' "$board_dir/log")"
[ -n "$board" ] || { echo "tesk-server did not start" >&2; cat "$board_dir/log" >&2; exit 1; }

[ $# -gt 0 ] && mkdir -p "$1"
TESK_NODE_TOOLS="$tools" TESK_LEADERBOARD="$board" node "$root/web/test/browser-test.mjs" "$address" "${1:-}"
