#!/usr/bin/env python3
"""Generates Hunter's four mission scenes from the missions' tables:

  GamePlay SandStorm   story mode: twenty hunting levels in the desert
  GamePlay_1           waves in the forest, with poachers walking the woods
  GamePlay_2           waves in the snow, opened by the helicopter flight in
  GamePlay_3           waves in the forest at dusk, opened by the rocket ambush

Every scene is one GamePlay mission (the MissionHUD prefab) with twenty levels: a level object,
its record, its spawn point. The tables are assets: the levels (stories, story levels' records,
waves plans, tiers and pay) in assets/missions/levels.json, which the level screen and the game share, and
each scene's look, seed, opening and camp in assets/missions/scenes.json. Props stand on the terrain
as the engine builds it: its heights come from the engine's own code through the terrain probe
(tools/terrain_probe.cpp, built as build/tools/hunt_terrain), so trees, rocks and animals stand on
the ground and the shooter sees the animals over the dunes. The output is deterministic (fixed
seeds, rounded numbers).
Run from the repository root: python3 tools/gen_missions.py [ROOT] [--terrain-tool PATH]

  python3 tools/gen_missions.py --measure [HUNT]   prints the headless frame time of each scene's
                                                   levels 0, 10 and 19 in play (HUNT defaults to
                                                   build/src/app/hunt)"""
import json
import math
import os
import random
import re
import resource
import subprocess
import sys
import tempfile
import time

ROOT = sys.argv[1] if len(sys.argv) > 1 and not sys.argv[1].startswith("-") else "."

LEVELS = 20
HALF = 115.0  # the playable half-width: the terrains are 240 m square, walls stand at the edge

# ---- the terrain's ground, asked of the engine ----------------------------------------------------


def terrain_tool():
    """The engine's terrain probe (tools/terrain_probe.cpp): --terrain-tool PATH, else $HUNT_TERRAIN_TOOL,
    else build/tools/hunt_terrain."""
    if "--terrain-tool" in sys.argv:
        return sys.argv[sys.argv.index("--terrain-tool") + 1]
    return os.environ.get("HUNT_TERRAIN_TOOL", os.path.join("build", "tools", "hunt_terrain"))


class Terrain:
    """The ground of a terrain model, as the game builds it: heights come from the engine itself
    (hunt_terrain), so props stand on the ground the player walks on."""

    def __init__(self, name):
        self.name = name
        tool = terrain_tool()
        if not os.access(tool, os.X_OK):
            raise SystemExit(f"no terrain probe at {tool}: build it (cmake --build build --target hunt_terrain) "
                             "or give --terrain-tool PATH")
        self.proc = subprocess.Popen([tool, os.path.join(ROOT, "assets"), name], stdin=subprocess.PIPE,
                                     stdout=subprocess.PIPE, text=True, bufsize=1)
        self.cache = {}

    def height(self, x, z):
        key = (x, z)
        h = self.cache.get(key)
        if h is None:
            self.proc.stdin.write(f"{x!r} {z!r}\n")
            self.proc.stdin.flush()
            line = self.proc.stdout.readline()
            if not line:
                raise SystemExit(f"the terrain probe stopped answering for {self.name}")
            h = self.cache[key] = float(line)
        return h

    def close(self):
        self.proc.stdin.close()
        if self.proc.wait() != 0:
            raise SystemExit(f"the terrain probe failed for {self.name}")

    def roughness(self, x, z, radius):
        hs = [self.height(x + dx * radius, z + dz * radius) for dx in (-1, 0, 1) for dz in (-1, 0, 1)]
        return max(hs) - min(hs)

    def sees(self, eye, target, clearance=0.35):
        """True when the straight line from eye to target stays above the ground (with a margin)."""
        ex, ey, ez = eye
        tx, ty, tz = target
        n = max(2, int(math.hypot(tx - ex, tz - ez)))
        for i in range(1, n):
            s = i / n
            x, y, z = ex + (tx - ex) * s, ey + (ty - ey) * s, ez + (tz - ez) * s
            if self.height(x, z) > y - clearance:
                return False
        return True


# ---- small helpers ----------------------------------------------------------------------------


def r2(v):
    return round(v + 0.0, 2)


def vec(x, y, z):
    return [r2(x), r2(y), r2(z)]


def yaw_to(dx, dz):
    """The yaw (degrees about +Y) that turns +Z toward the direction (dx, dz)."""
    return r2(math.degrees(math.atan2(dx, dz)) % 360.0)


def forward(yaw):
    a = math.radians(yaw)
    return math.sin(a), math.cos(a)


def call(target, type_, method, arg=None):
    e = {"target": "#" + target, "type": type_, "method": method}
    if arg is not None:
        e["arg"] = arg
    return e


def set_active(target, on):
    return call(target, "GameObject", "SetActive", on)


def play_sound(clip):
    return call("soundcall", "SoundCall", "PlaySound", clip)


