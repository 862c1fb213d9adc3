#!/usr/bin/env bash
# The window benchmark: plays the scripts of bench/window/scenarios (a kill in view, a grenade, the
# rocket opening of GamePlay_3, the story scene, GamePlay_1 and GamePlay_2) in the game's window under
# a virtual X server with Mesa's software GL, at 1280x720, and prints each scene's median, p99 and
# worst frame, draw calls and triangles, and the peak memory. Exits 1 when a frame after a scene's
# first second took more than 100 ms. Arguments go to bench_window: --size WxH, --budget MS, --step S,
# --quality low,medium,high (each preset in turn; medium by default), --frames-out FILE, script files.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${HUNT_BUILD_DIR:-$root/build-release}"
if [ ! -x "$build/bench/window/bench_window" ]; then
  HUNT_BUILD_DIR="$build" HUNT_BUILD_TYPE=Release "$root/scripts/build.sh" -DHUNT_TESTS=OFF
fi
exec xvfb-run -a -s "-screen 0 2560x1440x24" env LIBGL_ALWAYS_SOFTWARE=1 \
  "$build/bench/window/bench_window" "$@"
