#!/usr/bin/env python3
"""The generated content is current: runs the content generators into a scratch copy of their
inputs and compares every file they write with the committed one. A generator or its table changed
without its outputs being made again fails here, naming the stale files; so does a file a generator
writes that is not committed, and a known output that no generator writes any more.
The mission generator asks the engine's terrain probe for the ground's heights.
Usage: check_generated.py SOURCE_DIR TERRAIN_TOOL [SCRATCH_DIR]
SCRATCH_DIR (emptied first) keeps what the generators wrote, to compare by hand after a failure."""
import filecmp
import os
import shutil
import subprocess
import sys
import tempfile
import time

SRC = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else ".")
TOOL = os.path.abspath(sys.argv[2]) if len(sys.argv) > 2 else os.path.join(SRC, "build", "tools", "hunt_terrain")
SCRATCH = os.path.abspath(sys.argv[3]) if len(sys.argv) > 3 else None
INPUTS = ["assets/models", "assets/missions", "assets/shop", "assets/frontend", "assets/scenes/build.json", "tests/data/shop"]
# The outputs are found by what the generators write; these must be among them.
KNOWN = ["assets/scenes/GamePlay SandStorm.json", "assets/scenes/GamePlay_1.json", "assets/scenes/GamePlay_2.json",
         "assets/scenes/GamePlay_3.json", "assets/scenes/build.json", "assets/scenes/MainMenu.json",
         "assets/scenes/LevelSelection.json", "assets/prefabs/FrontEnd.json", "assets/prefabs/SettingsScreen.json",
         "assets/textures/frontend.json",
         "tests/data/scenes/FrontEndMenu.json"]
GENERATORS = ["tools/gen_missions.py", "tools/gen_frontend.py"]
OUTPUT_DIRS = ["assets/scenes", "assets/prefabs", "assets/textures", "tests/data/scenes"]


def written_since(root, since_ns):
    out = []
    for dirpath, _, files in os.walk(root):
        for name in files:
            full = os.path.join(dirpath, name)
            if os.stat(full).st_mtime_ns >= since_ns:
                out.append(os.path.relpath(full, root))
    return sorted(out)


def check(root):
    for rel in INPUTS:
        src, dst = os.path.join(SRC, rel), os.path.join(root, rel)
        if not os.path.exists(src):
            continue
        os.makedirs(os.path.dirname(dst), exist_ok=True)
        # Copies keep their times, so only what the generators write is newer than the mark.
        (shutil.copytree if os.path.isdir(src) else shutil.copy2)(src, dst)
    for rel in OUTPUT_DIRS:
        os.makedirs(os.path.join(root, rel), exist_ok=True)
    # File times come from a clock that may lag a tick behind: mark half-way through a pause.
    time.sleep(0.2)
    mark = time.time_ns() - 100_000_000
    for gen in GENERATORS:
        subprocess.run([sys.executable, os.path.join(SRC, gen), root, "--terrain-tool", TOOL], check=True,
                       stdout=subprocess.DEVNULL)
    written = written_since(root, mark)
    problems = []
    for rel in written:
        committed = os.path.join(SRC, rel)
        if not os.path.isfile(committed):
            problems.append(f"  {rel} (written, not committed)")
        elif not filecmp.cmp(committed, os.path.join(root, rel), shallow=False):
            problems.append(f"  {rel}")
    problems += [f"  {rel} (no generator writes it)" for rel in KNOWN if rel not in written]
    return written, problems


if SCRATCH:
    shutil.rmtree(SCRATCH, ignore_errors=True)
    os.makedirs(SCRATCH)
    written, problems = check(SCRATCH)
else:
    with tempfile.TemporaryDirectory() as root:
        written, problems = check(root)
if problems:
    print("not current (run the generators in tools/ and commit what they write):")
    print("\n".join(problems))
    sys.exit(1)
print(f"{len(written)} generated files are current")
