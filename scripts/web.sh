#!/usr/bin/env bash
# The browser build: Tesk as a page, installable and playable offline.
#
#   scripts/web.sh                 builds build/web/dist/ (page, script, wasm, manifest, icons, service worker)
#   scripts/web.sh --serve [PORT]  builds, then serves dist/ on 127.0.0.1 (a free port when none is given)
#
# Installs what is missing with apt-get (and npm for the browser test's tooling), builds the libraries
# once from Debian's source packages into a prefix cached outside the checkout (scripts/web-libs.sh),
# then the game's own build. TESK_JOBS sets the number of jobs (4 by default); TESK_LEADERBOARD_URL,
# when set, is the online leaderboard the settings' Online switch turns on (as the desktop build's).
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
jobs="${TESK_JOBS:-4}"
serve=0
port=0
while [ $# -gt 0 ]; do
  case "$1" in
  --serve)
    serve=1
    if [ $# -gt 1 ] && [[ "$2" =~ ^[0-9]+$ ]]; then port="$2"; shift; fi ;;
  -h | --help) sed -n '2,10p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
  *) echo "web.sh: unknown argument $1" >&2; exit 2 ;;
  esac
  shift
done

packages=(emscripten binaryen chromium cmake ninja-build tcl8.6 nlohmann-json3-dev librsvg2-bin python3 dpkg-dev
  python3-fonttools zopfli pngquant fonts-inter fonts-liberation2 fonts-dejavu-core gettext)
# npm (for the browser test's tooling) may come with a node that is not Debian's: any npm will do.
command -v npm >/dev/null || packages+=(npm)
"$root/scripts/deps.sh" "${packages[@]}"

# Debian's emscripten finds its JS tools (acorn) only through NODE_PATH.
export NODE_PATH="${NODE_PATH:-/usr/share/nodejs}"

prefix="$(TESK_JOBS="$jobs" "$root/scripts/web-libs.sh" | tail -1)"
build="$root/build/web"
# A build made against another prefix starts over.
if [ -f "$build/CMakeCache.txt" ] && ! grep -q "CMAKE_FIND_ROOT_PATH:.*=$prefix\$" "$build/CMakeCache.txt"; then
  rm -rf "$build"
fi
# The game is built for size as well: the page's transfer is what a phone waits for first.
emcmake cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=MinSizeRel -DTESK_WERROR=ON \
  -DCMAKE_FIND_ROOT_PATH="$prefix" -DCMAKE_PREFIX_PATH="$prefix" \
  ${TESK_LEADERBOARD_URL:+-DTESK_LEADERBOARD_URL="$TESK_LEADERBOARD_URL"} >/dev/null
cmake --build "$build" -j"$jobs"
echo "The page is in $build/dist/"

if [ "$serve" = 1 ]; then
  exec python3 "$root/web/serve.py" "$build/dist" "$port"
fi
