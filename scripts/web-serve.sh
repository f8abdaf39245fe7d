# Sourced by the browser test and the web benchmark: puppeteer-core from npm once into a cache outside the
# checkout (no browser of its own: Debian's Chromium drives), and the built pages served on a free port of
# 127.0.0.1 for as long as the calling script runs, stopped by its pid on exit.
#   web_tools          sets $tools, the folder node finds puppeteer-core in
#   web_serve DIR      serves DIR and sets $address
#   web_stop           stops the page server (on exit by itself; call it from an EXIT trap of your own)
web_tools() {
  tools="${XDG_CACHE_HOME:-$HOME/.cache}/tesk/web-test-npm"
  if [ ! -f "$tools/node_modules/puppeteer-core/package.json" ]; then
    mkdir -p "$tools"
    (cd "$tools" && PUPPETEER_SKIP_DOWNLOAD=1 npm install --no-audit --no-fund --silent puppeteer-core@24 >/dev/null)
  fi
}

web_stop() {
  [ -n "${web_serve_pid:-}" ] || return 0
  kill "$web_serve_pid" 2>/dev/null || true
  wait "$web_serve_pid" 2>/dev/null || true
  rm -f "$web_serve_log"
  web_serve_pid=
}

web_serve() {
  web_serve_log="$(mktemp)"
  python3 "$root/web/serve.py" "$1" 0 >"$web_serve_log" 2>&1 &
  web_serve_pid=$!
  trap web_stop EXIT
  for _ in $(seq 50); do
    grep -q "^Serving" "$web_serve_log" && break
    sleep 0.1
  done
  address="$(sed -n 's/^Serving Tesk at //p' "$web_serve_log")"
  [ -n "$address" ] || { echo "the page server did not start" >&2; cat "$web_serve_log" >&2; exit 1; }
}
