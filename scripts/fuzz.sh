#!/usr/bin/env bash
# Builds the libFuzzer harnesses of fuzz/ (clang, AddressSanitizer, UndefinedBehaviorSanitizer) in
# build-fuzz/ and runs each over its corpus, then for a while on new inputs.
#
#   scripts/fuzz.sh                        every harness for 5 s (what CI runs)
#   scripts/fuzz.sh --seconds 900 scene    one harness for 15 minutes
#   scripts/fuzz.sh --seconds 900 --workers 4 --parallel 2
#                                          every harness 15 min, 4 processes each, 2 harnesses at a time
#
# The corpus of a harness is what fuzz/corpus/NAME holds (hand-made seeds and every input that
# once found a fault) plus seeds made from the shipped assets; inputs the fuzzer finds on the way
# are kept in build-fuzz/corpus/NAME. A finding is written to build-fuzz/findings/NAME/ and the
# script exits 1: fix the fault, then add the input to fuzz/corpus/NAME so that it stays fixed.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${HUNT_FUZZ_BUILD_DIR:-$root/build-fuzz}"
seconds=5
workers=1
parallel="$(nproc)"
names=()
while [ $# -gt 0 ]; do
    case "$1" in
        --seconds) seconds="$2"; shift 2 ;;
        --workers) workers="$2"; shift 2 ;;
        --parallel) parallel="$2"; shift 2 ;;
        -h|--help) sed -n '2,16p' "$0"; exit 0 ;;
        *) names+=("$1"); shift ;;
    esac
done
all=(settings config scene anim clips inventory feed navmesh image assets)
[ ${#names[@]} -eq 0 ] && names=("${all[@]}")

cxx="$(command -v clang++-14 || command -v clang++ || true)"
cc="$(command -v clang-14 || command -v clang || true)"
[ -n "$cxx" ] || { echo "fuzz: clang is not installed (scripts/setup.sh installs clang-14)"; exit 1; }
# Quick to build, still fast to run: -O1 and line tables are all a sanitizer report needs.
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER="$cc" -DCMAKE_CXX_COMPILER="$cxx" \
    -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -gline-tables-only -DNDEBUG" \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -gline-tables-only -DNDEBUG" \
    -DHUNT_FUZZ=ON -DHUNT_TESTS=OFF -DHUNT_BENCH=OFF >/dev/null
cmake --build "$build" -j"${HUNT_BUILD_JOBS:-$(nproc)}" --target fuzz_all

# Seeds from the shipped assets, per harness.
seed() {
    local name="$1" dir="$build/corpus/$1"
    mkdir -p "$dir"
    [ -d "$root/fuzz/corpus/$name" ] && cp -n "$root/fuzz/corpus/$name"/* "$dir"/ 2>/dev/null || true
    case "$name" in
        scene) cp -n "$root"/assets/scenes/*.json "$root"/assets/prefabs/*.json "$root"/tests/data/scenes/*.json "$dir"/ ;;
        anim) cp -n "$root"/assets/anim/*.json "$dir"/ ;;
        clips) cp -n "$root"/assets/audio/*.json "$dir"/ ;;
        inventory) cp -n "$root"/assets/ads/*.json "$dir"/ ;;
        navmesh) cp -n "$root"/assets/scenes/*.navmesh "$dir"/ ;;
        image) "$build/fuzz/make_image_seeds" "$root/assets" "$dir" >/dev/null ;;
        assets) cp -n "$root"/assets/textures/*.json "$root"/assets/materials/*.json "$root"/assets/models/*.json "$dir"/ ;;
    esac
}

export HUNT_ASSETS="$root/assets"
export ASAN_OPTIONS="detect_leaks=0:allocator_may_return_null=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
logs="$build/logs"
mkdir -p "$logs"
run() {
    local name="$1" max_len=65536 findings="$build/findings/$1"
    case "$name" in
        navmesh) max_len=524288 ;;
        scene) max_len=327680 ;;
        image) max_len=16384 ;;
    esac
    mkdir -p "$findings"
    local fork=()
    [ "$workers" -gt 1 ] && fork=(-fork="$workers" -ignore_crashes=0)
    # rss: a loader that needs more than this for any input eats the memory; malloc: no single
    # allocation of more than 512 MiB, whatever a count in a file says. Only an input past the
    # 20 s timeout is a finding: a shipped scene meshing every model under the sanitizers can take
    # 10 s, which libFuzzer's default slow-unit report (10 s) would file as one.
    "$build/fuzz/fuzz_$name" "${fork[@]}" -max_total_time="$seconds" -timeout=20 -report_slow_units=20 -rss_limit_mb=2048 \
        -malloc_limit_mb=512 -max_len="$max_len" -print_final_stats=1 \
        -artifact_prefix="$findings/" "$build/corpus/$name" >"$logs/$name.log" 2>&1
}

for n in "${names[@]}"; do seed "$n"; done
failed=()
pids=()
running=0
for n in "${names[@]}"; do
    run "$n" &
    pids+=("$!:$n")
    running=$((running + 1))
    if [ "$running" -ge "$parallel" ]; then
        wait -n || true
        running=$((running - 1))
    fi
done
for entry in "${pids[@]}"; do
    pid="${entry%%:*}"
    n="${entry#*:}"
    if ! wait "$pid" 2>/dev/null; then :; fi
done
for n in "${names[@]}"; do
    # One process: its final stats; fork mode: the parent's last progress line (total runs).
    stats="$(grep -E 'stat::number_of_executed_units|Done [0-9]+ runs|^#[0-9]+: cov' "$logs/$n.log" | tail -1 || true)"
    if ls "$build/findings/$n"/* >/dev/null 2>&1 || grep -qE 'ERROR: (AddressSanitizer|libFuzzer|UndefinedBehaviorSanitizer)|runtime error|broken promise' "$logs/$n.log"; then
        failed+=("$n")
        echo "fuzz $n: FINDING (see $logs/$n.log and $build/findings/$n/)"
    else
        echo "fuzz $n: no finding in ${seconds}s ($stats)"
    fi
done
total=${#names[@]}
echo "$((total - ${#failed[@]})) passed, ${#failed[@]} failed"
[ ${#failed[@]} -eq 0 ]
