#!/usr/bin/env python3
"""The mission generator refuses a level table it cannot build honestly: a waves plan row that the
spawner cannot play, or a waves story that speaks of an animal its level never sends. Each case
edits a scratch copy of assets/missions and expects the generator to stop, naming the level.
Usage: check_level_table.py SOURCE_DIR"""
import copy
import json
import os
import shutil
import subprocess
import sys
import tempfile

SRC = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else ".")


def plan_row(level, **fields):
    def edit(t):
        t["waves"]["plan"][level].update(fields)
    return edit


def story(scene, level, text):
    def edit(t):
        t["waves"]["stories"][scene][level] = text
    return edit


def drop_last_row(t):
    t["waves"]["plan"].pop()


CASES = [
    ("a story names an animal the tier does not send",
     story("GamePlay_1", 1, "More deer come down the valley, and a stag leads them."),
     "GamePlay_1 waves level 1: the story speaks of a Stag"),
    ("a plural counts too",
     story("GamePlay_3", 6, "Bigger animals, tougher hides: the rhinos are out. Aim for the head."),
     "GamePlay_3 waves level 6: the story speaks of a Rhinoceros"),
    ("a pack is wolves",
     story("GamePlay_2", 0, "Two packs at once. Split your fire."),
     "GamePlay_2 waves level 0: the story speaks of a Wolf"),
    ("more kills than animals", plan_row(3, kills=999), "waves level 3: 999 kills of"),
    ("a delay the spawner cannot count", plan_row(0, delay=2.5), "waves level 0: the plan's delay must be a whole number"),
    ("no animals out at once", plan_row(7, live=0), "waves level 7: the plan's live must be a whole number"),
    ("a level without waves", plan_row(5, waves=[]), "waves level 5: the plan's waves must be a list"),
    ("an empty wave", plan_row(9, waves=[4, 0, 6]), "waves level 9: the plan's waves must be a list"),
    ("a level missing from the plan", drop_last_row, "the waves plan has 19 levels, not 20"),
]


def main():
    with open(os.path.join(SRC, "assets", "missions", "levels.json")) as f:
        table = json.load(f)
    failures = 0
    with tempfile.TemporaryDirectory(prefix="level-table-") as tmp:
        for name, edit, expected in CASES:
            root = os.path.join(tmp, "root")
            shutil.rmtree(root, ignore_errors=True)
            shutil.copytree(os.path.join(SRC, "assets", "missions"), os.path.join(root, "assets", "missions"))
            bad = copy.deepcopy(table)
            edit(bad)
            with open(os.path.join(root, "assets", "missions", "levels.json"), "w") as f:
                json.dump(bad, f)
            # No terrain tool: the table is checked before any ground is asked for.
            run = subprocess.run([sys.executable, os.path.join(SRC, "tools", "gen_missions.py"), root,
                                  "--terrain-tool", os.path.join(tmp, "no-terrain-tool")],
                                 capture_output=True, text=True, timeout=120)
            said = (run.stdout + run.stderr).strip()
            if run.returncode == 0 or expected not in said:
                failures += 1
                print(f"FAIL {name}: exit {run.returncode}, expected \"{expected}\", got: {said[-300:]}")
            else:
                print(f"ok   {name}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
