#!/usr/bin/env python3
"""Generates the front-end scenes of Hunter (MainMenu, LevelSelection, and the FrontEnd prefab of the
objects they share), the front-end test fixture and the front end's texture recipes from one
description, so that the three scenes keep the same structure. The tables are assets: the shop's
guns and skins in assets/shop/guns.json (the fixture's in tests/data/shop/guns.json), the 3D
backdrop in assets/frontend/stage.json, and the level screen's briefings in the missions' level
table (assets/missions/levels.json), which tools/gen_missions.py builds the missions from.
Run from the repository root: python3 tools/gen_frontend.py [ROOT]"""
import json
import math
import os
import sys

ROOT = sys.argv[1] if len(sys.argv) > 1 and not sys.argv[1].startswith("-") else "."

# ---- look ---------------------------------------------------------------------------------------
ACCENT = [0.93, 0.62, 0.18, 1]
ACCENT_SOFT = [0.93, 0.62, 0.18, 0.9]
GREEN = [0.33, 0.66, 0.28, 1]
RED = [0.78, 0.25, 0.2, 1]
OLIVE = [0.30, 0.36, 0.24, 1]
STEEL = [0.34, 0.37, 0.38, 1]
TEXT = [0.97, 0.94, 0.87, 1]
DIM = [0.80, 0.75, 0.64, 1]
DARK = [0.10, 0.08, 0.05, 1]
SHADE = [0.0, 0.0, 0.0, 0.72]
BAR = [0.04, 0.05, 0.04, 0.86]


class Ids:
    def __init__(self):
        self.used = set()

    def __call__(self, base):
        i, name = 1, base
        while name in self.used:
            i += 1
            name = f"{base}{i}"
        self.used.add(name)
        return name


def rt(anchor=(0.5, 0.5), size=(100, 100), pos=(0, 0), pivot=(0.5, 0.5), anchor_max=None):
    a_max = anchor_max if anchor_max is not None else anchor
    return {"type": "RectTransform", "anchorMin": list(anchor), "anchorMax": list(a_max), "pivot": list(pivot),
            "sizeDelta": list(size), "anchoredPosition": list(pos)}


def stretch(inset=(0, 0, 0, 0)):
    # inset: left, bottom, right, top
    l, b, r, t = inset
    return {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "pivot": [0.5, 0.5],
            "sizeDelta": [-(l + r), -(b + t)], "anchoredPosition": [(l - r) / 2, (b - t) / 2]}


def image(color=(1, 1, 1, 1), sprite=None, raycast=True, **kw):
    c = {"type": "Image", "color": list(color)}
    if sprite:
        c["sprite"] = sprite
    if not raycast:
        c["raycastTarget"] = False
    c.update(kw)
    return c


def text(s, size=32, color=TEXT, align="MiddleCenter", bold=False, wrap=True):
    c = {"type": "Text", "text": s, "fontSize": size, "color": list(color), "alignment": align}
    if bold:
        c["fontStyle"] = "Bold"
    if not wrap:
        c["wordWrap"] = False
    return c


def call(target, type_, method, arg=None, dynamic=False):
    e = {"target": "#" + target, "type": type_, "method": method}
    if arg is not None:
        e["arg"] = arg
    if dynamic:
        e["dynamic"] = True
    return e


def set_active(target, on):
    return call(target, "GameObject", "SetActive", on)


def obj(name, comps=(), children=(), id_=None, active=True, **kw):
    o = {"name": name}
    if id_:
        o["id"] = id_
    if not active:
        o["active"] = False
    o.update(kw)
    if comps:
        o["components"] = list(comps)
    if children:
        o["children"] = list(children)
    return o


def find_id(o, id_):
    """The object of that id in o's tree."""
    if o.get("id") == id_:
        return o
    for c in o.get("children", []):
        found = find_id(c, id_)
        if found:
            return found
    return None


def label(name, s, size=32, color=TEXT, align="MiddleCenter", bold=False, rect=None, id_=None, wrap=True):
    return obj(name, [rect or stretch(), text(s, size, color, align, bold, wrap)], id_=id_)


def button(ids, name, caption, rect, on_click, color=ACCENT, text_color=DARK, size=44, sprite="fe_btn",
           id_=None, extra=(), children=(), active=True, cancel=False):
    """cancel: the button a "back" (a gamepad's B) presses while it can be reached."""
    kids = []
    if caption is not None:
        kids.append(label("Text", caption, size, text_color, bold=True))
    kids.extend(children)
    control = {"type": "Button", "onClick": on_click}
    if cancel:
        control["cancel"] = True
    return obj(name, [rect, image(color, sprite), control, *extra], kids,
               id_=id_ or ids(name[0].lower() + name[1:]), active=active)


SETTINGS_ROWS = 14  # the preferences the SettingsScreen lists (its table names and ranges them)


def settings_screen(menu, fixture):
    """The settings screen's window: two columns of rows, each a name, a slider and its value. The
    SettingsScreen fills the names and the sliders' ranges from its own table; the first row is the
    look sensitivity, which the main menu also keeps (menu: its object's id; None where no main menu
    is, as over a paused mission)."""
    rows, sliders, values, labels = [], [], [], []
    for i in range(SETTINGS_ROWS):
        cx = -440 if i < 7 else 440
        y = 230 - (i % 7) * 88
        sid = "sensitivity" if i == 0 else f"setting{i}"
        listeners = ([call(menu, "MainMenus", "SetSensitivity")] if i == 0 and menu else []) + \
            [call("settingsScreen", "SettingsScreen", "Changed")]
        at = 0.222 if fixture and i == 0 else 0.0
        slider = obj("Sensitivity" if i == 0 else f"Slider{i}",
                     [rt(size=(250, 30), pos=(cx + 60, y)), image([0.2, 0.22, 0.2, 1], "fe_pill"),
                      {"type": "Slider", "minValue": 0.5 if i == 0 else 0, "maxValue": 5 if i == 0 else 1,
                       "value": (1.5 if fixture else 2) if i == 0 else 0,
                       "fillRect": f"#{sid}Fill:RectTransform", "handleRect": f"#{sid}Handle:RectTransform",
                       "onValueChanged": listeners}], [
            obj("Fill", [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [at, 1], "sizeDelta": [0, 0]},
                         image(ACCENT, "fe_pill", raycast=False)], id_=f"{sid}Fill"),
            obj("Handle", [{"type": "RectTransform", "anchorMin": [at, 0.5], "anchorMax": [at, 0.5],
                            "sizeDelta": [52, 52]}, image(TEXT, "fe_round")], id_=f"{sid}Handle"),
        ], id_=sid)
        rows.append(label(f"Label{i}", "", 32, TEXT, "MiddleLeft", True, rt(size=(350, 56), pos=(cx - 255, y)),
                          id_=f"settingLabel{i}", wrap=False))
        rows.append(slider)
        rows.append(label(f"Value{i}", "", 32, ACCENT, "MiddleRight", True, rt(size=(140, 56), pos=(cx + 330, y)),
                          id_=f"settingValue{i}", wrap=False))
        sliders.append(f"#{sid}:Slider")
        values.append(f"#settingValue{i}:Text")
        labels.append(f"#settingLabel{i}:Text")
    return obj("Window", [rt(size=(1800, 740)), image((1, 1, 1, 1), "fe_panel"),
                          {"type": "SettingsScreen", "sliders": sliders, "values": values, "labels": labels}],
               [label("Title", "SETTINGS", 56, ACCENT, bold=True, rect=rt((0.5, 1), (800, 80), (0, -60)))] + rows,
               id_="settingsScreen")


