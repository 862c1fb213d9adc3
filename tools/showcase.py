#!/usr/bin/env python3
"""Close-up screenshots of models: each model alone on a patch of ground, lit like a mission, from
three quarters in front. For looking at the art while it is made, and for the screenshot tests.

    tools/showcase.py BUILD_DIR OUT_DIR [--animator CONTROLLER] [--lift METRES] [--frames N] MODEL...

Runs `hunt --screenshot` under the DISPLAY already set (use xvfb-run -a). The scene is written
into a scratch assets folder that links every other folder of assets/ as it is.
"""
import argparse
import json
import os
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def scene_for(model, height, length, zmid, animator, lift, side):
    # Frame the whole animal or gun: back off in proportion to its larger extent.
    extent = max(height, length)
    dist = extent * (1.5 if lift else 2.1) + (0.1 if lift else 0.4)
    target_y = height * 0.5 + lift
    cam = [dist * 0.8 * side, target_y + extent * 0.15, zmid + dist * 0.6]
    # Point the camera at the model's middle: yaw round Y, then pitch down.
    import math
    dx, dy, dz = -cam[0], target_y - cam[1], zmid - cam[2]
    yaw = math.degrees(math.atan2(dx, dz))
    pitch = -math.degrees(math.atan2(dy, math.hypot(dx, dz)))
    obj = {"name": "Model", "position": [0, lift, 0], "components": [{"type": "MeshRenderer", "model": model}]}
    if animator:
        obj["components"].append({"type": "Animator", "controller": animator})
    objects = [
        {"name": "Sun", "rotation": [45, 35, 0],
         "components": [{"type": "Light", "lightType": "Directional", "color": [1, 0.96, 0.9, 1], "intensity": 1.1}]},
        {"name": "Ground", "scale": [2, 1, 2], "components": [{"type": "MeshRenderer", "mesh": "plane", "material": "Grass"}]},
        {"name": "Camera", "tag": "MainCamera", "position": cam, "rotation": [pitch, yaw, 0],
         "components": [{"type": "Camera", "fieldOfView": 40, "nearClipPlane": 0.02}]},
        obj,
    ]
    return {"environment": {"sky": {"top": [0.28, 0.48, 0.78], "horizon": [0.76, 0.85, 0.9], "bottom": [0.36, 0.4, 0.3]},
                            "ambient": [0.46, 0.5, 0.45]},
            "objects": objects}


def model_extent(model):
    # Rough size from the recipe's part positions and scales, enough to frame the shot.
    with open(os.path.join(ROOT, "assets", "models", model + ".json")) as f:
        desc = json.load(f)
    ys, zs = [0.0], [0.0]
    for p in desc.get("parts", []):
        pos = p.get("position", [0, 0, 0])
        ys.append(pos[1])
        zs.append(pos[2])
    for s in desc.get("shapes", {}).values():
        for b in s["blobs"]:
            for key in ("ellipsoid", "box"):
                if key in b:
                    ys.append(b[key][1])
                    zs.append(b[key][2])
            if "capsule" in b:
                for e in b["capsule"]:
                    ys.append(e[1])
                    zs.append(e[2])
    return max(ys) - min(0.0, min(ys)), max(zs) - min(zs), (max(zs) + min(zs)) / 2


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("build")
    ap.add_argument("out")
    ap.add_argument("models", nargs="+")
    ap.add_argument("--animator")
    ap.add_argument("--lift", type=float, default=0.0, help="raise the model off the ground (guns)")
    ap.add_argument("--frames", type=int, default=40)
    ap.add_argument("--side", type=float, default=1.0)
    ap.add_argument("--size", default="960x640")
    a = ap.parse_args()
    os.makedirs(a.out, exist_ok=True)
    hunt = os.path.join(a.build, "src", "app", "hunt")
    failed = 0
    with tempfile.TemporaryDirectory() as tmp:
        assets = os.path.join(tmp, "assets")
        os.makedirs(os.path.join(assets, "scenes"))
        for d in os.listdir(os.path.join(ROOT, "assets")):
            if d != "scenes":
                os.symlink(os.path.join(ROOT, "assets", d), os.path.join(assets, d))
        with open(os.path.join(assets, "scenes", "build.json"), "w") as f:
            json.dump({"scenes": ["Showcase"]}, f)
        for model in a.models:
            h, l, zmid = model_extent(model)
            with open(os.path.join(assets, "scenes", "Showcase.json"), "w") as f:
                json.dump(scene_for(model, h, l, zmid, a.animator, a.lift, a.side), f)
            png = os.path.join(a.out, model + ".png")
            r = subprocess.run([hunt, "--assets", assets, "--data-dir", os.path.join(tmp, "data"), "--size", a.size,
                                "--screenshot", png, "--screenshot-frame", str(a.frames)],
                               capture_output=True, text=True, timeout=300)
            print(f"{model}: {png} (exit {r.returncode})")
            if r.returncode != 0:
                failed += 1
                sys.stderr.write(r.stdout + r.stderr)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