class Clear:
    """Places that props keep away from: spawn points, hunting grounds and the lines of sight."""

    def __init__(self):
        self.circles = []
        self.segments = []

    def circle(self, x, z, r):
        self.circles.append((x, z, r))

    def segment(self, a, b, w):
        self.segments.append((a, b, w))

    def free(self, x, z, r=0.0):
        for cx, cz, cr in self.circles:
            if math.hypot(x - cx, z - cz) < cr + r:
                return False
        for (ax, az), (bx, bz), w in self.segments:
            dx, dz = bx - ax, bz - az
            ll = dx * dx + dz * dz
            t = 0.0 if ll == 0 else min(max(((x - ax) * dx + (z - az) * dz) / ll, 0.0), 1.0)
            if math.hypot(x - (ax + dx * t), z - (az + dz * t)) < w + r:
                return False
        return True


# ---- the scenes' table ---------------------------------------------------------------------------

# The look of each style and each scene's seed, opening and camp (assets/missions/scenes.json).
with open(os.path.join(ROOT, "assets", "missions", "scenes.json")) as _f:
    SCENE_TABLE = json.load(_f)
STYLES = SCENE_TABLE["styles"]
SCENES = SCENE_TABLE["scenes"]


def static_collider(kind, **kw):
    c = {"type": kind}
    c.update(kw)
    return c


def prop(name, model, pos, yaw, collider, scale=None, color=None):
    """A static prop: its model, turned `yaw` degrees about Y, with one collider."""
    o = {"name": name, "position": pos, "rotation": [0, r2(yaw), 0]}
    if scale is not None:
        o["scale"] = scale
    renderer = {"type": "MeshRenderer", "model": model}
    if color is not None:
        renderer["color"] = color
    o["components"] = [renderer, collider]
    return o


def tree(name, x, y, z, yaw, scale, tint, model="Tree"):
    return prop(name, model, vec(x, y - 0.1, z), yaw,
                static_collider("CapsuleCollider", center=[0, 1.5, 0], radius=0.3, height=3.0),
                scale=[r2(scale), r2(scale), r2(scale)], color=tint)


def rock(name, x, y, z, yaw, scale, tint):
    return prop(name, "Rock", vec(x, y - 0.15, z), yaw,
                static_collider("BoxCollider", center=[0, 0.45, 0], size=[2.0, 1.0, 1.6]),
                scale=[r2(scale), r2(scale * 0.9), r2(scale)], color=tint)


def tent(name, x, y, z, yaw):
    return prop(name, "Tent", vec(x, y - 0.05, z), yaw,
                static_collider("BoxCollider", center=[0, 0.55, 0], size=[2.2, 1.1, 2.5]))


def jeep(name, x, y, z, yaw):
    return prop(name, "Jeep", vec(x, y, z), yaw,
                static_collider("BoxCollider", center=[0, 0.8, 0], size=[1.8, 1.5, 4.0]))


def crate(name, x, y, z, yaw, scale=0.8):
    return prop(name, "Crate", vec(x, y, z), yaw, static_collider("BoxCollider", center=[0, 0.5, 0], size=[1, 1, 1]),
                scale=[scale, scale, scale])


def walls():
    """Invisible walls at the terrain's edge: nobody walks off the world."""
    out = []
    for name, pos, size in (("North", [0, 10, HALF + 1], [240, 30, 2]), ("South", [0, 10, -HALF - 1], [240, 30, 2]),
                            ("East", [HALF + 1, 10, 0], [2, 30, 240]), ("West", [-HALF - 1, 10, 0], [2, 30, 240])):
        out.append({"name": name, "position": pos, "components": [static_collider("BoxCollider", size=size)]})
    return {"name": "Bounds", "children": out}