def settings_prefab():
    """The settings screen as a prefab of its own, for the paused mission (MissionHUD places it over
    the pause dialog): a shade over the screen, the window and a close control that hides it again.
    The front end keeps its own copy from settings_screen(), which its menu's look slider is wired to."""
    panel = "settingsPanel"
    close = obj("CloseBtn", [rt(size=(84, 84), pos=(870, 340)), image(RED, "fe_round"),
                             {"type": "Button", "cancel": True, "onClick": [set_active(panel, False)]}],
                [obj("Icon", [rt(size=(44, 44)), image(TEXT, "fe_icon_close", raycast=False)])], id_="settingsClose")
    return {"about": "The settings screen over the paused mission (MissionHUD places it, hidden, over the pause "
                     "dialog, whose Settings control shows it): made by tools/gen_frontend.py.",
            "object": obj("SettingsPanel", [stretch(), image(SHADE)], [settings_screen(None, False), close],
                          id_=panel)}


def coin_chip(name, label_name, text_id, rect, id_, active=True):
    """A chip with a coin and an amount: the cash display and the price groups."""
    return obj(name, [rect, image((1, 1, 1, 1), "fe_chip", raycast=False)], [
        obj("Coin", [rt((0, 0.5), (56, 56), (44, 0)), image((1, 1, 1, 1), "icon_coin", raycast=False)]),
        label(label_name, "0", 40, TEXT, "MiddleRight", True, stretch((84, 0, 28, 0)), id_=text_id, wrap=False),
    ], id_=id_, active=active)


def cash_chip(ids, text_id, rect):
    return coin_chip("CashChip", "Cash", text_id, rect, ids("cashChip"))


def window(ids, name, size, title, message, buttons, id_=None, active=False, sprite="fe_panel"):
    """A modal dialogue: a shade over the screen and a panel with a title, a message and buttons."""
    w, h = size
    panel = obj("Window", [rt(size=size), image((1, 1, 1, 1), sprite)], [
        label("Title", title, 54, ACCENT, bold=True, rect=rt((0.5, 1), (w - 80, 80), (0, -70))),
        label("Message", message, 32, TEXT, "UpperCenter", rect=rt((0.5, 1), (w - 120, h - 260), (0, -130),
                                                                     pivot=(0.5, 1))),
        *buttons,
    ], id_=ids(name[0].lower() + name[1:] + "Window"))
    return obj(name, [stretch(), image(SHADE)], [panel], id_=id_ or ids(name[0].lower() + name[1:]), active=active)


# ---- content ------------------------------------------------------------------------------------

def read_json(*path):
    with open(os.path.join(ROOT, *path)) as f:
        return json.load(f)


def gun_rows(table):
    """The shop's gun table (assets/shop/guns.json) as rows: name, model, damage, stability,
    magazine, range, price, display scale, skins [(name, price)]."""
    return [(g["name"], g["model"], g["damage"], g["stability"], g["magazine"], g["range"], g["price"],
             g["displayScale"], [(k["name"], k["price"]) for k in g["skins"]]) for g in table["guns"]]


GUNS = gun_rows(read_json("assets", "shop", "guns.json"))
STAGE = read_json("assets", "frontend", "stage.json")  # the 3D backdrop


def level_table():
    """The missions' level table (assets/missions/levels.json), which tools/gen_missions.py builds the
    mission scenes from: each briefing is the story of the mission its Start plays."""
    with open(os.path.join(ROOT, "assets", "missions", "levels.json")) as f:
        return json.load(f)


def mission_stories(scene):
    """The stories of a generated mission scene's levels, as its objective dialog types them (a waves
    level's story ends with its count of waves and kills, which tools/gen_missions.py works out when
    it lays the waves out: run it first)."""
    with open(os.path.join(ROOT, "assets", "scenes", scene + ".json")) as f:
        objects = json.load(f)["objects"]
    hud = next(o for o in objects if o.get("prefab") == "MissionHUD")
    return [stats["LevelStory"] for stats in hud["overrides"]["GamePlay"]["_levelStats"]]


def briefings():
    """The story briefings (the story scene's levels, in order) and the waves briefings (waves level n
    plays level n of the scene the table names for it: its whole story, counts included)."""
    table = level_table()
    story = [level["story"] for level in table["story"]["levels"]]
    waves = table["waves"]
    scenes = {scene: mission_stories(scene) for scene in set(waves["scenes"])}
    return story, [scenes[scene][n] for n, scene in enumerate(waves["scenes"])]


LEVELS_PER_CHAPTER = 10


# ---- the scene ----------------------------------------------------------------------------------

