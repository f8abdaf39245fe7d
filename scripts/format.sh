#!/usr/bin/env bash
# Formats every C++ source the project tracks with .clang-format, or checks that none drifts from it.
#   scripts/format.sh          rewrite the files in place
#   scripts/format.sh --check  list the files that differ and fail (CI)
# The version is pinned: another clang-format may lay the same code out differently.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
cf=clang-format-14
command -v "$cf" >/dev/null || { "$root/scripts/deps.sh"; }
mapfile -t files < <(git ls-files '*.cpp' '*.h' '*.h.in')
if [ "${1:-}" = "--check" ]; then
  drift=()
  for f in "${files[@]}"; do
    "$cf" --style=file "$f" | cmp -s - "$f" || drift+=("$f")
  done
  if [ ${#drift[@]} -gt 0 ]; then
    printf 'Not formatted (run scripts/format.sh):\n' >&2
    printf '  %s\n' "${drift[@]}" >&2
    exit 1
  fi
  echo "Formatting: ${#files[@]} files match .clang-format"
else
  "$cf" --style=file -i "${files[@]}"
fi
