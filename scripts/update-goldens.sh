#!/usr/bin/env bash
# Draws the golden screenshots (tests/data/golden/*.png) anew, after a change of the look made on
# purpose: the menu and each mission scene at their fixed frame, under a virtual X server with
# Mesa's software GL, as the GoldenScreensUnderXvfb test draws them. Look at them before committing.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${HUNT_BUILD_DIR:-$root/build}"
cmake --build "$build" --target test_golden
HUNT_GOLDEN_UPDATE=1 HUNT_ASSETS="$root/assets" HUNT_TEST_DATA="$root/tests/data" LIBGL_ALWAYS_SOFTWARE=1 \
  xvfb-run -a -s "-screen 0 1280x720x24" "$build/tests/app/test_golden" "$@"
