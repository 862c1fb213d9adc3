#!/usr/bin/env python3
"""Plays mission levels with the scripted hunter and prints a table of how each went.

Every level is played by its own `hunt --headless` process, from a fresh store, with a fixed
seed: the story scene's levels and each waves scene's levels. The table is the game's difficulty
curve (docs/difficulty.md). The exit code is 1 when a level is not won, or won with less than
--spare of its time left.

  scripts/bot-levels.py --hunt build/src/app/hunt            all 80 levels
  scripts/bot-levels.py --hunt ... --levels 0-1 --jobs 4      the first two of each scene
"""
import argparse
import concurrent.futures
import json
import os
import subprocess
import sys
import tempfile

SCENES = ["GamePlay SandStorm", "GamePlay_1", "GamePlay_2", "GamePlay_3"]
LEVELS = 20

SCRIPT = """{{"config": "promo.feedUrl", "value": ""}}
{{"config": "geo.lookupUrl", "value": ""}}
{{"setting": "consentAgree", "int": 1}}
{{"setting": "ageOfUser", "int": 20}}
{{"setting": "SelectedLevel", "int": {level}}}
{{"load": "{scene}"}}
{{"frames": 1}}
{{"click": "Canvas/ObjectiveDG/Start"}}
{{"hunt": {{"report": true, "win": false, "timeout": 900}}}}
"""


def level_range(text):
    first, _, last = text.partition("-")
    first, last = int(first), int(last or first)
    if not 0 <= first <= last < LEVELS:
        raise argparse.ArgumentTypeError(f"levels run from 0 to {LEVELS - 1}")
    return range(first, last + 1)


def play(hunt, seed, scene, level, work):
    folder = os.path.join(work, f"{scene.replace(' ', '_')}-{level}")
    os.makedirs(folder)
    script = os.path.join(folder, "play.jsonl")
    with open(script, "w") as f:
        f.write(SCRIPT.format(scene=scene, level=level))
    run = subprocess.run([hunt, "--headless", "--script", script, "--seed", str(seed), "--data-dir",
                          os.path.join(folder, "data")], capture_output=True, text=True, timeout=1200)
    for line in run.stdout.splitlines():
        if line.startswith("hunt: "):
            return json.loads(line[len("hunt: "):])
    return {"scene": scene, "level": level, "outcome": "error (exit %d): %s" % (
        run.returncode, (run.stderr.strip().splitlines() or ["no output"])[-1])}


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--hunt", required=True, help="the hunt program")
    ap.add_argument("--levels", type=level_range, default=range(LEVELS), help="a level or a range, e.g. 0-3")
    ap.add_argument("--scenes", nargs="*", default=SCENES, choices=SCENES)
    ap.add_argument("--jobs", type=int, default=6, choices=range(1, 7), metavar="1..6")
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--spare", type=float, default=0.2,
                    help="share of a level's time that must be left when it is won (default 0.2)")
    ap.add_argument("--markdown", action="store_true", help="print the table as Markdown")
    args = ap.parse_args()

    jobs = [(s, l) for s in args.scenes for l in args.levels]
    with tempfile.TemporaryDirectory(prefix="bot-levels-") as work, \
            concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
        results = list(pool.map(lambda j: play(args.hunt, args.seed, j[0], j[1], work), jobs))

    head = ["scene", "level", "outcome", "kills", "shots", "hits", "head shots", "time used", "time left", "pay"]
    rows, bad = [], []
    for r in results:
        if "kills" not in r:
            rows.append([r["scene"], str(r["level"]), r["outcome"]] + [""] * (len(head) - 3))
            bad.append(r)
            continue
        left = r["budget"] - r["used"]
        won = r["outcome"] == "Completed" and left >= args.spare * r["budget"]
        if not won:
            bad.append(r)
        rows.append([r["scene"], str(r["level"]), r["outcome"] + ("" if won else " !"),
                     f'{r["kills"]}/{r["target"]}', str(r["shots"]), str(r["hits"]), str(r["headShots"]),
                     f'{r["used"]:.1f} of {r["budget"]:.0f} s', f'{100 * left / max(1, r["budget"]):.0f}%',
                     str(r["pay"])])
    if args.markdown:
        print("| " + " | ".join(head) + " |")
        print("|" + "|".join("---" for _ in head) + "|")
        for row in rows:
            print("| " + " | ".join(row) + " |")
    else:
        widths = [max(len(h), *(len(row[i]) for row in rows)) for i, h in enumerate(head)]
        print("  ".join(h.ljust(w) for h, w in zip(head, widths)))
        for row in rows:
            print("  ".join(c.ljust(w) for c, w in zip(row, widths)))
    print(f"{len(results) - len(bad)} of {len(results)} levels won with at least {args.spare:.0%} of their time left")
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
