#!/usr/bin/env bash
# Boot time: seconds from the game's start to the end of its first menu frame (the game's own
# --boot-time figure), headless and in a window (Mesa's software GL under a virtual X server),
# with an empty cache of generated art (the first start after install or after a recipe changed)
# and with a warm one (every later start). Prints the median and best of N runs of each (default 9).
# Usage: bench-boot.sh [N]. HUNT_BUILD_DIR picks the build (default build-release, built when missing).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${HUNT_BUILD_DIR:-$root/build-release}"
runs="${1:-9}"
if [ ! -x "$build/src/app/hunt" ]; then
  HUNT_BUILD_DIR="$build" HUNT_BUILD_TYPE=Release "$root/scripts/build.sh" -DHUNT_TESTS=OFF
fi
hunt="$build/src/app/hunt"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# The game's "first frame after S s" line.
boot() { "$hunt" --boot-time --data-dir "$work/data" "$@" 2>&1 >/dev/null | sed -n 's/^first frame after \([0-9.e-]*\) s$/\1/p'; }
report() {
  sort -g | awk -v label="$1" '{ v[NR] = $1 } END {
    if (NR == 0) { printf "%-34s no figure (the run failed)\n", label; exit 1 }
    m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
    printf "%-34s median %.3f s   best %.3f s   (%d runs)\n", label, m, v[1], NR }'
}

for i in $(seq "$runs"); do boot --headless --frames 1 --cache-dir "$work/cold$i"; done | report "headless, empty cache"
boot --headless --frames 1 --cache-dir "$work/warm" >/dev/null
for i in $(seq "$runs"); do boot --headless --frames 1 --cache-dir "$work/warm"; done | report "headless, warm cache"

if command -v xvfb-run >/dev/null; then
  window() {
    xvfb-run -a -s "-screen 0 1280x720x24" env LIBGL_ALWAYS_SOFTWARE=1 \
      "$hunt" --boot-time --size 1280x720 --screenshot "$work/shot.png" --screenshot-frame 1 \
      --data-dir "$work/data" "$@" 2>&1 >/dev/null | sed -n 's/^first frame after \([0-9.e-]*\) s$/\1/p'
  }
  for i in $(seq "$runs"); do window --cache-dir "$work/wcold$i"; done | report "window first frame, empty cache"
  window --cache-dir "$work/warm" >/dev/null
  for i in $(seq "$runs"); do window --cache-dir "$work/warm"; done | report "window first frame, warm cache"
fi
