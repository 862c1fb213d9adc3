#!/usr/bin/env python3
"""The generated content is current: runs the content generators into a scratch copy of their
inputs and compares what they write with the committed files. A generator or its table changed
without its outputs being made again fails here, naming the stale files.
The mission generator asks the engine's terrain probe for the ground's heights.
Usage: check_generated.py SOURCE_DIR TERRAIN_TOOL"""
import filecmp
import os
import shutil
import subprocess
import sys
import tempfile

SRC = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else ".")
TOOL = os.path.abspath(sys.argv[2]) if len(sys.argv) > 2 else os.path.join(SRC, "build", "tools", "hunt_terrain")
INPUTS = ["assets/models", "assets/missions", "assets/shop", "assets/frontend", "assets/scenes/build.json", "tests/data/shop"]
OUTPUTS = ["assets/scenes/GamePlay SandStorm.json", "assets/scenes/GamePlay_1.json", "assets/scenes/GamePlay_2.json",
           "assets/scenes/GamePlay_3.json", "assets/scenes/build.json", "assets/scenes/MainMenu.json",
           "assets/scenes/LevelSelection.json", "assets/prefabs/FrontEnd.json", "assets/textures/frontend.json", "tests/data/scenes/FrontEndMenu.json"]
GENERATORS = ["tools/gen_missions.py", "tools/gen_frontend.py"]

with tempfile.TemporaryDirectory() as root:
    for rel in INPUTS:
        src, dst = os.path.join(SRC, rel), os.path.join(root, rel)
        if not os.path.exists(src):
            continue
        os.makedirs(os.path.dirname(dst), exist_ok=True)
        (shutil.copytree if os.path.isdir(src) else shutil.copyfile)(src, dst)
    for rel in OUTPUTS:
        os.makedirs(os.path.dirname(os.path.join(root, rel)), exist_ok=True)
    for gen in GENERATORS:
        subprocess.run([sys.executable, os.path.join(SRC, gen), root, "--terrain-tool", TOOL], check=True,
                       stdout=subprocess.DEVNULL)
    stale = [rel for rel in OUTPUTS if not filecmp.cmp(os.path.join(SRC, rel), os.path.join(root, rel), shallow=False)]
if stale:
    print("not current (run the generators in tools/ and commit what they write):")
    for rel in stale:
        print("  " + rel)
    sys.exit(1)
print(f"{len(OUTPUTS)} generated files are current")