def build(variant):
    """variant: "menu" (MainMenu), "levels" (LevelSelection) or "fixture" (the test fixture)."""
    ids = Ids()
    fixture = variant == "fixture"
    shop = variant == "shop"
    level_count = 12 if fixture else 20
    guns = GUNS[:3] if fixture else GUNS
    if fixture:
        # Test data that is easy to reason about (tests/data/shop/guns.json).
        table = read_json("tests", "data", "shop", "guns.json")
        guns = gun_rows(table)
        other_skins = [(k["name"], k["price"]) for k in table["otherSkins"]]
    skin_guns = GUNS if not fixture else guns + [
        (g[0], g[1], 0, 0, 0, 0, 0, 1.0, other_skins) for g in GUNS[len(guns):]]

    objects = []
    objects.append({"prefab": "SoundCall", "id": "soundcall"})
    objects.append({"prefab": "Services", "id": "services"})
    if variant != "levels":
        objects.append({"prefab": "ConsentPanel", "id": "consent"})

    # -- the world: a camp in the dunes for the menu, a herd for the level screen and the shop --
    mm_cam_pos, ls_cam_pos = [0, 1.45, 0], [0, 1.6, 0]
    if not fixture:
        objects.append(obj("Sun", [{"type": "Light", "lightType": "Directional", "color": [1, 0.95, 0.85, 1],
                                    "intensity": 1.1}], rotation=[50, 110, 0]))
        world = [
            obj("Ground", [{"type": "MeshRenderer", "model": "Terrain_Desert"}]),
        ]
        for i, (x, z, r) in enumerate(STAGE["trees"]):
            # Savanna trees: acacias with a thorn bush now and then.
            model = "ThornBush" if i % 3 == 2 else "Acacia"
            world.append(obj(f"Tree{i}", [{"type": "MeshRenderer", "model": model}], position=[x, 0, z],
                             rotation=[0, r, 0], scale=[1, 0.9 + 0.05 * (i % 4), 1]))
        for i, (x, z, s) in enumerate(STAGE["rocks"]):
            world.append(obj(f"Rock{i}", [{"type": "MeshRenderer", "model": "Rock"}], position=[x, 0, z],
                             rotation=[0, 37 * i, 0], scale=[s, s, s]))
        objects.append(obj("World", children=world))
        menu_stage = [obj(p["name"], [{"type": "MeshRenderer", "model": p["model"]}],
                          **{k: p[k] for k in ("position", "rotation", "scale") if k in p})
                      for p in STAGE["menuStage"]]
        objects.append(obj("MenuStage", children=menu_stage))
        soldier = STAGE["soldier"]
        objects.append(obj("Soldier", [{"type": "MeshRenderer", "model": soldier["model"]}], id_="soldier",
                           position=soldier["position"], rotation=soldier["rotation"]))
        objects.append(obj("LevelStage", children=[
            obj(f"{m}{i}", [{"type": "MeshRenderer", "model": m}], position=[x, 0, z], rotation=[0, r, 0])
            for i, (m, x, z, r) in enumerate(STAGE["herd"])]))

    else:
        objects.append(obj("Soldier", id_="soldier"))

    # The gun display: in front of the level screen's camera, one model per gun.
    models = []
    for i, g in enumerate(skin_guns):
        name, model, scale = g[0], g[1], g[7]
        shown = i < len(guns)
        models.append(obj(f"Gun{i}", [
            {"type": "MeshRenderer", "model": model, "material": f"Gun_{model}"},
            {"type": "TweenAnimation", "kind": "Rotate", "endValue": [0, 118, 0], "duration": 3.2, "loops": -1,
             "loopType": "Yoyo", "ease": "InOutSine"},
        ], id_=f"gunModel{i}", active=False, position=[0.0, -0.02, 0], rotation=[0, 62, 0],
            scale=[scale, scale, scale]) if shown else
            obj(f"SkinModel{i}", [{"type": "MeshRenderer", "model": model, "material": f"Gun_{model}"}],
                id_=f"gunModel{i}", active=False))
    objects.append(obj("GunModelsParent", children=models, id_="gunModels", active=shop,
                       position=[ls_cam_pos[0], ls_cam_pos[1] + 0.14, ls_cam_pos[2] - 1.9], rotation=[0, 180, 0]))

    objects.append(obj("MMCam", [{"type": "Camera", "fieldOfView": 50, "depth": 0, "clearFlags": "Skybox"}],
                       id_="mmcam", tag="MainCamera", position=mm_cam_pos, rotation=[4, 0, 0],
                       active=variant not in ("levels", "shop")))
    objects.append(obj("LSCam", [{"type": "Camera", "fieldOfView": 50, "depth": 0, "clearFlags": "Skybox"}],
                       id_="lscam", position=ls_cam_pos, rotation=[3, 180, 0], active=variant in ("levels", "shop")))

    # -- the canvas --
    canvas_children = [main_menu(ids, variant), level_screen(ids, variant, level_count),
                       gun_shop(ids, variant, guns, skin_guns)]
    # Expanded: the 1920 x 1080 reference always fits whole, so screens taller than 16:9 add room
    # above and below and wider ones (phones) at the sides, where the panels are anchored.
    objects.append(obj("Canvas", [{"type": "Canvas", "sortOrder": 0, "referenceResolution": [1920, 1080],
                                   "screenMatchMode": "Expand"}], canvas_children, id_="canvas"))
    objects.append(loading_overlay(ids))
    env = {"sky": {"top": [0.22, 0.42, 0.72], "horizon": [0.95, 0.78, 0.55], "bottom": [0.55, 0.45, 0.32]},
           "ambient": [0.5, 0.46, 0.42], "fog": {"color": [0.93, 0.8, 0.62], "start": 40, "end": 220},
           "timeOfDay": "day"}
    return {"environment": env, "objects": objects}


