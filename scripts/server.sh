#!/usr/bin/env bash
# Installs what is missing, builds tesk-server (Release) and starts it on 127.0.0.1. Extra arguments go to
# tesk-server, e.g.
#   scripts/server.sh                                   SQLite in $XDG_DATA_HOME/tesk-server/, port 8080
#   scripts/server.sh --port 9000 --db postgresql://user@host/db
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh"
cmake -S "$root" -B "$root/build/release" -DCMAKE_BUILD_TYPE=Release -DTESK_TESTS=OFF -DTESK_BENCH=OFF >/dev/null
cmake --build "$root/build/release" -j"${TESK_JOBS:-$(nproc)}" --target tesk-server
exec "$root/build/release/server/tesk-server" "$@"
