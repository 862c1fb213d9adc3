#!/usr/bin/env bash
# Installs what is missing, builds, and starts the game in a window. Extra arguments go to hunt.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/setup.sh"
"$root/scripts/build.sh"
exec "${HUNT_BUILD_DIR:-$root/build}/src/app/hunt" "$@"
