#!/usr/bin/env bash
# Installs what is missing, builds and runs the whole test suite through ctest.
#   scripts/test.sh             normal build (warnings are errors)
#   scripts/test.sh --sanitize  AddressSanitizer + UndefinedBehaviorSanitizer build
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh"

# ccache keys on paths relative to the checkout, so a fresh clone elsewhere hits what an earlier one built.
export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=true

dir="$root/build/test"
flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DTESK_WERROR=ON -DTESK_BENCH=OFF)
if [ "${1:-}" = "--sanitize" ]; then
  dir="$root/build/asan"
  flags=(-DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" -DTESK_WERROR=ON -DTESK_BENCH=OFF -DTESK_SANITIZE=ON)
  export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1"
  export LSAN_OPTIONS="suppressions=$root/.ci/lsan.supp:print_suppressions=0"
  export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
fi
cmake -S "$root" -B "$dir" "${flags[@]}" >/dev/null
jobs="${TESK_JOBS:-$(nproc)}"
cmake --build "$dir" -j"$jobs"
cd "$dir" && ctest --output-on-failure -j"$jobs" --timeout 300
