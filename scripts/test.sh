#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test (unit, scenario and scene checks), then every
# fuzz harness over its corpus and for a few seconds (scripts/fuzz.sh; HUNT_SKIP_FUZZ=1 skips it).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/setup.sh"
"$root/scripts/build.sh"
ctest --test-dir "${HUNT_BUILD_DIR:-$root/build}" --output-on-failure -j"$(nproc)" --timeout 300
if [ "${HUNT_SKIP_FUZZ:-0}" != 1 ]; then
  "$root/scripts/fuzz.sh" --seconds "${HUNT_FUZZ_SECONDS:-5}"
fi
