#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test (unit, scenario and scene checks).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/setup.sh"
"$root/scripts/build.sh"
ctest --test-dir "${HUNT_BUILD_DIR:-$root/build}" --output-on-failure -j"$(nproc)" --timeout 300