def main_menu(ids, variant):
    M = "mainMenu"
    fixture = variant == "fixture"
    cam_to_shop = [set_active("gunModels", True), set_active("mmcam", False), set_active("lscam", True)]
    items = obj("MenuItems", [stretch()], [
        label("TitleShadow", "HUNTER", 132, [0.1, 0.06, 0.02, 0.55], "MiddleLeft", True,
              rt((0, 1), (900, 150), (102, -77), (0, 1)), wrap=False),
        label("SubtitleShadow", "WILD SAFARI", 42, [0.1, 0.06, 0.02, 0.55], "MiddleLeft", True,
              rt((0, 1), (900, 60), (107, -217), (0, 1)), wrap=False),
        label("Title", "HUNTER", 132, ACCENT, "MiddleLeft", True, rt((0, 1), (900, 150), (96, -70), (0, 1)),
              wrap=False),
        label("Subtitle", "WILD SAFARI", 42, TEXT, "MiddleLeft", True, rt((0, 1), (900, 60), (104, -214), (0, 1)),
              wrap=False),
        button(ids, "Play", "PLAY", rt((0, 0.5), (520, 120), (96, 110), (0, 0.5)), [call(M, "MainMenus", "Play")],
               size=52),
        button(ids, "Levels", "MISSIONS", rt((0, 0.5), (520, 110), (96, -30), (0, 0.5)),
               [call(M, "MainMenus", "Fade")], color=OLIVE, text_color=TEXT),
        button(ids, "Start", "GUN SHOP", rt((0, 0.5), (520, 110), (96, -160), (0, 0.5)),
               [call(M, "MainMenus", "StartGame")] + ([] if fixture else cam_to_shop), color=OLIVE,
               text_color=TEXT),
        button(ids, "FreeCoins", "FREE COINS", rt((0, 0), (330, 90), (96, 70), (0, 0)),
               [call("freeCoins", "RewardStarter", "GetCoinsBtn"), call(M, "MainMenus", "FreeCoins")],
               color=GREEN, text_color=TEXT, size=34, id_="freeCoins", extra=[{"type": "RewardStarter"}]),
        button(ids, "RateUs", "RATE US", rt((0, 0), (250, 90), (446, 70), (0, 0)),
               [call(M, "MainMenus", "Rate_Us")], color=STEEL, text_color=TEXT, size=34),
        button(ids, "MoreGames", "MORE GAMES", rt((0, 0), (300, 90), (716, 70), (0, 0)),
               [call(M, "MainMenus", "GameLink", "more-games")], color=STEEL, text_color=TEXT, size=34),
        button(ids, "Exit", "EXIT", rt((1, 0), (200, 90), (-96, 70), (1, 0)),
               [call(M, "MainMenus", "Exit_Dialogue")], color=RED, text_color=TEXT, size=34),
        cash_chip(ids, "mmCash", rt((1, 1), (320, 84), (-300, -60), (1, 1))),
        button(ids, "SoundBtn", None, rt((1, 1), (96, 96), (-176, -54), (1, 1)), [call(M, "MainMenus", "Sound")],
               color=OLIVE, sprite="fe_round", children=[
                   obj("Icon", [rt(size=(60, 60)), image(TEXT, "icon_sound_on", raycast=False)], id_="soundIcon")]),
        button(ids, "SettingsBtn", None, rt((1, 1), (96, 96), (-60, -54), (1, 1)),
               [call(M, "MainMenus", "ActiveDeactive", {"ref": "#settings"})], color=OLIVE, sprite="fe_round",
               children=[obj("Icon", [rt(size=(62, 62)), image(TEXT, "fe_icon_settings", raycast=False)])]),
    ], id_="menuItems", active=False)
    # The rate and more-games controls show only once the installation names a store page.
    items["components"].append({"type": "StoreLinks", "targets": ["#rateUs", "#moreGames"]})
    # The cash scrambles into each new value.
    find_id(items, "mmCash")["components"].append({"type": "TextScramble"})
    # The reveal: a second after the items first show, a shine sweeps across the title, one
    # glint after another for a fifth of a second each.
    glints = [obj(f"Glint{k}", [rt((0, 1), (64, 124), (140 + k * 84, -88), (0.5, 1)),
                                image((1, 1, 1, 1), "fe_glint", raycast=False)], id_=f"glint{k}", active=False)
              for k in range(6)]
    items["children"].insert(4, obj("TitleShine", [stretch(), {"type": "MyMainMenuEffectScript",
                                                               "targets": [f"#glint{k}" for k in range(6)]}],
                                    glints))

    settings_window = settings_screen(M, fixture)
    settings = obj("SettingsPanel", [stretch(), image(SHADE)], [settings_window], id_="settings", active=False)
    close = button(ids, "CloseBtn", None, rt(size=(84, 84), pos=(870, 340)),
                   [call(M, "MainMenus", "ActiveDeactive", {"ref": "#settings"})], color=RED, sprite="fe_round",
                   cancel=True, id_="closeBtn", active=False,
                   children=[obj("Icon", [rt(size=(44, 44)), image(TEXT, "fe_icon_close", raycast=False)])])

    loading_img = obj("LoadingImage", [stretch(), image((1, 1, 1, 1), "ui_loading")], [
        label("Title", "HUNTER", 190, ACCENT, bold=True, rect=rt((0.5, 0.5), (1400, 220), (0, 140)), wrap=False),
        label("Subtitle", "WILD SAFARI", 54, TEXT, bold=True, rect=rt((0.5, 0.5), (1000, 80), (0, 10)),
              wrap=False),
        label("Tip", "Tip: a shot to the head takes an animal down at once.", 34, TEXT,
              rect=rt((0.5, 0), (1500, 60), (0, 110))),
    ], id_="loadingImg", active=False)

    exit_dg = window(ids, "ExitDialogue", (900, 460), "QUIT THE HUNT?",
                     "Your cash, guns and unlocked levels are saved. Come back soon, hunter.", [
                         button(ids, "Yes", "YES", rt((0.5, 0), (300, 100), (-180, 70), (0.5, 0)),
                                [call(M, "MainMenus", "Exit_Yes")], color=RED, text_color=TEXT, id_="exitYes"),
                         button(ids, "No", "NO", rt((0.5, 0), (300, 100), (180, 70), (0.5, 0)),
                                [call(M, "MainMenus", "Exit_No"), set_active("exitDialogue", False)],
                                cancel=True, id_="exitNo"),
                     ], id_="exitDialogue")

    fields = {
        "ExitDialogue": "#exitDialogue", "Loading": "#loading", "loadingcircle": "#spinner",
        "Sound_Btn": "#soundIcon:Image", "Sound_On": "icon_sound_on", "Sound_Off": "icon_sound_off",
        "LevelSelection": "#levelSelection", "GunSelection": "#gunSelection", "CloseBtn": "#closeBtn",
        "LSCam": "#lscam", "MMCam": "#mmcam", "loadingImg": "#loadingImg", "menuitems": "#menuItems",
        "sensitivityslider": "#sensitivity:Slider", "Cash": "#mmCash:Text",
    }
    fields["Soldier"] = "#soldier"
    return obj("MainMenu", [stretch(), {"type": "MainMenus", **fields}], [items, settings, close, loading_img,
                                                                           exit_dg],
               id_=M, active=variant not in ("levels", "shop"))


def top_bar(ids, title, back_onclick, cash_id):
    # Tall enough that its controls keep the safe-area margin from the top edge at 4:3, where the
    # canvas is at its tallest.
    return obj("TopBar", [rt((0, 1), (0, 144), (0, 0), (0.5, 1), anchor_max=(1, 1)), image(BAR, raycast=False)], [
        button(ids, "Back", "BACK", rt((0, 0.5), (230, 84), (40, 0), (0, 0.5)), back_onclick, color=STEEL, cancel=True,
               text_color=TEXT, size=38, children=[]),
        label("Title", title, 64, ACCENT, bold=True, rect=rt(size=(1000, 100)), wrap=False),
        cash_chip(ids, cash_id, rt((1, 0.5), (320, 84), (-40, 0), (1, 0.5))),
    ])


