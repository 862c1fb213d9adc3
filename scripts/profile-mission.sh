#!/usr/bin/env bash
# Profiles real mission frames: plays bench/profile/story_level20.jsonl headless under callgrind,
# counting instructions inside Engine::frame only, and prints the frames' total and the share of
# the physics transform sync (everything under PhysicsSystem::syncTransforms). Needs valgrind and a
# build with symbols (RelWithDebInfo, the default of scripts/build.sh).
#   scripts/profile-mission.sh [BUILD_DIR] [SCRIPT]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$root/build}"
script="${2:-$root/bench/profile/story_level20.jsonl}"
command -v valgrind >/dev/null || { echo "profile-mission: valgrind is not installed" >&2; exit 2; }
[ -x "$build/src/app/hunt" ] || { echo "profile-mission: no $build/src/app/hunt (build first)" >&2; exit 2; }
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
valgrind --tool=callgrind --callgrind-out-file="$work/out" --toggle-collect='eng::Engine::frame(double)' \
  "$build/src/app/hunt" --headless --data-dir "$work/data" --script "$script" >"$work/log" 2>&1 ||
  { cat "$work/log" >&2; exit 1; }
callgrind_annotate --inclusive=yes --auto=no "$work/out" >"$work/report" 2>/dev/null
total="$(awk '/PROGRAM TOTALS/ {gsub(",", "", $1); print $1; exit}' "$work/report")"
# The sync may be inlined into its caller under another name; its largest entry is the whole of it.
sync="$(grep 'syncTransforms' "$work/report" | grep -v '=>' | awk '{gsub(",", "", $1); if ($1 > m) m = $1} END {print m + 0}')"
awk -v t="$total" -v s="$sync" 'BEGIN {
  printf "frames: %d instructions\nphysics transform sync: %d instructions, %.2f %% of the frames\n", t, s, 100 * s / t }'
