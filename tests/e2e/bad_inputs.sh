#!/usr/bin/env bash
# Bad command lines, folders where files belong and names too long for the file system: each must
# end in one clear line and the documented exit code (or go on with defaults), never an abort or
# a hang. Usage: bad_inputs.sh HUNT ASSETS_DIR
set -u
hunt="$1"
assets="$(cd "$2" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
long="$(printf 'a%.0s' $(seq 300))"

# An assets folder like the shipped one, with build.json turned into a folder and a scene that
# places a prefab whose name is too long for a file.
damaged="$work/assets"
mkdir -p "$damaged/scenes/build.json"
for entry in "$assets"/*; do [ "$(basename "$entry")" = scenes ] || ln -s "$entry" "$damaged/"; done
for f in "$assets"/scenes/*; do [ "$(basename "$f")" = build.json ] || ln -s "$f" "$damaged/scenes/"; done
printf '{"objects": [{"prefab": "%s"}]}\n' "$long" >"$damaged/scenes/LongPrefab.json"
# An assets folder whose art and sound recipes are broken: a model with a shape that has no size,
# and a clips file with a typo in a key. Scenes that never name them still load; --validate finds them.
recipes="$work/recipes"
mkdir -p "$recipes/models" "$recipes/audio"
for entry in "$assets"/*; do
    case "$(basename "$entry")" in models | audio) ;; *) ln -s "$entry" "$recipes/" ;; esac
done
for f in "$assets"/models/*; do ln -s "$f" "$recipes/models/"; done
printf '{"parts": [{"name": "a", "mesh": "lump"}], "shapes": {"lump": {"blobs": [{"ellipsoid": [0, 0, 0]}]}}}\n' >"$recipes/models/Broken.json"
printf '{"clips": [{"name": "x", "recipe": "voice", "from": 200, "lenght": 1}]}\n' >"$recipes/audio/clips.json"
mkdir -p "$work/data-config-folder/config.json"
printf '{"expect": {"setting": "GraphicsQuality", "int": 0}}\n' >"$work/quality.jsonl"
printf '{"timeScale": 1e300}\n{"expect": {"timeScale": 100}}\n{"frames": 3}\n' >"$work/scale.jsonl"

fails=0
passes=0
# expected exit code | text the error output must contain | arguments
check() {
    local want="$1" text="$2"
    shift 2
    local out="$work/out" err="$work/err" rc
    timeout 120 "$hunt" "$@" >"$out" 2>"$err"
    rc=$?
    # An empty text asks only for the exit code (grep finds no line in an empty file).
    if [ "$rc" != "$want" ] || { [ -n "$text" ] && ! grep -qF -- "$text" "$err"; } ||
        grep -qE 'terminate called|Aborted|AddressSanitizer' "$err"; then
        echo "FAIL: hunt ${*:0:6}... exited $rc (want $want), stderr:"
        head -c 600 "$err"
        echo
        fails=$((fails + 1))
    else
        passes=$((passes + 1))
    fi
}

d="$work/data"
check 2 "--seconds needs a number of seconds from 0 to 86400" --headless --seconds inf --data-dir "$d"
check 2 "--seconds needs a number of seconds from 0 to 86400" --headless --seconds nan --data-dir "$d"
check 2 "--seconds needs a number of seconds from 0 to 86400" --headless --seconds 1e308 --data-dir "$d"
check 2 "--seconds needs a number of seconds from 0 to 86400" --headless --seconds -1 --data-dir "$d"
check 2 "--frames needs a whole number of frames" --headless --frames 99999999999 --data-dir "$d"
check 2 "--seed needs a whole number" --headless --seed 1e3 --data-dir "$d"
check 2 "--size needs WIDTHxHEIGHT" --size 100000x100000 --data-dir "$d"
check 2 "--quality needs low, medium or high" --headless --quality ultra --data-dir "$d"
check 0 "" --headless --quality low --script "$work/quality.jsonl" --data-dir "$d"
check 2 'config: cannot read "/tmp": is a folder, not a file' --headless --frames 1 --config /tmp --data-dir "$d"
check 2 "--scene needs a scene name" --headless --frames 1 --scene "$long" --data-dir "$d"
check 2 "--scene: no scene \"NoSuchScene\" in the game" --headless --frames 1 --scene NoSuchScene --data-dir "$d"
check 2 "--bake-navmesh needs a scene name" --bake-navmesh "$long" --data-dir "$d"
check 2 "no assets at" --headless --frames 1 --assets "/$long" --data-dir "$d"
check 2 "no assets at" --validate --assets "/$long" --data-dir "$d"
check 2 "cannot create data folder" --headless --frames 1 --data-dir "/tmp/$long"
check 2 'scenario: cannot read "/tmp": it is a folder, not a file' --headless --script /tmp --data-dir "$d"
check 2 "/dev/zero:1: the line is longer than 65536 bytes" --headless --script /dev/zero --data-dir "$d"
check 0 "" --headless --script "$work/scale.jsonl" --data-dir "$d"
# A damaged data folder or assets folder: one line, then the game goes on with what it has.
check 0 "config.json\": is a folder, not a file; the defaults stay" --headless --frames 2 --data-dir "$work/data-config-folder"
check 0 "build.json\": is a folder, not a file; no scenes are listed" --headless --frames 2 --scene MainMenu --assets "$damaged" --data-dir "$d"
check 1 "no start scene" --headless --frames 2 --assets "$damaged" --data-dir "$d"
check 1 "unknown prefab \"$long\"" --validate --assets "$damaged" --data-dir "$d"
check 1 "build.json\" is not a file" --validate --assets "$damaged" --data-dir "$d"
check 1 "cannot start in scene \"LongPrefab\"" --headless --frames 1 --scene LongPrefab --assets "$damaged" --data-dir "$d"
# A --set that nothing reads is told (the run goes on); one that is read is not (loopback only).
check 0 "hunt: --set web.timeoutt: no part of the game read this setting" --headless --frames 1 --set web.timeoutt=5 --data-dir "$d"
check 0 "" --headless --frames 1 --set geo.lookupUrl=http://127.0.0.1:9/json.gp --data-dir "$d"
if grep -qF -- "--set geo.lookupUrl" "$work/err"; then
    echo "FAIL: --set geo.lookupUrl, which the promo loader reads, was reported as unread"
    fails=$((fails + 1))
fi

check 1 "shape \"lump\": blob 0: 'radii': missing" --validate --assets "$recipes" --data-dir "$d"
check 1 "clip 'x': unknown key 'lenght' for recipe 'voice'" --validate --assets "$recipes" --data-dir "$d"
# A cache folder that cannot be a folder: the game builds its art afresh and plays on.
touch "$work/cache-file"
check 0 "" --headless --frames 2 --cache-dir "$work/cache-file" --data-dir "$d"

echo "$passes passed, $fails failed"
[ "$fails" = 0 ]