def level_screen(ids, variant, level_count):
    L = "levelSelection"
    fixture = variant == "fixture"
    cols = 5 if not fixture else 6
    tile, gap = 140, 26
    rows = (level_count + cols - 1) // cols
    grid_w = cols * tile + (cols - 1) * gap
    grid_h = rows * tile + (rows - 1) * gap
    tiles, level_refs = [], []
    for n in range(level_count):
        c, r = n % cols, n // cols
        x = -grid_w / 2 + tile / 2 + c * (tile + gap)
        y = grid_h / 2 - tile / 2 - r * (tile + gap) - 40
        tid = f"level{n}"
        level_refs.append("#" + tid)
        tiles.append(obj(f"Level{n}", [
            rt(size=(tile, tile), pos=(x, y)), image([0.16, 0.18, 0.15, 0.95], "fe_tile"),
            {"type": "Button", "onClick": [call(L, "Level_Selection", "Level_Select", n)]},
            {"type": "TweenAnimation", "kind": "Scale", "endValue": [1.09, 1.09, 1], "duration": 0.55, "loops": -1,
             "loopType": "Yoyo", "ease": "InOutSine", "autoPlay": False},
        ], [
            obj("Highlight", [rt(size=(tile + 26, tile + 26)), image(ACCENT, "fe_glow", raycast=False)],
                id_=f"highlight{n}", active=False),
            obj("Unlocked", [stretch((8, 8, 8, 8)), image(ACCENT, "fe_tile", raycast=False)], [
                label("Number", str(n + 1), 64, DARK, bold=True, wrap=False)], active=False),
            obj("Lock", [stretch((8, 8, 8, 8)), image([0.27, 0.28, 0.26, 1], "fe_tile", raycast=False)], [
                obj("Icon", [rt(size=(64, 64), pos=(0, 12)), image(DIM, "icon_lock", raycast=False)]),
                label("Number", str(n + 1), 26, DIM, rect=rt((0.5, 0), (100, 36), (0, 24)), bold=True, wrap=False),
            ]),
        ], id_=tid))

    def choice(name, caption, method, arg, lit_id):
        # Unlit: olive with a pale caption; the lit look (the choice in force) lies over it.
        lit = obj("Lit", [stretch(), image(ACCENT, "fe_btn", raycast=False)], [
            label("Text", caption, 38, DARK, bold=True),
            obj("Glow", [stretch((-7, -7, -7, -7)), image([1, 0.93, 0.75, 0.85], "fe_glow", raycast=False)]),
        ], id_=lit_id, active=False)
        return button(ids, name, caption, rt((0.5, 1), (340, 100), (0, 0)), [call(L, "Level_Selection", method, arg)],
                      color=OLIVE, text_color=TEXT, size=38, children=[lit])

    chapters = [choice(f"Chapter{c + 1}", f"LEVELS {c * LEVELS_PER_CHAPTER + 1}-{(c + 1) * LEVELS_PER_CHAPTER}",
                       "ChapterSelect", c + 1, f"chapterLit{c + 1}") for c in range(2)]
    modes = [choice("StoryMode", "STORY", "ModeSelection", 0, "storyLit"),
             choice("WavesMode", "WAVES", "ModeSelection", 1, "wavesLit")]
    for b, y in zip(chapters + modes, (-145, -265, -480, -600)):
        b["components"][0]["anchoredPosition"] = [0, y]
    side = obj("Choices", [rt((0, 0.5), (400, 768), (50, -20), (0, 0.5)), image((1, 1, 1, 1), "fe_panel_tall")], [
        label("ChapterHeader", "CHAPTER", 38, DIM, bold=True, rect=rt((0.5, 1), (340, 60), (0, -55))),
        *chapters,
        label("ModeHeader", "MODE", 38, DIM, bold=True, rect=rt((0.5, 1), (340, 60), (0, -390))),
        *modes,
    ])
    grid = obj("Grid", [rt((0.5, 0.5), (grid_w + 70, 768), (-20, -20)),
                        image((1, 1, 1, 1), "fe_panel", raycast=False)], [
        label("Header", "CHOOSE A LEVEL", 38, DIM, bold=True,
              rect=rt((0.5, 1), (grid_w, 60), (0, -45))),
        *tiles,
        # A tap on a locked level says so for a moment, over the foot of the grid.
        obj("LockedNote", [rt((0.5, 0), (grid_w + 30, 96), (0, 14), (0.5, 0)), image([0.05, 0.05, 0.04, 0.94], "fe_chip"),
                           {"type": "AutoDeactivate"}], [
            obj("Icon", [rt((0, 0.5), (56, 56), (46, 0)), image(ACCENT, "icon_lock", raycast=False)]),
            label("Text", "", 28, TEXT, "MiddleLeft", True, stretch((92, 0, 24, 0)), id_="lockedNoteText"),
        ], id_="lockedNote", active=False),
    ])
    story = obj("Briefing", [rt((1, 0.5), (440, 508), (-50, -144), (1, 0)), image((1, 1, 1, 1), "fe_panel_tall")], [
        label("Header", "BRIEFING", 38, DIM, bold=True, rect=rt((0.5, 1), (380, 60), (0, -55)), id_="briefingTitle"),
        label("Story", "Pick a chapter and a level to read its briefing.", 34, TEXT, "UpperLeft",
              rect=rt((0.5, 1), (370, 380), (0, -110), (0.5, 1)), id_="levelStory"),
    ])
    gun_btn = button(ids, "GunShop", "GUN SHOP", rt((1, 0.5), (440, 100), (-50, -404), (1, 0)),
                     [call(L, "Level_Selection", "GunSelect")], color=OLIVE, text_color=TEXT, size=40,
                     id_="lsGunShop")
    start_btn = button(ids, "Start", "START", rt((1, 0.5), (440, 120), (-50, -284), (1, 0)),
                       [call(L, "Level_Selection", "StartGame")], size=52, id_="lsStart")
    n = level_count
    story_texts, wave_texts = briefings()
    fields = {
        "Levels": level_refs, "Loading": "#loading", "MainMenu": "#mainMenu", "GunSelection": "#gunSelection",
        "GunModelsParent": "#gunModels", "LS": "#lscam", "MM": "#mmcam", "Cash": "#lsCash:Text",
        "LevelStory": "#levelStory:Text",
        # Both chapters run through the same story levels: the chapter only picks which ten.
        "Chapt1Story": (story_texts[:n] if not fixture else [f"Chapter one, level {i}" for i in range(n)]),
        "Chapt2Story": (story_texts[:n] if not fixture else [f"Chapter two, level {i}" for i in range(n)]),
        "WavesStory": (wave_texts[:n] if not fixture else [f"Waves, level {i}" for i in range(n)]),
        "ChapterLit": ["#chapterLit1", "#chapterLit2"], "ModeLit": ["#storyLit", "#wavesLit"],
        "LevelsPerChapter": LEVELS_PER_CHAPTER, "LockedNote": "#lockedNote",
        "LockedNoteText": "#lockedNoteText:Text", "BriefingTitle": "#briefingTitle:Text",
    }
    return obj("LevelSelection", [stretch(), image([0.02, 0.03, 0.02, 0.35], raycast=False),
                                  {"type": "Level_Selection", **fields}], [
        top_bar(ids, "SELECT MISSION", [call(L, "Level_Selection", "BackSound")], "lsCash"),
        side, grid, story, start_btn, gun_btn,
    ], id_=L, active=variant == "levels")


