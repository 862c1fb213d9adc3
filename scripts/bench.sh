#!/usr/bin/env bash
# Builds in Release and runs every benchmark program, printing their figures; the window benchmark
# last, under a virtual X server (scripts/bench-window.sh).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/setup.sh"
export HUNT_BUILD_DIR="$root/build-release" HUNT_BUILD_TYPE=Release
"$root/scripts/build.sh" -DHUNT_TESTS=OFF
for b in "$HUNT_BUILD_DIR"/bench/*/bench_*; do
  [ -x "$b" ] || continue
  [ "$(basename "$b")" = bench_window ] && continue  # needs a display: below
  echo "== $(basename "$b")"
  "$b" "$@"
done
echo "== bench_window"
"$root/scripts/bench-window.sh"
