#!/usr/bin/env bash
# The web benchmark: builds the page and the floor page (scripts/web.sh), serves build/web on a free
# port of 127.0.0.1 and measures both in headless Chromium (web-bench.mjs). TESK_BENCH_RUNS and
# TESK_BENCH_IDLE_MS change the number of loads and the idle stretch.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
"$root/scripts/web.sh" >/dev/null
. "$root/scripts/web-serve.sh"
web_tools
web_serve "$root/build/web"
TESK_NODE_TOOLS="$tools" node "$root/bench/web/web-bench.mjs" "$address"