def scenery(style, terrain, clear, rng, camp=None):
    """Trees and rocks scattered over the map away from the clear places, and the hunters' camp."""
    s = STYLES[style]
    trees, rocks = [], []
    # Trees grow in clumps: a few groves and single trees between them.
    groves = [(rng.uniform(-HALF + 10, HALF - 10), rng.uniform(-HALF + 10, HALF - 10)) for _ in range(s["trees"] // 8)]
    tries = 0
    while len(trees) < s["trees"] and tries < 20000:
        tries += 1
        if groves and rng.random() < 0.7:
            gx, gz = groves[rng.randrange(len(groves))]
            x, z = gx + rng.gauss(0, 7), gz + rng.gauss(0, 7)
        else:
            x, z = rng.uniform(-HALF + 4, HALF - 4), rng.uniform(-HALF + 4, HALF - 4)
        if abs(x) > HALF - 3 or abs(z) > HALF - 3:
            continue
        if not clear.free(x, z, 2.0) or terrain.roughness(x, z, 1.5) > 1.2:
            continue
        lo, hi = s["treeScale"]
        # The biome's kinds of tree in turn (no draw of the generator: the layout stays as it was).
        models = s.get("treeModels", ["Tree"])
        trees.append(tree(f"Tree{len(trees)}", x, terrain.height(x, z), z, rng.uniform(0, 360),
                          rng.uniform(lo, hi), s["treeTint"][len(trees) % len(s["treeTint"])],
                          models[len(trees) % len(models)]))
        clear.circle(x, z, 2.5)
    tries = 0
    while len(rocks) < s["rocks"] and tries < 20000:
        tries += 1
        x, z = rng.uniform(-HALF + 4, HALF - 4), rng.uniform(-HALF + 4, HALF - 4)
        if not clear.free(x, z, 1.6):
            continue
        rocks.append(rock(f"Rock{len(rocks)}", x, terrain.height(x, z), z, rng.uniform(0, 360),
                          rng.uniform(0.7, 1.6), s["rockTint"]))
        clear.circle(x, z, 2.0)
    # Loose stones: ground detail only, too small for cover, so no colliders.
    stones = []
    tries = 0
    while len(stones) < s["stones"] and tries < 20000:
        tries += 1
        x, z = rng.uniform(-HALF + 4, HALF - 4), rng.uniform(-HALF + 4, HALF - 4)
        if not clear.free(x, z, 0.3):
            continue
        sc = rng.uniform(0.2, 0.45)
        stones.append({"name": f"Stone{len(stones)}", "position": vec(x, terrain.height(x, z) - 0.05, z),
                       "rotation": [0, r2(rng.uniform(0, 360)), 0], "scale": [r2(sc), r2(sc * 0.8), r2(sc)],
                       "components": [{"type": "MeshRenderer", "model": "Rock", "color": s["rockTint"]}]})
    children = [{"name": "Trees", "children": trees}, {"name": "Rocks", "children": rocks},
                {"name": "Stones", "children": stones}]
    if camp:
        children.append({"name": "Camp", "children": camp})
    return {"name": "Scenery", "children": children}


def common_head(style, terrain_name):
    s = STYLES[style]
    env = dict(s["environment"])
    # A finer height grid than the default, so that animals stand on the sand and not a hand above.
    env["navigation"] = {"settings": {"cellHeight": 0.1, "detailSampleDistance": 4, "detailSampleMaxError": 0.5}}
    return env, [
        {"prefab": "SoundCall", "id": "soundcall"},
        {"id": "ads", "name": "AdService", "components": [{"type": "AdsInit"}]},
        {"name": "Sun", "rotation": s["sun"]["rotation"],
         "components": [{"type": "Light", "lightType": "Directional", "color": s["sun"]["color"],
                         "intensity": s["sun"]["intensity"]}]},
        {"id": "terrain", "name": "Terrain", "layer": 10,
         "components": [{"type": "MeshRenderer", "model": terrain_name},
                        {"type": "TerrainCollider", "terrain": terrain_name}]},
        walls(),
    ]


# What the hunter sees while hunting: the timer, the score, the kill count and the weapon's counts.
HUNT_HUD = ["hud/timer", "hud/hudShade", "hud/scoreLine", "hud/bestLine", "hud/killsLabel", "hud/kills",
            "score", "player/hud"]


def hud(levels, stats, spawns, extra_overrides=None):
    over = {"GamePlay": {"Levels": ["#" + l for l in levels], "_levelStats": stats,
                         "PlayerPos": ["#" + s for s in spawns], "Player": "#player"}}
    if extra_overrides:
        for path, fields in extra_overrides.items():
            over.setdefault(path, {}).update(fields)
    return {"prefab": "MissionHUD", "id": "hud", "overrides": over}


def score_overlay():
    """The score overlay writes into the HUD's texts, which lay it out at every screen size."""
    return {"prefab": "ScoreOverlay", "id": "score", "overrides": {"ScoreManager": {
        "ScoreLabel": "#hud/scoreLine:Text", "BestLabel": "#hud/bestLine:Text", "PopupLabel": "#hud/scorePopup:Text",
        "HitText": "#hud/hitText"}}}


def weather():
    """Rain over the view on about half of the loads (RandomRain)."""
    return {"id": "weather", "name": "Weather", "components": [{"type": "RainEffect", "enabled": False},
                                                                {"type": "RandomRain"}]}


def player(pos):
    return {"prefab": "Player", "id": "player", "active": False, "position": pos}


# ---- animals -----------------------------------------------------------------------------------

# The charging animals keep their prefabs' names: a charge takes the animal itself as the one that
# must reach the player only under those names (STAG, STANDARD_WOLF, BEAR, ...). Deer may be renamed.


def animal(prefab, aid, pos, yaw, waypoints, state="WALK", name=None, charge=None, hp=None, scale=None,
           tint=None, children=None, calm=False, on_dead=None):
    ai = {"Waypoint": "#" + waypoints, "_states": state}
    if calm:
        ai["canScare"] = False
    dm = {}
    if charge is not None:
        dm["Deer"] = charge
    if hp is not None:
        dm["hp"] = hp
    if on_dead is not None:
        dm["OnDead"] = on_dead
    over = {"DeerAi": ai}
    if dm:
        over["DamageManager"] = dm
    if tint is not None:
        over["MeshRenderer"] = {"color": tint}
    o = {"prefab": prefab, "id": aid, "position": pos, "rotation": [0, r2(yaw), 0], "overrides": over}
    if name is not None:
        o["name"] = name
    if scale is not None:
        o["scale"] = [scale, scale, scale]
    if children:
        o["children"] = children
    return o


def waypoint_group(wid, name, terrain, cx, cz, radius, count, rng):
    pts = []
    for k in range(count):
        a = 2 * math.pi * k / count + rng.uniform(-0.3, 0.3)
        rr = radius * rng.uniform(0.55, 1.0)
        x = min(max(cx + math.cos(a) * rr, -HALF + 8), HALF - 8)
        z = min(max(cz + math.sin(a) * rr, -HALF + 8), HALF - 8)
        pts.append({"name": f"W{k}", "position": vec(x, terrain.height(x, z), z)})
    return {"id": wid, "name": name, "children": pts}


def find_ground(terrain, rng, clear, spawn, yaw_hint, dist, spread, need, tries=400):
    """A hunting ground `dist` ahead of `spawn`: its centre and `need` animal spots that the shooter
    sees over the terrain, all inside the walls."""
    sx, sz = spawn
    eye = (sx, terrain.height(sx, sz) + 1.6, sz)
    for t in range(tries):
        yaw = (yaw_hint + (t // 2) * 12 * (1 if t % 2 == 0 else -1)) % 360
        fx, fz = forward(yaw)
        cx, cz = sx + fx * dist, sz + fz * dist
        if abs(cx) > HALF - spread - 8 or abs(cz) > HALF - spread - 8:
            continue
        spots = []
        for _ in range(need * 30):
            if len(spots) == need:
                break
            a, rr = rng.uniform(0, 2 * math.pi), spread * math.sqrt(rng.uniform(0.05, 1.0))
            x, z = cx + math.cos(a) * rr, cz + math.sin(a) * rr
            if any(math.hypot(x - px, z - pz) < 3.5 for px, pz in spots):
                continue
            if math.hypot(x - sx, z - sz) < 18 or not clear.free(x, z, 0):
                continue
            if not terrain.sees(eye, (x, terrain.height(x, z) + 0.8, z)):
                continue
            spots.append((x, z))
        if len(spots) == need:
            return yaw, (cx, cz), spots
    raise SystemExit(f"no hunting ground with {need} visible spots ahead of {spawn}")


# ---- GamePlay SandStorm: twenty story levels -----------------------------------------------------

# The level table the level screen shares (assets/missions/levels.json). Each story level: story,
# seconds, pay, kill target, animals [(prefab, count, options)], distance of the hunting ground,
# its spread, and extras. Options: state, charge, hp, scale, tint, name.
with open(os.path.join(ROOT, "assets", "missions", "levels.json")) as _f:
    LEVEL_TABLE = json.load(_f)
STORY_LEVELS = [(l["story"], l["seconds"], l["pay"], l["kills"], [tuple(a) for a in l["animals"]], l["distance"],
                 l["spread"], l["extra"]) for l in LEVEL_TABLE["story"]["levels"]]


def camp_props(camp, terrain):
    """The camp's props from the scene table, standing on the ground."""
    makers = {"tent": tent, "jeep": jeep, "crate": crate}
    out = []
    for p in camp["props"]:
        x, z = p["at"]
        extra = [p["scale"]] if "scale" in p else []
        out.append(makers[p["kind"]](p["name"], x, terrain.height(x, z), z, p["yaw"], *extra))
    return out


def off_camp(camp, x, z):
    """True when (x, z) is outside the circle the scene's level spawns keep off."""
    if not camp:
        return True
    cx, cz, r = camp["spawnsKeepOff"]
    return math.hypot(x - cx, z - cz) >= r


def story_spawn(i, terrain, rng, camp):
    """Level 0 starts on the camp's flat ground; the others around the map, on level ground."""
    if i == 0:
        return 0.0, 0.0, 0.0
    for t in range(500):
        a = math.radians((i * 137.5 + t * 23) % 360)
        rr = 12 + ((i * 7 + t) % 6) * 11
        x, z = math.cos(a) * rr, math.sin(a) * rr
        if terrain.roughness(x, z, 2.0) < 0.6 and off_camp(camp, x, z):
            return x, z, (i * 97 + 40) % 360
    raise SystemExit(f"no spawn for level {i}")


def gen_sandstorm(scene):
    look = SCENES[scene]
    style, camp = look["style"], look["camp"]
    terrain = Terrain(STYLES[style]["terrain"])
    rng = random.Random(look["seed"])
    clear = Clear()
    clear.circle(*camp["clear"])  # the camp behind the first spawn
    env, objects = common_head(style, terrain.name)
    spawns, levels, stats, level_props = [], [], [], []
    for i, (story, secs, pay, kill, animals, dist, spread, extra) in enumerate(STORY_LEVELS):
        sx, sz, yaw_hint = story_spawn(i, terrain, rng, camp)
        need = sum(n for _, n, _ in animals)
        if extra.get("pair"):
            # Two grazing deer straight ahead that do not spook: the first lesson in aiming.
            yaw = 0.0
            spots = [(sx - 8.0, sz + 33.0), (sx + 9.0, sz + 38.0)]
            centre = (sx, sz + dist)
        else:
            yaw, centre, spots = find_ground(terrain, rng, clear, (sx, sz), yaw_hint, dist, spread, need)
        sy = terrain.height(sx, sz)
        spawns.append({"id": f"spawn{i}", "name": f"Spawn{i}", "position": vec(sx, sy + 0.05, sz),
                       "rotation": [0, yaw_to(centre[0] - sx, centre[1] - sz), 0]})
        clear.circle(sx, sz, 6)
        clear.circle(centre[0], centre[1], max(spread, 6) + 2)
        clear.segment((sx, sz), centre, 3.0)
        for x, z in spots:
            clear.segment((sx, sz), (x, z), 1.2)

        wp = f"l{i}_wp"
        children = [waypoint_group(wp, "Waypoints", terrain, centre[0], centre[1], max(spread, 8) + 6, 6, rng)]
        placed, k = [], 0
        for prefab, count, opts in animals:
            for _ in range(count):
                x, z = spots[k]
                k += 1
                face = rng.uniform(0, 360) if not extra.get("pair") else (90.0 if x < sx else 270.0)
                name = f"Deer{k - 1}" if prefab == "Deer" else None
                placed.append(animal(prefab, f"l{i}_a{k - 1}", vec(x, terrain.height(x, z), z), face, wp,
                                     state=opts.get("state", "WALK"), name=name, charge=opts.get("charge"),
                                     hp=opts.get("hp"), scale=opts.get("scale"), tint=opts.get("tint"),
                                     calm=opts.get("calm", False)))
        children.append({"name": "Animals", "children": placed})
        fx, fz = forward(yaw_to(centre[0] - sx, centre[1] - sz))
        rx, rz = fz, -fx  # to the right of the shooter
        props = []
        if extra.get("hostage"):
            hx, hz = sx - rx * 2.5 - fx * 2.0, sz - rz * 2.5 - fz * 2.0
            children.append({"name": "Hostages", "children": [
                {"prefab": "Hostage", "id": f"l{i}_hostage", "position": vec(hx, terrain.height(hx, hz), hz),
                 "rotation": [0, yaw_to(fx, fz), 0]}]})
        if extra.get("barrier"):
            bx, bz = sx + rx * 4.5 + fx * 3.0, sz + rz * 4.5 + fz * 3.0
            props.append({"prefab": "Barrier", "id": f"l{i}_barrier", "position": vec(bx, terrain.height(bx, bz), bz),
                          "rotation": [0, yaw_to(fx, fz), 0]})
        if extra.get("crates"):
            for c in range(3):
                px, pz = sx - rx * (4 + c * 1.1) + fx * 4, sz - rz * (4 + c * 1.1) + fz * 4
                props.append(crate(f"Crate{c}", px, terrain.height(px, pz), pz, rng.uniform(0, 90)))
        if extra.get("wreck"):
            wx, wz = sx + rx * 6 + fx * 8, sz + rz * 6 + fz * 8
            props.append(jeep("RangersJeep", wx, terrain.height(wx, wz), wz, yaw_to(rx, rz) + 25))
        if props:
            # The level's solid props stand in the world whatever level is played, so that every
            # level walks on the same (baked) navigation mesh.
            level_props.append({"name": f"Level{i}", "children": props})
        levels.append({"id": f"level{i}", "name": f"Level{i}", "active": False, "children": children})
        stats.append({"LevelStory": story, "totaltime": secs, "LevelScore": pay, "AnimalToKill": kill})

    objects.append(scenery(style, terrain, clear, rng, camp_props(camp, terrain)))
    objects.append({"name": "LevelProps", "children": level_props})
    objects.append(player(spawns[0]["position"]))
    objects.append({"name": "Spawns", "children": spawns})
    objects.append({"name": "Levels", "children": levels})
    objects.append(score_overlay())
    objects.append(hud([f"level{i}" for i in range(LEVELS)], stats, [f"spawn{i}" for i in range(LEVELS)]))
    terrain.close()
    return {"environment": env, "objects": objects}


# ---- the waves scenes ----------------------------------------------------------------------------

WAVE_STORIES = LEVEL_TABLE["waves"]["stories"]  # per scene, one story per level
WAVE_TIERS = LEVEL_TABLE["waves"]["tiers"]  # per scene and tier, the templates a level of that tier copies
WAVE_PAY = LEVEL_TABLE["waves"]["pay"]  # level n pays first + step * n


# The words a story may use for each animal; a waves story that speaks of an animal its level's
# tier does not send would promise the player what never comes.
STORY_WORDS = {"Deer": r"deer", "Stag": r"stags?", "Wolf": r"wolf|wolves|packs?", "Bear": r"bears?",
               "Lion": r"lions?|prides?", "Rhinoceros": r"rhinos?|rhinoceros", "Elephant": r"elephants?"}


def check_wave_stories():
    for scene, stories in WAVE_STORIES.items():
        for i, story in enumerate(stories):
            kinds = WAVE_TIERS[scene][min(i // 4, len(WAVE_TIERS[scene]) - 1)]
            for kind, words in STORY_WORDS.items():
                if kind not in kinds and re.search(rf"\b({words})\b", story, re.IGNORECASE):
                    raise SystemExit(f"{scene} waves level {i}: the story speaks of a {kind}, which its tier "
                                     f"({', '.join(kinds)}) does not send")


WAVE_PLAN = LEVEL_TABLE["waves"]["plan"]  # per level, in every waves scene
if len(WAVE_PLAN) != LEVELS:
    raise SystemExit(f"the waves plan has {len(WAVE_PLAN)} levels, not {LEVELS}")


def check_wave_plan():
    """Every row of the plan can be played: the spawner counts whole animals and seconds, so each
    number is a whole one; a row that cannot be played stops the build with its level named."""
    def whole(v, least):
        return isinstance(v, int) and not isinstance(v, bool) and v >= least

    for i, p in enumerate(WAVE_PLAN):
        sizes = p.get("waves")
        if not isinstance(sizes, list) or not sizes or not all(whole(n, 1) for n in sizes):
            raise SystemExit(f"waves level {i}: the plan's waves must be a list of whole numbers of animals, 1 or more")
        for key in ("live", "delay", "stay", "kills"):
            if not whole(p.get(key), 1):
                raise SystemExit(f"waves level {i}: the plan's {key} must be a whole number, 1 or more")
        if p["kills"] > sum(sizes):
            raise SystemExit(f"waves level {i}: {p['kills']} kills of {sum(sizes)} animals cannot be made")


def wave_plan(i):
    """Waves (animals in each), how many at once, delays, how long a copy stays and the kills for
    level i, from the table (checked by check_wave_plan)."""
    p = WAVE_PLAN[i]
    return list(p["waves"]), p["live"], p["delay"], p["stay"], p["kills"]


def simulate(sizes, cap, start, delay, life):
    """When the last wave ends, by the spawner's rules: a copy leaves `life` s after it appears."""
    t, live = start, []
    for n in sizes:
        spawned = 0
        while spawned < n:
            live = [d for d in live if d > t]
            if len(live) < cap:
                live.append(t + life)
                spawned += 1
                t += delay
            else:
                t = min(live) + delay  # the slot frees, the next copy comes `delay` later
        t = max(live) if live else t  # the wave ends when its last copy leaves
        live = []
        t += delay
    return t


def banners():
    # Below the crosshair, on a shade, clear of the HUD's corners and of the kill notice above it.
    def banner(bid, name, text, y, auto=True, color=(1, 0.85, 0.3, 1)):
        comps = [{"type": "RectTransform", "anchorMin": [0.5, 0.5], "anchorMax": [0.5, 0.5], "sizeDelta": [860, 80],
                  "anchoredPosition": [0, y]},
                 {"type": "Image", "color": [0.03, 0.04, 0.03, 0.6], "raycastTarget": False},
                 {"type": "Text", "text": text, "fontSize": 50, "alignment": "MiddleCenter", "fontStyle": "Bold",
                  "color": list(color)}]
        if auto:
            comps.append({"type": "AutoDeactivate"})
        return {"id": bid, "name": name, "active": False, "components": comps}

    return {"id": "banners", "name": "Banners", "components": [{"type": "Canvas", "sortOrder": 4}],
            "children": [banner("bannerStart", "WaveStarted", "Here they come!", -130),
                         banner("bannerWave", "WaveCleared", "Wave over: the next one is coming", -130),
                         banner("bannerDone", "AllWavesDone", "The last wave has passed", -230, auto=False,
                                color=(1, 0.55, 0.35, 1))]}


def wave_level(scene, i, terrain, rng, clear, spawn, yaw_hint, hunt_active, enemies):
    sizes, cap, delay, life, kill = wave_plan(i)
    tier = min(i // 4, len(WAVE_TIERS[scene]) - 1)
    kinds = WAVE_TIERS[scene][tier]
    sx, sz = spawn
    yaw, centre, spots = find_ground(terrain, rng, clear, (sx, sz), yaw_hint, 36, 12, 5)
    clear.circle(sx, sz, 6)
    clear.segment((sx, sz), centre, 3.0)
    for x, z in spots:
        clear.circle(x, z, 3.0)
        clear.segment((sx, sz), (x, z), 1.5)
    wp = f"l{i}_wp"
    sp_children = [{"id": f"l{i}_sp{k}", "name": f"Spawn{k}", "position": vec(x, terrain.height(x, z), z)}
                   for k, (x, z) in enumerate(spots)]
    spawner_id = f"l{i}_spawner"
    templates = []
    for k, kind in enumerate(kinds):
        tid = f"l{i}_t{k}"
        # A copy is reported gone to the spawner (which ends waves and starts the next) when it is
        # shot dead, or else after `life` seconds, when it also leaves the field. A second report
        # of the same copy changes nothing.
        gone = call(spawner_id, "Spawner", "UnRegisterSpawnTarget", {"ref": "#" + tid})
        lifetime = {"name": "Lifetime", "components": [{
            "type": "TweenAnimation", "kind": "Move", "relative": True, "endValue": [0, 0, 0], "duration": life,
            "onComplete": [gone, set_active(tid, False)]}]}
        templates.append(animal(kind, tid, [0, 0, 0], 0, wp, state="WALK", children=[lifetime], on_dead=[gone]))
    spawner = {"id": spawner_id, "name": "Spawner", "components": [{
        "type": "Spawner", "instantiateTerrorists": True, "Targets": ["#" + t["id"] for t in templates],
        "SpawnPoints": ["#" + s["id"] for s in sp_children], "spawnstartdelay": 3, "spawndelay": delay,
        "totalspawn": sizes[0], "maxActiveNpcs": cap, "TotalWaves": len(sizes),
        "_Waves": [{"SpawnAmount": n, "MaxActive": cap} for n in sizes[1:]],
        "WaveStarts": [play_sound("ui_start"), set_active("bannerStart", True)],
        "WaveComplete": [play_sound("next_level"), set_active("bannerWave", True)],
        # Every wave gone without the kill target: the hunt has failed.
        "AllWaveComplete": [play_sound("lose"), set_active("bannerDone", True),
                            call("hud", "GamePlay", "DelayLevelFailed", 3)]}]}
    hunt = {"id": f"l{i}_hunt", "name": "Hunt", "active": hunt_active, "children": [spawner]}
    children = [waypoint_group(wp, "Waypoints", terrain, centre[0], centre[1], 15, 6, rng),
                {"name": "SpawnPoints", "children": sp_children},
                {"name": "Templates", "active": False, "children": templates}, hunt]
    if enemies:
        # Poachers walk the woods beside the hunting ground while the hunter is near.
        fx, fz = forward(yaw)
        ex, ez = centre[0] + fz * 30, centre[1] - fx * 30
        ex, ez = min(max(ex, -HALF + 20), HALF - 20), min(max(ez, -HALF + 20), HALF - 20)
        children.append({"prefab": "EnemySpawner", "id": f"l{i}_poachers", "name": "Poachers",
                         "position": vec(ex, terrain.height(ex, ez) + 20, ez), "scale": [70, 1, 24],
                         "overrides": {"EnemySpawner": {"TimeSpawn": 10, "MaxObject": 2 + i // 6}}})
    level = {"id": f"level{i}", "name": f"Level{i}", "active": False, "children": children}
    return level, yaw, centre, sizes, cap, delay, life, kill


# The rocket ambush's road (jeep from its start 60 m along +Z; struck about half-way) and the
# rocket's flight, as the prefab lays them out from its root.
# Chosen where the road is level over the drive to the strike and the rocket clears the ground.
AMBUSH_JEEP = ((-4.0, -16.0), (-4.0, 44.0))
AMBUSH_ROCKET = ((26.0, 14.0), (-4.0, 14.0))


def wave_spawn(i, terrain, camp):
    for t in range(500):
        a = math.radians((i * 151.0 + t * 29) % 360)
        rr = (i % 4) * 9.0 + (t % 5) * 6.0
        x, z = math.cos(a) * rr, math.sin(a) * rr
        if not off_camp(camp, x, z):
            continue
        if terrain.roughness(x, z, 2.0) < 0.7:
            return x, z, (i * 83 + 20) % 360
    raise SystemExit(f"no spawn for level {i}")


def gen_waves(scene):
    look = SCENES[scene]
    style, opening, camp = look["style"], look["opening"], look["camp"]
    terrain = Terrain(STYLES[style]["terrain"])
    rng = random.Random(look["seed"])
    clear = Clear()
    env, objects = common_head(style, terrain.name)
    if camp:
        clear.circle(*camp["clear"])
    # The opening cinematic plays at the flat centre of the map; keep it clear.
    if opening == "rocket":
        clear.segment(AMBUSH_JEEP[0], AMBUSH_JEEP[1], 5.0)
        clear.segment(AMBUSH_ROCKET[0], AMBUSH_ROCKET[1], 4.0)
    elif opening == "helicopter":
        clear.circle(0, 0, 14)
    spawns, levels, stats = [], [], []
    for i in range(LEVELS):
        if opening == "rocket":
            # Around the ambush, looking over it toward the hunting grounds.
            a = i * 137.5 % 360
            if abs(a - 90) < 30 or abs(a - 270) < 30:
                a += 60  # off the jeep's road
            a = math.radians(a)
            sx, sz = math.cos(a) * 30, math.sin(a) * 30
            yaw_hint = math.degrees(math.atan2(-math.cos(a), -math.sin(a)))
        else:
            sx, sz, yaw_hint = wave_spawn(i, terrain, camp)
        enemies = look["poachers"] and i >= 4 and i % 3 != 0
        level, yaw, centre, sizes, cap, delay, life, kill = wave_level(
            scene, i, terrain, rng, clear, (sx, sz), yaw_hint, opening is None, enemies)
        spawns.append({"id": f"spawn{i}", "name": f"Spawn{i}", "position": vec(sx, terrain.height(sx, sz) + 0.05, sz),
                       "rotation": [0, yaw_to(centre[0] - sx, centre[1] - sz), 0]})
        end = simulate(sizes, cap, 3, delay, life)
        secs = int(math.ceil((end + 6) / 5.0) * 5)  # an opening takes none of it: the countdown waits
        pay = WAVE_PAY["first"] + WAVE_PAY["step"] * i
        story = WAVE_STORIES[scene][i] + f" {len(sizes)} waves: {kill} kills complete the hunt."
        stats.append({"LevelStory": story, "totaltime": secs, "LevelScore": pay, "AnimalToKill": kill})
        levels.append(level)

    objects.append(scenery(style, terrain, clear, rng, camp_props(camp, terrain) if camp else None))
    if STYLES[style].get("rain"):
        objects.append(weather())
    objects.append(player(spawns[0]["position"]))
    objects.append({"name": "Spawns", "children": spawns})
    objects.append({"name": "Levels", "children": levels})
    objects.append(banners())
    # Every wave gone without the kills: the failed dialog says so.
    extra = {"LevelFailedDG/Hint/Text": {"text": "Every wave has passed without enough kills."}}
    if opening:
        cin = "cinematic"
        # The opening plays without the hunting HUD, and the countdown starts with the hunt.
        start_calls = [call("hud", "GamePlay", "StartGame"), set_active(cin, True)] + \
            [set_active(h, False) for h in HUNT_HUD]
        extra["ObjectiveDG/Start/Button"] = {"onClick": start_calls}
        extra["GamePlay"] = {"holdCountdown": True}
        hunts = [set_active(f"l{i}_hunt", True) for i in range(LEVELS)]  # only the played level's runs
        hunts += [set_active(h, True) for h in HUNT_HUD] + [call("hud", "GamePlay", "StartCountdown")]
        if opening == "helicopter":
            objects.append({
                "prefab": "HelicopterCutscene", "id": cin, "active": False, "position": [0, 0, 0],
                "rotation": [0, 0, 0],
                "overrides": {
                    "HelicopterCutscene": {
                        "OnCall_3": [set_active(cin + "/cabin", False), set_active(cin + "/heli", False)] + hunts},
                    # The cabin camera sits behind the cockpit's glass dome: look past it.
                    "Helicopter/CabinCamera/Camera": {"nearClipPlane": 2.6}}})
        else:
            (rx, rz), ryaw = AMBUSH_JEEP[0], 0.0
            objects.append({
                "prefab": "RocketAmbush", "id": cin, "active": False, "position": vec(rx, terrain.height(rx, rz), rz),
                "rotation": [0, ryaw, 0],
                "overrides": {"Rocket/SlowMoRocket": {
                    # Five seconds after the strike: back to the hunter's eyes, the fire burnt out.
                    "PlayGame": [set_active(cin + "/destroyCam", False), set_active(cin + "/chaseCam", False),
                                 set_active(cin + "/blast", False)] + hunts}}})
    objects.append(score_overlay())
    objects.append(hud([f"level{i}" for i in range(LEVELS)], stats, [f"spawn{i}" for i in range(LEVELS)], extra))
    terrain.close()
    return {"environment": env, "objects": objects}


# ---- output --------------------------------------------------------------------------------------


def write(name, scene):
    path = os.path.join(ROOT, "assets", "scenes", name + ".json")
    text = json.dumps(scene, indent=1, ensure_ascii=False) + "\n"
    with open(path, "w") as f:
        f.write(text)
    print(f"wrote {path} ({len(text)} bytes)")


def update_build_list():
    path = os.path.join(ROOT, "assets", "scenes", "build.json")
    with open(path) as f:
        build = json.load(f)
    names = [n for n in build["scenes"] if n not in MISSIONS]
    front = [n for n in ("MainMenu", "LevelSelection") if n in names]
    rest = [n for n in names if n not in front]
    build["scenes"] = front + list(MISSIONS) + rest
    with open(path, "w") as f:
        f.write(json.dumps(build) + "\n")


MISSIONS = list(SCENES)  # in build order


def measure(hunt):
    """Headless frame time in play: a run of 600 frames after the start control and one of 4200,
    the difference divided by 3600, so that start-up, the scene load and the first spawn (which
    loads or builds the navigation mesh) drop out."""
    def run(scene, level, frames, tmp):
        script = os.path.join(tmp, "measure.jsonl")
        with open(script, "w") as f:
            for step in ({"config": "promo.feedUrl", "value": ""}, {"config": "geo.lookupUrl", "value": ""},
                         {"setting": "SelectedLevel", "int": level}, {"load": scene}, {"frames": 2},
                         {"click": "Canvas/ObjectiveDG/Start"}, {"frames": frames}):
                f.write(json.dumps(step) + "\n")
        before = resource.getrusage(resource.RUSAGE_CHILDREN)
        wall = time.perf_counter()
        subprocess.run([hunt, "--headless", "--script", script, "--seed", "1", "--data-dir", os.path.join(tmp, "d")],
                       check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        wall = time.perf_counter() - wall
        after = resource.getrusage(resource.RUSAGE_CHILDREN)
        return wall, (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)

    with tempfile.TemporaryDirectory() as tmp:
        for scene in MISSIONS:
            for level in (0, 10, 19):
                short = min(run(scene, level, 600, tmp) for _ in range(3))
                long = min(run(scene, level, 4200, tmp) for _ in range(3))
                print(f"{scene:20s} level {level:2d}: {(long[0] - short[0]) * 1000 / 3600:.3f} ms/frame wall, "
                      f"{(long[1] - short[1]) * 1000 / 3600:.3f} ms/frame cpu (60 s of play)")


def main():
    if "--measure" in sys.argv:
        i = sys.argv.index("--measure")
        measure(sys.argv[i + 1] if len(sys.argv) > i + 1 else os.path.join("build", "src", "app", "hunt"))
        return
    check_wave_plan()
    check_wave_stories()
    for scene in MISSIONS:
        write(scene, gen_sandstorm(scene) if scene == LEVEL_TABLE["story"]["scene"] else gen_waves(scene))
    update_build_list()


if __name__ == "__main__":
    main()