def gun_shop(ids, variant, guns, skin_guns):
    G = "gunSelection"
    stats_rows = []
    bar_refs = []
    for i, stat in enumerate(["DAMAGE", "STABILITY", "MAGAZINE", "RANGE"]):
        col, row = i % 2, i // 2
        x, y = -210 + col * 440, 40 - row * 90
        bid = f"bar{stat.capitalize()}"
        bar_refs.append(f"#{bid}:Image")
        stats_rows.append(obj(stat.capitalize(), [rt(size=(400, 80), pos=(x, y))], [
            label("Label", stat, 28, DIM, "MiddleLeft", True, rt((0, 1), (400, 36), (0, 0), (0, 1)), wrap=False),
            obj("Bar", [rt((0, 0), (400, 26), (0, 8), (0, 0)), image([0.2, 0.22, 0.2, 1], "fe_pill",
                                                                     raycast=False)], [
                obj("Fill", [stretch(), image(ACCENT, "fe_pill", raycast=False, imageType="Filled",
                                              fillMethod="Horizontal", fillAmount=0.5)], id_=bid)]),
        ]))
    dots = []
    for i in range(len(guns)):
        kids = [obj("Marker", [rt(size=(30, 30)), image(ACCENT, "fe_dot", raycast=False)], id_=f"marker{i}",
                    active=False)]
        dots.append(obj(f"Dot{i}", [rt(size=(22, 22), pos=((i - (len(guns) - 1) / 2) * 44, 0)),
                                    image([1, 1, 1, 0.35], "fe_dot", raycast=False)], kids))
    gun_scroll = obj("GunScroll", [stretch()], [
        button(ids, "Prev", None, rt(size=(120, 120), pos=(-700, 130)), [call(G, "GunSelection", "SelectGun", -1)],
               color=[0.05, 0.06, 0.05, 0.7], sprite="fe_round",
               children=[obj("Icon", [rt(size=(64, 64)), image(TEXT, "fe_icon_left", raycast=False)])]),
        button(ids, "Next", None, rt(size=(120, 120), pos=(700, 130)), [call(G, "GunSelection", "SelectGun", 1)],
               color=[0.05, 0.06, 0.05, 0.7], sprite="fe_round",
               children=[obj("Icon", [rt(size=(64, 64)), image(TEXT, "fe_icon_right", raycast=False)])]),
        obj("LockImg", [rt(size=(150, 150), pos=(0, 150))], [
            obj("Plate", [stretch(), image([0, 0, 0, 0.55], "fe_round", raycast=False)]),
            obj("Icon", [rt(size=(90, 90), pos=(0, 4)), image(TEXT, "icon_lock", raycast=False)]),
        ], id_="lockImg", active=False),
        obj("NamePlate", [rt(size=(760, 96), pos=(0, -95)), image((1, 1, 1, 1), "fe_chip", raycast=False)], [
            label("GunName", "", 60, TEXT, bold=True, id_="gunName", wrap=False)]),
        obj("Pager", [rt(size=(400, 30), pos=(0, -170))], dots),
        obj("Stats", [rt((0, 0), (920, 250), (50, 40), (0, 0)), image((1, 1, 1, 1), "fe_panel_wide",
                                                                     raycast=False)], stats_rows),
        coin_chip("Price", "PriceText", "priceText", rt((1, 0), (330, 84), (-60, 480), (1, 0)), "priceGroup",
                  active=False),
        button(ids, "Buy", "BUY", rt((1, 0), (330, 110), (-60, 340), (1, 0)), [call(G, "GunSelection", "BuyGun")],
               color=GREEN, text_color=TEXT, size=46, id_="buyGun", active=False),
        button(ids, "Skins", "SKINS", rt((1, 0), (330, 110), (-60, 200), (1, 0)),
               [call(G, "GunSkins", "UpgradeSkin")], color=OLIVE, text_color=TEXT, size=42),
    ], id_="gunScroll")

    groups, group_refs, skin_records = [], [], []
    for g, gun in enumerate(skin_guns):
        model = gun[1]
        buttons = []
        for k, (skin_name, price) in enumerate(gun[8]):
            buttons.append(obj(f"Skin{k}", [
                rt(size=(300, 230), pos=((k - 1) * 340, -10)), image([0.16, 0.18, 0.15, 0.95], "fe_tile"),
                {"type": "Button", "onClick": [call(G, "GunSkins", "ChangeSkin", k)]},
            ], [
                obj("Swatch", [rt((0.5, 1), (250, 140), (0, -20), (0.5, 1)),
                               image((1, 1, 1, 1), f"GunSkin_{model}_{k}", raycast=False)]),
                label("Label", "", 32, TEXT, bold=True, rect=rt((0.5, 0), (280, 50), (0, 22), (0.5, 0)), wrap=False),
            ]))
        gid = f"skins{g}"
        group_refs.append("#" + gid)
        groups.append(obj(f"Skins{g}", [rt(size=(1040, 260), pos=(0, 0))], buttons, id_=gid, active=False))
        skin_records.append({"GunTexture": f"#gunModel{g}:MeshRenderer",
                             "Skins": [f"GunSkin_{model}_{k}" for k in range(3)],
                             "skinPrice": [p for _, p in gun[8]], "SkinName": [n for n, _ in gun[8]]})

    skin_scroll = obj("SkinScroll", [stretch()], [
        obj("Panel", [rt((0, 0), (1220, 420), (50, 40), (0, 0)), image((1, 1, 1, 1), "fe_panel_wide",
                                                                           raycast=False)], [
            label("Header", "CHOOSE A SKIN", 36, DIM, bold=True, rect=rt((0.5, 1), (900, 60), (0, -40))),
            obj("Groups", [rt(size=(1040, 260), pos=(0, -30))], groups),
        ]),
        coin_chip("SkinPrice", "PriceText", "skinPriceText", rt((1, 0), (330, 84), (-60, 480), (1, 0)), "skinPrice",
                  active=False),
        button(ids, "BuySkin", "BUY SKIN", rt((1, 0), (330, 110), (-60, 340), (1, 0)),
               [call(G, "GunSkins", "BuySkin")], color=GREEN, text_color=TEXT, size=40, id_="buySkin",
               active=False),
        button(ids, "BackToGuns", "GUNS", rt((1, 0), (330, 110), (-60, 200), (1, 0)),
               [call(G, "GunSkins", "BacktoGuns")], color=STEEL, text_color=TEXT, size=40, cancel=True),
    ], id_="skinScroll", active=False)

    guns_parent = obj("GunsParent", [stretch()], [
        gun_scroll, skin_scroll,
        button(ids, "Play", "PLAY", rt((1, 0), (330, 120), (-60, 60), (1, 0)),
               [call(G, "GunSelection", "StartGame")], size=48, id_="shopPlay"),
    ], id_="gunsParent")

    close_popup = [set_active("notEnoughCoins", False), set_active("gunsParent", True)]
    not_enough = window(ids, "NotEnoughCoins", (900, 460), "NOT ENOUGH COINS",
                        "You need more cash for this. Complete missions or take the free coins in the main menu.",
                        [button(ids, "Ok", "OK", rt((0.5, 0), (300, 100), (0, 70), (0.5, 0)), close_popup,
                                cancel=True, id_="notEnoughOk")], id_="notEnoughCoins")
    success = window(ids, "Successfull", (900, 460), "PURCHASE SUCCESSFUL", "It is yours now. Good hunting!",
                     [button(ids, "Ok", "OK", rt((0.5, 0), (300, 100), (0, 70), (0.5, 0)),
                             [set_active("successfull", False)], cancel=True, id_="successOk")], id_="successfull")

    gun_locked = window(ids, "GunLocked", (900, 460), "GUN LOCKED",
                        "Buy this gun first: then its skins are yours to buy.",
                        [button(ids, "Ok", "OK", rt((0.5, 0), (300, 100), (0, 70), (0.5, 0)),
                                [set_active("gunLocked", False), set_active("gunsParent", True)],
                                cancel=True, id_="gunLockedOk")], id_="gunLocked")

    gun_fields = {
        "_bars": bar_refs,
        "_gunStats": [{"GunName": g[0], "Damage": g[2], "Stability": g[3], "Magazine": g[4], "Range": g[5],
                       "GunModel": f"#gunModel{i}", "GunPrice": g[6]} for i, g in enumerate(guns)],
        "BuyBtn": "#buyGun", "Loading": "#loading", "NotEnoughCoins": "#notEnoughCoins", "GunsParent": "#gunsParent",
        "Successfull": "#successfull", "loadingcircle": "#spinner", "LockImg": "#lockImg",
        "LevelSelection": "#levelSelection", "GunModelsParent": "#gunModels", "CashText": "#gsCash:Text",
        "PriceText": "#priceText:Text", "GunNameText": "#gunName:Text",
        "DownGunsSelect": [f"#marker{i}" for i in range(len(guns))],
    }
    skin_fields = {
        "_gunSkin": skin_records, "GunSkinBtns": group_refs, "BuyBtn": "#buySkin", "PriceObj": "#skinPrice",
        "NotEnoughCoins": "#notEnoughCoins", "GunsParent": "#gunsParent", "Successfull": "#successfull",
        "GunNotOwned": "#gunLocked", "PriceText": "#skinPriceText:Text", "Cash": "#gsCash:Text", "GunScroll": "#gunScroll",
        "SkinScroll": "#skinScroll",
    }
    return obj("GunSelection", [stretch(), {"type": "GunSelection", **gun_fields}, {"type": "GunSkins", **skin_fields}],
               [top_bar(ids, "GUN SHOP", [call(G, "GunSelection", "BackSound")], "gsCash"), guns_parent, not_enough,
                success, gun_locked], id_=G, active=variant == "shop")


