#!/usr/bin/env bash
# Installs what is missing, builds Release and starts the game. Extra arguments go to tesk.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh"
cmake -S "$root" -B "$root/build/release" -DCMAKE_BUILD_TYPE=Release -DTESK_TESTS=OFF -DTESK_BENCH=OFF >/dev/null
cmake --build "$root/build/release" -j"$(nproc)" --target tesk
exec "$root/build/release/tesk" "$@"
