#!/usr/bin/env bash
# Builds in Release and runs every benchmark program, printing their figures.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/setup.sh"
export HUNT_BUILD_DIR="$root/build-release" HUNT_BUILD_TYPE=Release
"$root/scripts/build.sh" -DHUNT_TESTS=OFF
for b in "$HUNT_BUILD_DIR"/bench/*/bench_*; do
  [ -x "$b" ] || continue
  echo "== $(basename "$b")"
  "$b" "$@"
done