def loading_overlay(ids):
    return obj("Loading", [{"type": "Canvas", "sortOrder": 20, "referenceResolution": [1920, 1080],
                            "screenMatchMode": "Expand"}], [
        obj("Backdrop", [stretch(), image((1, 1, 1, 1), "ui_loading")]),
        obj("Shade", [stretch(), image([0, 0, 0, 0.35], raycast=False)]),
        label("Title", "LOADING", 84, TEXT, bold=True, rect=rt(size=(1000, 120), pos=(0, 120)), wrap=False),
        obj("Spinner", [rt(size=(150, 150), pos=(0, -40)), image(ACCENT, "ui_spinner", raycast=False)],
            id_="spinner"),
        label("Tip", "Tip: stay downwind - a startled animal charges.", 34, TEXT,
              rect=rt((0.5, 0), (1500, 60), (0, 110))),
    ], id_="loading", active=False)


# ---- textures -----------------------------------------------------------------------------------

def textures():
    white = "#ffffff"

    def rounded(w, h, r, fill, stroke=None, stroke_w=4, extra=()):
        shapes = [{"rect": [2, 2, w - 4, h - 4], "radius": r, "color": fill}]
        shapes.extend(extra)
        if stroke:
            shapes.append({"rect": [2, 2, w - 4, h - 4], "radius": r, "stroke": stroke_w, "color": stroke})
        return {"type": "solid", "size": [w, h], "color": [1, 1, 1, 0], "shapes": shapes}

    panel_fill, panel_edge = [0.06, 0.08, 0.07, 0.86], [0.93, 0.66, 0.25, 0.8]
    gear = [{"circle": [64, 64, 34], "stroke": 14, "color": white}]
    for a in range(8):
        t = a * math.pi / 4
        gear.append({"line": [64 + 34 * math.cos(t), 64 + 34 * math.sin(t), 64 + 52 * math.cos(t),
                              64 + 52 * math.sin(t)], "width": 16, "color": white})
    return {
        "about": "The front end's buttons, panels and icons. White art takes the UI image colour as its tint; "
                 "the panels carry their own colours.",
        "textures": {
            "fe_btn": rounded(400, 100, 26, white, [0, 0, 0, 0.28], 5,
                              [{"rect": [2, 56, 396, 42], "radius": 22, "color": [0, 0, 0, 0.1]},
                               {"rect": [14, 8, 372, 30], "radius": 14, "color": [1, 1, 1, 0.35]}]),
            "fe_round": {"type": "solid", "size": [128, 128], "color": [1, 1, 1, 0], "shapes": [
                {"circle": [64, 64, 61], "color": white},
                {"circle": [64, 64, 59], "stroke": 5, "color": [0, 0, 0, 0.25]}]},
            "fe_panel": rounded(640, 400, 30, panel_fill, panel_edge, 4),
            "fe_panel_tall": rounded(240, 440, 20, panel_fill, panel_edge, 3),
            "fe_panel_wide": rounded(800, 260, 26, panel_fill, panel_edge, 4),
            "fe_chip": rounded(300, 80, 38, [0, 0, 0, 0.6], panel_edge, 3),
            "fe_pill": rounded(256, 32, 14, white),
            "fe_tile": rounded(128, 128, 20, white, [0, 0, 0, 0.3], 4),
            "fe_glow": {"type": "solid", "size": [128, 128], "color": [1, 1, 1, 0], "shapes": [
                {"rect": [2, 2, 124, 124], "radius": 24, "stroke": 10, "color": white},
                {"rect": [0, 0, 128, 128], "radius": 26, "stroke": 3, "color": [1, 1, 1, 0.4]}]},
            "fe_glint": {"type": "solid", "size": [64, 128], "color": [1, 1, 1, 0], "shapes": [
                {"line": [20, 122, 44, 6], "width": 20, "color": [1, 1, 1, 0.16]},
                {"line": [20, 122, 44, 6], "width": 8, "color": [1, 1, 1, 0.4]}]},
            "fe_dot": {"type": "solid", "size": [32, 32], "color": [1, 1, 1, 0], "shapes": [
                {"circle": [16, 16, 14], "color": white}]},
            "fe_icon_settings": {"type": "solid", "size": [128, 128], "color": [1, 1, 1, 0], "shapes": gear},
            "fe_icon_close": {"type": "solid", "size": [64, 64], "color": [1, 1, 1, 0], "shapes": [
                {"line": [16, 16, 48, 48], "width": 9, "color": white},
                {"line": [48, 16, 16, 48], "width": 9, "color": white}]},
            "fe_icon_left": {"type": "solid", "size": [64, 64], "color": [1, 1, 1, 0], "shapes": [
                {"line": [40, 12, 20, 32], "width": 9, "color": white},
                {"line": [20, 32, 40, 52], "width": 9, "color": white}]},
            "fe_icon_right": {"type": "solid", "size": [64, 64], "color": [1, 1, 1, 0], "shapes": [
                {"line": [24, 12, 44, 32], "width": 9, "color": white},
                {"line": [44, 32, 24, 52], "width": 9, "color": white}]},
        },
    }


