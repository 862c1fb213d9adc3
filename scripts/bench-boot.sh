#!/usr/bin/env bash
# Boot time: how long the game takes from start to its first menu frame, headless and in a window
# (Mesa's software GL under a virtual X server), with an empty cache of generated art (the first
# start after install or after a recipe changed) and with a warm one (every later start). Prints
# the median and best of N runs of each (default 9). Usage: bench-boot.sh [N]
# HUNT_BUILD_DIR picks the build (default build-release, built first when missing).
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

# Seconds one command takes, to the millisecond.
timed() {
  local t0 t1
  t0=$(date +%s%N)
  "$@" >/dev/null 2>&1
  t1=$(date +%s%N)
  awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.3f\n", (b - a) / 1e9 }' 
}
report() {
  local label="$1"
  shift
  sort -n | awk -v label="$label" '{ v[NR] = $1 } END {
    m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
    printf "%-34s median %.3f s   best %.3f s   (%d runs)\n", label, m, v[1], NR }'
}

headless=("$hunt" --headless --frames 1 --data-dir "$work/data")
for i in $(seq "$runs"); do timed "${headless[@]}" --cache-dir "$work/cold$i"; done | report "headless, empty cache"
timed "${headless[@]}" --cache-dir "$work/warm" >/dev/null
for i in $(seq "$runs"); do timed "${headless[@]}" --cache-dir "$work/warm"; done | report "headless, warm cache"

if command -v xvfb-run >/dev/null; then
  window() {
    xvfb-run -a -s "-screen 0 1280x720x24" env LIBGL_ALWAYS_SOFTWARE=1 \
      "$hunt" --size 1280x720 --screenshot "$work/shot.png" --screenshot-frame 1 --data-dir "$work/data" "$@"
  }
  # xvfb-run's own start is timed apart and taken off, so that only the game's part is left.
  xstart=$(for i in $(seq 3); do timed xvfb-run -a true; done | sort -n | head -1)
  for i in $(seq "$runs"); do
    t=$(timed window --cache-dir "$work/wcold$i")
    awk -v a="$t" -v b="$xstart" 'BEGIN { printf "%.3f\n", a - b }' 
  done | report "window first frame, empty cache"
  timed window --cache-dir "$work/warm" >/dev/null
  for i in $(seq "$runs"); do
    t=$(timed window --cache-dir "$work/warm")
    awk -v a="$t" -v b="$xstart" 'BEGIN { printf "%.3f\n", a - b }' 
  done | report "window first frame, warm cache"
fi
