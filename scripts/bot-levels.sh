#!/usr/bin/env bash
# Builds the game and lets the scripted hunter play every mission level (the story scene's 20 and
# each waves scene's 20), six at a time, headless, from fresh stores with a fixed seed; prints the
# table of docs/difficulty.md. Arguments go to scripts/bot-levels.py (--markdown, --levels 0-3,
# --scenes GamePlay_2, --jobs N, --seed N).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
export HUNT_BUILD_DIR="${HUNT_BUILD_DIR:-$root/build}"
"$root/scripts/build.sh" >/dev/null
exec python3 "$root/scripts/bot-levels.py" --hunt "$HUNT_BUILD_DIR/src/app/hunt" "$@"