def tidy(v):
    if isinstance(v, float):
        r = round(v, 4)
        return int(r) if r == int(r) else r
    if isinstance(v, list):
        return [tidy(x) for x in v]
    if isinstance(v, dict):
        return {k: tidy(x) for k, x in v.items()}
    return v


def dump(v, indent=0):
    """Objects one per line block, their components one per line: short enough to read and diff."""
    pad = "  " * indent
    if isinstance(v, dict) and ("name" in v or "prefab" in v or "objects" in v or "object" in v or "textures" in v):
        parts = []
        for k, x in v.items():
            if k in ("children", "objects") and x:
                inner = ",\n".join(pad + "    " + dump(c, indent + 2) for c in x)
                parts.append(f'{pad}  "{k}": [\n{inner}\n{pad}  ]')
            elif k == "components" and x:
                inner = ",\n".join(pad + "    " + json.dumps(c) for c in x)
                parts.append(f'{pad}  "{k}": [\n{inner}\n{pad}  ]')
            elif k == "object":
                parts.append(f'{pad}  "{k}": ' + dump(x, indent + 1))
            elif k == "textures":
                inner = ",\n".join(f'{pad}    "{n}": ' + json.dumps(t) for n, t in x.items())
                parts.append(f'{pad}  "{k}": {{\n{inner}\n{pad}  }}')
            else:
                parts.append(f'{pad}  "{k}": ' + json.dumps(x))
        return "{\n" + ",\n".join(parts) + "\n" + pad + "}"
    return json.dumps(v)


def write(path, data):
    full = os.path.join(ROOT, path)
    text = dump(tidy(data))
    json.loads(text)  # the layout must stay valid JSON
    with open(full, "w") as f:
        f.write(text + "\n")
    print("wrote", full)


def set_active_ids(scene, changes):
    def walk(o):
        if o.get("id") in changes:
            o["active"] = changes[o["id"]]
        for c in o.get("children", []):
            walk(c)
    for o in scene["objects"]:
        walk(o)
    return scene


def front_end_scenes():
    """MainMenu and LevelSelection share one prefab of their objects (assets/prefabs/FrontEnd.json):
    each scene places the sound, the services (and, in the menu, the consent panel) and the prefab,
    and the level screen overrides what it shows first."""
    menu, levels = build("menu"), build("levels")

    def split(scene):
        objects = scene["objects"]
        n = next(i for i, o in enumerate(objects) if "prefab" not in o)
        return objects[:n], objects[n:]

    menu_head, shared = split(menu)
    levels_head, levels_shared = split(levels)
    overrides = {}

    def diff(a, b, path):
        # The two variants differ only in which objects start switched on.
        keys = (set(a) | set(b)) - {"active", "children"}
        if any(a.get(k) != b.get(k) for k in keys) or len(a.get("children", [])) != len(b.get("children", [])):
            raise SystemExit(f"the front-end scenes differ at {path} in more than what starts switched on")
        if a.get("active", True) != b.get("active", True):
            overrides[path + "/GameObject"] = {"active": b.get("active", True)}
        for ca, cb in zip(a.get("children", []), b.get("children", [])):
            diff(ca, cb, path + "/" + ca["name"])

    if len(shared) != len(levels_shared):
        raise SystemExit("the front-end scenes place different objects")
    for a, b in zip(shared, levels_shared):
        diff(a, b, a["name"])
    prefab = {"about": "The front end's objects, shared by the MainMenu and LevelSelection scenes (which place it "
                       "and switch on their first screen): made by tools/gen_frontend.py.",
              "objects": shared}
    place = {"prefab": "FrontEnd", "id": "frontend"}
    return prefab, {"environment": menu["environment"], "objects": menu_head + [place]}, \
        {"environment": levels["environment"], "objects": levels_head + [dict(place, overrides=overrides)]}


if __name__ == "__main__" and "--preview" in sys.argv:
    # Scenes that open on one panel, for screenshots only.
    os.makedirs("/tmp/fe-preview/scenes", exist_ok=True)
    ROOT = "/"
    write("/tmp/fe-preview/scenes/ShopPreview.json", build("shop"))
    write("/tmp/fe-preview/scenes/SkinsPreview.json", set_active_ids(build("shop"), {
        "gunScroll": False, "skinScroll": True, "skins0": True, "skinPrice": True, "buySkin": True}))
    write("/tmp/fe-preview/scenes/PopupPreview.json", set_active_ids(build("shop"), {
        "gunsParent": False, "notEnoughCoins": True}))
    write("/tmp/fe-preview/scenes/ExitPreview.json", set_active_ids(build("levels"), {
        "levelSelection": False, "mainMenu": True, "menuItems": True, "exitDialogue": True, "mmcam": True,
        "lscam": False}))
    write("/tmp/fe-preview/scenes/SettingsPreview.json", set_active_ids(build("levels"), {
        "levelSelection": False, "mainMenu": True, "menuItems": True, "settings": True, "closeBtn": True,
        "mmcam": True, "lscam": False, "soldier": False}))
    write("/tmp/fe-preview/scenes/LoadingPreview.json", set_active_ids(build("levels"), {"loading": True}))
    write("/tmp/fe-preview/scenes/LevelsPreview.json", set_active_ids(build("levels"), {"highlight3": True}))
    sys.exit(0)

if __name__ == "__main__":
    write("assets/textures/frontend.json", textures())
    front_end, menu_scene, levels_scene = front_end_scenes()
    write("assets/prefabs/FrontEnd.json", front_end)
    write("assets/prefabs/SettingsScreen.json", settings_prefab())
    write("assets/scenes/MainMenu.json", menu_scene)
    write("assets/scenes/LevelSelection.json", levels_scene)
    write("tests/data/scenes/FrontEndMenu.json", build("fixture"))
