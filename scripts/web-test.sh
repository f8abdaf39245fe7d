#!/usr/bin/env bash
# The web build's test in a real browser: builds dist/ (scripts/web.sh), serves it on a free port of
# 127.0.0.1, and drives Debian's Chromium headless through puppeteer-core (web/test/browser-test.mjs).
# puppeteer-core comes from npm once into a cache outside the checkout, without a browser of its own.
#
#   scripts/web-test.sh [SHOTS_DIR]    screenshots go to SHOTS_DIR when given
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/web.sh" >/dev/null

. "$root/scripts/web-serve.sh"
web_tools
web_serve "$root/build/web/dist"

[ $# -gt 0 ] && mkdir -p "$1"
TESK_NODE_TOOLS="$tools" node "$root/web/test/browser-test.mjs" "$address" "${1:-}"
