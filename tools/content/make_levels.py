#!/usr/bin/env python3
"""Writes the level scenes, the first scene and the level configuration under assets/.

The level layouts are data: this script is only the quickest way to keep eighteen scenes
consistent. Edit the tables below and run it again; hand edits to the generated files are
overwritten. Usage: tools/content/make_levels.py [ASSETS_DIR]
"""
import json
import math
import os
import random
import sys

ASSETS = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..", "assets")

# Physics layers (assets/physics/layers.json) and their masks.
GROUND, PLAYER_CHAR, ENEMY_CHAR, DOOR, WALL = 0, 10, 11, 12, 13


def mask(*layers):
    value = 0
    for layer in layers:
        value |= 1 << layer
    return value


# Two level groups of nine levels; each group has its own ground look.
# "icons" are the group's two popup icons, used on alternate passes through all groups.
GROUPS = [
    {"name": "Meadow", "ground": [0.36, 0.55, 0.27, 1], "grid": [0.28, 0.45, 0.2, 0.35],
     "icons": ["groups/MeadowHills", "groups/MeadowFlower"]},
    {"name": "Desert", "ground": [0.78, 0.66, 0.42, 1], "grid": [0.66, 0.54, 0.33, 0.35],
     "icons": ["groups/DesertPyramid", "groups/DesertCactus"]},
]
LEVELS_PER_GROUP = 9


def level_name(index):
    return "levels/Level%02d" % (index + 1)


def write(path, data):
    full = os.path.join(ASSETS, path)
    os.makedirs(os.path.dirname(full), exist_ok=True)
    with open(full, "w", encoding="utf-8") as f:
        json.dump(data, f, indent=2, ensure_ascii=False)
        f.write("\n")


def materials():
    for group in GROUPS:
        key = group["name"].lower()
        write("materials/level/ground_%s.json" % key, ground_material(group))
    write("materials/level/door.json", {"shader": "lit", "color": [0.45, 0.29, 0.16, 1]})
    write("materials/level/wall.json", {"shader": "lit", "color": [0.62, 0.6, 0.56, 1]})
    write("materials/level/slingshot_wood.json", {"shader": "lit", "color": [0.55, 0.36, 0.2, 1]})
    write("materials/level/slingshot_band.json", {"shader": "lit", "color": [0.25, 0.18, 0.12, 1]})
    write("materials/level/trajectory_marker.json", {"shader": "unlit", "color": [1, 0.85, 0.3, 1]})
    write("materials/level/trajectory_marker_centre.json", {"shader": "unlit", "color": [0.85, 0.2, 0.1, 1]})
    write("materials/level/rock.json", {"shader": "lit", "color": [0.5, 0.5, 0.52, 1]})
    scenery_materials()


# ---- level-group and boss pictures -----------------------------------------------------------
# Each group's two popup icons show its place (sprite layers on a 128 px square, +Y up); the boss
# cells carry a skull.
def _disc(colour, outline):
    return {"shape": "circle", "scale": 0.96, "color": colour, "outline": 5, "outlineColor": outline}


def _blob(x, y, scale, colour):
    return {"shape": "circle", "scale": scale, "offset": [x, y], "color": colour}


GREEN, DARK_GREEN, SAND, BROWN = [0.36, 0.7, 0.3, 1], [0.16, 0.42, 0.16, 1], [0.92, 0.74, 0.42, 1], [0.45, 0.27, 0.1, 1]
GROUP_ICONS = {
    "MeadowHills": [_disc([0.58, 0.82, 1, 1], [0.15, 0.35, 0.15, 1]), _blob(26, 26, 0.24, [1, 0.88, 0.3, 1]),
                    _blob(-26, -44, 0.7, GREEN), _blob(30, -50, 0.62, [0.3, 0.62, 0.26, 1]),
                    {"shape": "rect", "scale": 0.08, "offset": [-14, -6], "color": BROWN},
                    {"shape": "triangle", "scale": 0.36, "offset": [-14, 14], "color": DARK_GREEN}],
    "MeadowFlower": [_disc([0.72, 0.9, 0.6, 1], [0.15, 0.35, 0.15, 1]),
                     {"shape": "rect", "scale": 0.06, "offset": [0, -24], "color": DARK_GREEN},
                     {"shape": "rect", "scale": 0.06, "offset": [0, -38], "color": DARK_GREEN}] +
                    [_blob(22 * math.cos(a * math.pi / 2.5), 8 + 22 * math.sin(a * math.pi / 2.5), 0.3,
                           [0.98, 0.45, 0.62, 1]) for a in range(5)] + [_blob(0, 8, 0.24, [1, 0.85, 0.2, 1])],
    "DesertPyramid": [_disc([1, 0.78, 0.5, 1], [0.5, 0.3, 0.1, 1]), _blob(-28, 26, 0.24, [1, 0.97, 0.7, 1]),
                      {"shape": "triangle", "scale": 0.62, "offset": [10, -8], "color": SAND, "outline": 4,
                       "outlineColor": BROWN},
                      _blob(-30, -58, 0.6, [0.86, 0.66, 0.36, 1]), _blob(36, -62, 0.55, [0.8, 0.6, 0.32, 1])],
    "DesertCactus": [_disc([0.98, 0.84, 0.58, 1], [0.5, 0.3, 0.1, 1])] +
                    [_blob(0, y, 0.2, [0.3, 0.6, 0.3, 1]) for y in (-34, -20, -6, 8, 22)] +
                    [_blob(-20, 0, 0.15, [0.3, 0.6, 0.3, 1]), _blob(-20, 12, 0.15, [0.3, 0.6, 0.3, 1]),
                     _blob(-12, -6, 0.12, [0.3, 0.6, 0.3, 1]), _blob(20, -6, 0.15, [0.3, 0.6, 0.3, 1]),
                     _blob(20, 6, 0.15, [0.3, 0.6, 0.3, 1]), _blob(12, -12, 0.12, [0.3, 0.6, 0.3, 1]),
                     _blob(0, -46, 0.5, [0.86, 0.66, 0.36, 1])],
}
SKULL = [{"shape": "circle", "scale": 0.72, "offset": [0, 10], "color": [0.96, 0.94, 0.88, 1], "outline": 5,
          "outlineColor": [0.2, 0.15, 0.15, 1]},
         {"shape": "roundedRect", "scale": 0.42, "radius": 10, "offset": [0, -24], "color": [0.96, 0.94, 0.88, 1],
          "outline": 5, "outlineColor": [0.2, 0.15, 0.15, 1]},
         {"shape": "circle", "scale": 0.36, "offset": [0, 4], "color": [0.96, 0.94, 0.88, 1]},
         _blob(-15, 8, 0.19, [0.2, 0.12, 0.12, 1]), _blob(15, 8, 0.19, [0.2, 0.12, 0.12, 1]),
         {"shape": "triangle", "scale": 0.12, "offset": [0, -9], "rotation": 180, "color": [0.2, 0.12, 0.12, 1]}] + [
    {"shape": "rect", "scale": 0.04, "offset": [x, -32], "color": [0.2, 0.12, 0.12, 1]} for x in (-10, 0, 10)]


def group_sprites():
    for name, layers in GROUP_ICONS.items():
        write("sprites/groups/%s.json" % name, {"size": [128, 128], "layers": layers})
    write("sprites/skull.json", {"size": [128, 128], "layers": SKULL})


def config():
    group_sprites()
    levels = [level_name(i) for i in range(len(GROUPS) * LEVELS_PER_GROUP)]
    write("config/LevelGroupConfig.json", {
        "$type": "LevelGroupConfig",
        "cellBossIcon": "sprites/skull.json",
        "cellMarkIcon": "sprites/check.json",
        "passedColor": [0.35, 0.75, 0.35, 1],
        "currentColor": [1.0, 0.82, 0.2, 1],
        "nextColor": [0.55, 0.55, 0.6, 1],
        "groups": [{"sprites": ["sprites/%s.json" % icon for icon in GROUPS[g]["icons"]],
                    "levels": levels[g * LEVELS_PER_GROUP:(g + 1) * LEVELS_PER_GROUP]} for g in range(len(GROUPS))],
    })
    items = [
        ("Soldier", "Unit"), ("ArrowVolley", "Arrow"), ("Stone", "Stone"), ("Spearman", "Unit"),
        ("Archer", "Unit"), ("Bard", "Unit"),
    ]
    # Unit items launch the character templates of tools/content/make_characters.py.
    unit_templates = {"Soldier": "MeleeSoldier", "Spearman": "Spearman", "Archer": "Archer", "Bard": "Bard"}
    display_names = {"Soldier": "剑士", "ArrowVolley": "箭雨", "Stone": "巨石", "Spearman": "长枪兵",
                     "Archer": "弓箭手", "Bard": "吟游诗人"}
    for name, kind in items:
        item = {"$type": "PlayerLockItemConfig", "type": kind, "displayName": display_names[name]}
        item.update(item_sprites(name))
        if kind == "Unit":
            item["characterPrefab"] = "characters/game/%s.json" % unit_templates[name]
        write("config/items/%s.json" % name, item)
    write("config/PlayerExperienceConfig.json", {
        "$type": "PlayerExperienceConfig",
        "lockItems": ["config/items/%s.json" % name for name, _ in items],
        "experiencePerLevel": [
            {"level": 0, "experience": 50}, {"level": 3, "experience": 34}, {"level": 8, "experience": 25},
            {"level": 15, "experience": 20},
        ],
    })
    write("config/UpgradePopupConfig.json", {"$type": "UpgradePopupConfig", "unitsMaxLevel": 6})
    write("config/WavePointSharedConfig.json", {
        "$type": "WavePointSharedConfig",
        "getWaveUnitsCountConfig": {
            "needPlayerUnitsLevelForApply": 2, "method": "A_StartCount_PlayerUnitsLevel",
            "methodAConfig": {"unitsLevelMinuend": 1}, "methodBConfig": {"termMin": 0, "termMax": 3},
        },
    })
    write("config/projectiles/Arrow.json", dict({"$type": "CharacterProjectileConfig"}, **ARROW_PROJECTILE))
    write("config/projectiles/Stone.json", dict({"$type": "CharacterProjectileConfig"}, **STONE_PROJECTILE))
    # Advert keys are deployment settings: whoever deploys the game puts their own here.
    ads = {
        "adsService": {
            "sdkKey": "gatesling-local-sdk-key",
            "android": {"interstitialKey": "gatesling-android-interstitial", "rewardedKey": "gatesling-android-rewarded"},
            "ios": {"interstitialKey": "gatesling-ios-interstitial", "rewardedKey": "gatesling-ios-rewarded"},
        },
        "interstitialCooldownInSeconds": 60,
        "minLevelForRewardedVideos": 2,
    }
    write("config/Config.json", {
        "$type": "Config",
        "selfLayer": [PLAYER_CHAR, ENEMY_CHAR],
        # Arrows stop at the ground, the walls and what their team may hit.
        "enemyMask": [mask(GROUND, WALL, ENEMY_CHAR), mask(GROUND, WALL, PLAYER_CHAR, DOOR)],
        "playerControllType": "A",
        "stoneMask": mask(ENEMY_CHAR),
        "playerTeamMaterial": "characters/materials/MannequinPlayer.json",
        "arrowHitScale": [2, 2, 2],
        "enemy": {"canExitOfAttackDoorIfSelfHit": False},
        "characters": {"ragdollLieDownDuration": 0.8},
        "upgrade": {
            "units": {"cost": {"costLevel1": 100, "costLevel2": 250, "costLevel3": 500,
                               "costAddLevel4_9": 300, "costAddLevel10_Infinity": 500}},
            "hp": {"cost": {"costLevel1": 60, "costLevel2": 120, "costLevel3": 200,
                            "costAddLevel4_9": 100, "costAddLevel10_Infinity": 180}, "multiplier": 10},
            "damage": {"cost": {"costLevel1": 60, "costLevel2": 120, "costLevel3": 200,
                                "costAddLevel4_9": 100, "costAddLevel10_Infinity": 180}, "multipler": 2},
            "minLevelForRewarded": 2,
        },
        "level": {"levels": levels},
        "playerExperience": "config/PlayerExperienceConfig.json",
        "levelGroupConfig": "config/LevelGroupConfig.json",
        "upgradePopupConfig": "config/UpgradePopupConfig.json",
        "wavePointSharedConfig": "config/WavePointSharedConfig.json",
        "adsConfig": ads,
    })


def mesh(name, kind, material, position=(0, 0, 0), scale=(1, 1, 1), rotation=(0, 0, 0)):
    return {"name": name, "transform": {"position": list(position), "rotation": list(rotation), "scale": list(scale)},
            "components": [{"type": "MeshRenderer", "mesh": kind, "sharedMaterial": material}]}


# ---- the level canvas -------------------------------------------------------------------------
# Portrait layout in a 1080 x 1920 reference, scaled by the screen's shorter side ("expand"): the
# whole reference fits on any screen and a wider or taller screen adds room at the sides or at top
# and bottom, so panels keep to the edges they are anchored to and the centred ones keep their
# width. Every panel fits the safe area (no notch or system bar over it). Later siblings draw on
# top, so the modal screens (settings, consent) come last. Widget names are the ones the game's
# handlers compare.
PANEL = [0.1, 0.12, 0.18, 0.85]
MODAL_PANEL = [0.1, 0.12, 0.18, 1]  # opaque: nothing of the screen below shows through
CREAM = [1, 0.95, 0.8, 1]


def rect(anchor_min, anchor_max, pos=(0, 0), size=(0, 0), pivot=(0.5, 0.5)):
    return {"type": "RectTransform", "anchorMin": list(anchor_min), "anchorMax": list(anchor_max),
            "anchoredPosition": list(pos), "sizeDelta": list(size), "pivot": list(pivot)}


def at(anchor, pos, size, pivot=(0.5, 0.5)):
    return rect(anchor, anchor, pos, size, pivot)


STRETCH = rect((0, 0), (1, 1))


def safe(layout):
    """The layout, laid out inside the screen's safe area."""
    return dict(layout, fitSafeArea=True)


def ui(name, layout, *components, children=(), oid=None, active=True):
    node = {"name": name, "components": [layout] + list(components)}
    if oid:
        node["id"] = oid
    if not active:
        node["active"] = False
    if children:
        node["children"] = list(children)
    return node


def image(sprite=None, color=(1, 1, 1, 1), sliced=False, **extra):
    c = {"type": "Image", "color": list(color)}
    if sprite:
        c["sprite"] = "sprites/%s.json" % sprite
    if sliced:
        c["imageType"] = "sliced"
    c.update(extra)
    return c


def text(value, size, color=(1, 1, 1, 1), **extra):
    c = {"type": "Text", "text": value, "fontSize": size, "color": list(color)}
    c.update(extra)
    return c


def label(name, value, size, layout=STRETCH, color=(1, 1, 1, 1), oid=None, **extra):
    return ui(name, layout, text(value, size, color, **extra), oid=oid)


def button(name, layout, caption, widget=None, color=(0.3, 0.75, 0.35, 1), size=64, oid=None, extra=()):
    comps = [image("rounded_panel", color, sliced=True), {"type": "Button"}]
    if widget:
        comps.append({"type": "WidgetName", "name": widget})
    comps.extend(extra)
    return ui(name, layout, *comps, children=[label("Caption", caption, size, color=(1, 1, 1, 1))], oid=oid)


def modal(name, oid, title, body, buttons, components=(), panel_size=(860, 900)):
    """A dimmed full-screen backdrop (it catches the pointer) with a centred panel."""
    return ui(name, STRETCH, image(color=(0, 0, 0, 0.55)), *components, oid=oid, active=False, children=[
        ui("Panel", safe(at((0.5, 0.5), (0, 0), panel_size)), image("rounded_panel", MODAL_PANEL, sliced=True),
           children=[
            label("Title", title, 96, rect((0, 1), (1, 1), (0, -40), (0, 140), (0.5, 1)), CREAM),
        ] + body + buttons)])


# ---- launch item pictures --------------------------------------------------------------------
# Each item's icon as sprite layers on a 128 px square (assets/sprites describes the shapes). It is
# the launch-queue icon, and drawn on a card it is the win screen's unlock picture: bright on a warm
# card as the fill, in grey on a dark card as the background.
def _darts(colour, outline):
    # Three fletched arrows flying up and to the right, side by side: a volley, not a "next" sign.
    return [{"shape": "dart", "scale": 0.8, "rotation": 45, "offset": [d, -d], "color": colour,
             "outline": 4, "outlineColor": outline} for d in (-25, 0, 25)]


ITEM_ICONS = {
    "Soldier": [{"shape": "shield", "scale": 0.9, "color": [0.3, 0.55, 0.95, 1], "outline": 6,
                 "outlineColor": [0.1, 0.18, 0.4, 1]},
                {"shape": "star", "scale": 0.4, "offset": [0, 8], "color": [1, 1, 1, 0.9]}],
    "ArrowVolley": _darts([0.95, 0.78, 0.45, 1], [0.35, 0.2, 0.08, 1]),
    "Stone": [{"shape": "rock", "scale": 0.86, "offset": [0, -6], "color": [0.56, 0.56, 0.6, 1], "outline": 5,
               "outlineColor": [0.22, 0.22, 0.26, 1]},
              {"shape": "rock", "scale": 0.4, "offset": [-16, 10], "rotation": 20, "color": [0.72, 0.72, 0.76, 1]},
              {"shape": "circle", "scale": 0.12, "offset": [20, -22], "color": [0.36, 0.36, 0.4, 1]},
              {"shape": "star", "scale": 0.36, "offset": [38, 38], "points": 8, "innerRatio": 0.4,
               "color": [1, 0.62, 0.15, 1], "outline": 2, "outlineColor": [0.6, 0.25, 0.05, 1]}],
    "Spearman": [{"shape": "circle", "scale": 0.8, "color": [0.36, 0.5, 0.78, 1], "outline": 5,
                  "outlineColor": [0.14, 0.2, 0.38, 1]},
                 {"shape": "spear", "scale": 0.95, "rotation": -35, "color": [0.9, 0.9, 0.95, 1], "outline": 2.5,
                  "outlineColor": [0.3, 0.3, 0.36, 1]}],
    "Archer": [{"shape": "star", "scale": 0.9, "color": [1, 0.84, 0.3, 1], "outline": 5,
                "outlineColor": [0.5, 0.3, 0, 1]}],
    "Bard": [{"shape": "heart", "scale": 0.85, "color": [0.95, 0.35, 0.45, 1], "outline": 5,
              "outlineColor": [0.45, 0.1, 0.15, 1]}],
}


def _on_card(layers, card, tint=None):
    # The icon shrunk onto a 160 px card; `tint` draws every layer in one colour (a silhouette).
    out = [{"shape": "roundedRect", "radius": 30, "color": card, "outline": 6,
            "outlineColor": [c * 0.6 for c in card[:3]] + [1]}]
    for layer in layers:
        layer = dict(layer)
        layer["scale"] = layer.get("scale", 1) * 0.7
        layer["offset"] = [v * 0.7 * 160 / 128 for v in layer.get("offset", [0, 0])]
        layer["outline"] = layer.get("outline", 0) * 1.2
        if tint:
            layer["color"] = tint
            layer.pop("outlineColor", None)
            layer["outline"] = 0
        out.append(layer)
    return out


def item_sprites(name):
    """Writes the item's queue icon and its two card pictures; returns the item's sprite fields."""
    layers = ITEM_ICONS[name]
    base = "sprites/items/%s" % name
    write(base + ".json", {"size": [128, 128], "layers": layers})
    write(base + "Card.json", {"size": [160, 160], "layers": _on_card(layers, [1, 0.86, 0.45, 1])})
    write(base + "CardBack.json", {"size": [160, 160],
                                   "layers": _on_card(layers, [0.2, 0.22, 0.28, 1], tint=[0.36, 0.38, 0.45, 1])})
    return {"slingshotQueueSprite": base + ".json", "sprite": base + "Card.json",
            "spriteBackground": base + "CardBack.json"}


# The slingshot's projectiles (also written as config/projectiles/*.json); templates in assets/projectiles/.
ARROW_PROJECTILE = {"damage": 10, "useParabolicTrajectory": True, "needDestroyOnCollision": False,
                    "prefab": "projectiles/Arrow.json", "trailPrefab": "projectiles/Trail.json"}
STONE_PROJECTILE = {"damage": 40, "useParabolicTrajectory": True, "needDestroyOnCollision": True,
                    "prefab": "projectiles/Stone.json"}


def burst(name, oid, color, count, speed, size, lifetime):
    """A one-shot scene effect that systems move to where it happens and play."""
    return {"name": name, "id": oid, "transform": {"position": [0, -20, 0]}, "components": [
        {"type": "ParticleSystem", "playOnAwake": False, "looping": False, "duration": lifetime,
         "emissionRate": 0, "bursts": [{"time": 0, "count": count}], "startLifetime": [0.5 * lifetime, lifetime],
         "startSpeed": speed, "startSize": size, "endSizeFactor": 0.2, "startColor": color,
         "endColor": [color[0], color[1], color[2], 0], "shape": "sphere", "gravityModifier": 0.5, "drag": 2,
         "worldSpace": True, "maxParticles": count}]}


def projectile_effects():
    return [burst("StoneFx", "stoneFx", [0.6, 0.5, 0.4, 1], 60, [3, 7], [0.2, 0.5], 1.0),
            burst("ArrowHitFx", "arrowHitFx", [0.9, 0.85, 0.7, 1], 12, [1, 3], [0.05, 0.12], 0.4),
            burst("SlingshotLoadFx", "slingshotLoadFx", [1, 0.95, 0.6, 1], 20, [1, 2], [0.05, 0.15], 0.5)]


def confetti(name, oid, x, color):
    return {"name": name, "id": oid, "components": [
        at((0.5, 1), (x, -380), (10, 10)),
        {"type": "ParticleSystem", "playOnAwake": False, "looping": False, "duration": 1.5, "emissionRate": 0,
         "bursts": [{"time": 0, "count": 60}, {"time": 0.4, "count": 40}], "startLifetime": [1.2, 2.0],
         "startSpeed": [500, 900], "startSize": [14, 26], "endSizeFactor": 0.4, "startColor": color,
         "endColor": [color[0], color[1], color[2], 0], "shape": "sphere", "gravityModifier": 60, "drag": 1.5,
         "worldSpace": False, "maxParticles": 200}]}


def level_group_popup(index):
    """One cell per level of a group; the game colours them and shows the boss looks and icons."""
    def cell(i):
        boss = i % 5 == 4  # cells 4 and 8: levels 5, 9, 14 and 18 (BOSS_LEVELS)
        return ui("Cell%d" % i, at((0, 0.5), (34 + 68 * i, 0), (64, 64)), children=[
            ui("Boss", STRETCH, image("rounded_panel", sliced=True), active=boss),
            ui("Normal", rect((0, 0), (1, 1), (0, 0), (-14, -14)), image("circle"), active=not boss),
            ui("Icon", rect((0, 0), (1, 1), (0, 0), (-22, -22)), image(color=(1, 1, 1, 0.95)), active=False),
        ])
    title = "%s组 · 第 %d 关" % ("草原" if index < LEVELS_PER_GROUP else "沙漠", index % LEVELS_PER_GROUP + 1)
    return ui("LevelGroupPopup", safe(at((0.5, 1), (0, -400), (920, 210), (0.5, 1))),
              image("rounded_panel", PANEL, sliced=True),
              {"type": "LevelGroupPopup", "cellsParent": "levelGroupCells", "groupIconImage": "groupIcon",
               "nextGroupIconImage": "nextGroupIcon"}, oid="levelGroupPopup", children=[
        label("Title", title, 48, rect((0, 1), (1, 1), (0, -6), (0, 64), (0.5, 1)), CREAM),
        ui("GroupIcon", at((0, 0), (70, 72), (96, 96)), {"type": "Image", "id": "groupIcon", "color": CREAM}),
        ui("Cells", at((0.5, 0), (0, 72), (612, 80)), oid="levelGroupCells",
           children=[cell(i) for i in range(LEVELS_PER_GROUP)]),
        ui("NextGroupIcon", at((1, 0), (-70, 72), (96, 96)),
           {"type": "Image", "id": "nextGroupIcon", "color": [0.75, 0.75, 0.8, 1]}),
    ])


def level_canvas(index):
    level_text = "关卡 %d" % (index + 1)
    top_bar = ui("TopBar", safe(rect((0, 1), (1, 1), (0, -20), (-40, 150), (0.5, 1))),
                 image("rounded_panel", PANEL, sliced=True), children=[
        label("LevelLabel", level_text, 72, color=CREAM, oid="levelLabel"),
        ui("CoinIcon", at((0, 0.5), (90, 0), (96, 96)), image("coin"), oid="coinTarget"),
        label("CoinLabel", "0", 60, at((0, 0.5), (240, 0), (180, 90)), alignment="middleLeft", oid="coinLabel"),
    ])
    # One slot per upgrade, in id order: the button (greyed while unaffordable) with its price or
    # video decoration, the maxed-out decoration beside it (shown when the button hides) and the
    # level label on top.
    upgrades = []
    for i, (widget, caption, icon) in enumerate([("upgrade.units", "士兵", "shield"), ("upgrade.hp", "生命", "heart"),
                                                 ("upgrade.damage", "伤害", "star")]):
        slot_button = button("Upgrade%d" % i, STRETCH, "", widget=widget, color=(0.22, 0.45, 0.75, 1),
                             oid="upgradeButton%d" % i,
                             extra=[{"type": "UIButtonStyle", "id": "upgradeStyle%d" % i, "autoFind": True,
                                     "grayscaleMaterial": "materials/ui/greyscale.json"}])
        slot_button["children"] = [
            ui("Icon", at((0.5, 1), (0, -92), (80, 80)), image(icon)),
            label("Effect", caption, 46, at((0.5, 0), (0, 85), (240, 56)), oid="upgradeEffect%d" % i),
            ui("Cost", at((0.5, 0), (0, 35), (240, 56)), oid="upgradeMoney%d" % i, children=[
                ui("Coin", at((0.5, 0.5), (-50, 0), (48, 48)), image("coin")),
                label("Value", "50", 44, at((0.5, 0.5), (30, 0), (110, 60)), alignment="middleLeft",
                      oid="upgradePrice%d" % i)]),
            label("Video", "视频免费", 40, at((0.5, 0), (0, 35), (240, 56)), (1, 0.85, 0.3, 1), oid="upgradeVideo%d" % i),
        ]
        slot_button["children"][-1]["active"] = False
        maxed = ui("MaxLevel", STRETCH, image("rounded_panel", (0.3, 0.32, 0.38, 1), sliced=True),
                   oid="upgradeMax%d" % i, active=False, children=[label("Caption", "已满级", 48, color=CREAM)])
        upgrades.append(ui("Slot%d" % i, at((0.5, 0.5), (-300 + 300 * i, -30), (260, 250)),
                           {"type": "UpgradePopupSlot", "id": "upgradeSlot%d" % i,
                            "buttonObject": "upgradeButton%d" % i, "buttonMoneyState": "upgradeMoney%d" % i,
                            "buttonMaxLevelState": "upgradeMax%d" % i, "buttonRewardedAdState": "upgradeVideo%d" % i,
                            "moneyLabel": "upgradePrice%d" % i, "levelLabel": "upgradeLevel%d" % i,
                            "effectLabel": "upgradeEffect%d" % i},
                           children=[slot_button, maxed,
                                     label("Level", "等级 1", 34, at((0.5, 1), (0, -24), (240, 40)), CREAM,
                                           oid="upgradeLevel%d" % i)]))
    lobby = ui("LobbyScreen", STRETCH, oid="lobbyScreen", children=[
        button("Settings", safe(at((1, 1), (-80, -250), (120, 120))), "设置", widget="lobby.settings",
               color=(0.35, 0.38, 0.48, 1), size=40),
        level_group_popup(index),
        ui("UpgradePopup", safe(at((0.5, 0), (0, 420), (1000, 380), (0.5, 0))),
           image("rounded_panel", PANEL, sliced=True),
           {"type": "UpgradePopup", "buttons": ["upgradeStyle%d" % i for i in range(3)],
            "slots": ["upgradeSlot%d" % i for i in range(3)]}, oid="upgradePopup", children=[
            label("Title", "升级", 56, rect((0, 1), (1, 1), (0, -10), (0, 70), (0.5, 1)), CREAM)] + upgrades),
        button("StartButton", safe(at((0.5, 0), (0, 200), (560, 170))), "开始", widget="lobby.start", size=88),
    ])
    # The launch queue: a column in the bottom-left corner, the loaded item at the bottom and the
    # next two above it, so that the gate and the ground in front of it (the bottom middle, where
    # the enemies stand to break it) stay in view.
    queue = ui("SlingshotQueuePopup", safe(at((0, 0), (20, 40), (160, 450), (0, 0))),
               image("rounded_panel", PANEL, sliced=True),
               {"type": "SlingshotQueuePopup", "slotIcons": ["queueSlot%d" % i for i in range(3)],
                "barImage": "queueReloadFill", "greyscaleMaterial": "materials/ui/greyscale.json"},
               oid="slingshotQueuePopup", active=False, children=[
        ui("Slot%d" % i, at((0.5, 0), (0, 115 + 125 * i + 10 * min(i, 1)),
                            (120 - 20 * min(i, 1), 120 - 20 * min(i, 1))),
           image("items/" + ["Soldier", "ArrowVolley", "Stone"][i], id="queueSlot%d" % i)) for i in range(3)] + [
        ui("Reload", rect((0, 0), (1, 0), (0, 12), (-40, 30), (0.5, 0)), image("bar", (0.2, 0.2, 0.25, 1), sliced=True),
           children=[ui("Fill", STRETCH, image("bar", (1, 0.8, 0.3, 1), imageType="filled", fillMethod="horizontal",
                                               fillAmount=1, id="queueReloadFill"))]),
    ])
    # The first-shot hint: a card in the bottom-right corner, over the wall beside the gate, where no
    # shot's path or landing marker ever is (they run from the slingshot up into the field), the
    # launch queue's counterpart in the other corner. It fades while the player holds the pointer
    # down to aim. It is part of the battle's screen, so it goes with that screen when the battle
    # ends (its entity lives until the first launch).
    hint = ui("GameHelpPopup", safe(at((1, 0), (-20, 40), (240, 300), (1, 0))),
              image("rounded_panel", PANEL, sliced=True),
              {"type": "CanvasGroup", "id": "gameHelpFade", "blocksRaycasts": False},
              {"type": "PointerHeldFade", "group": "gameHelpFade"},
              oid="gameHelpPopup", active=False, children=[
        ui("Arrow", at((0.5, 1), (0, -55), (76, 76)), image("arrow_down")),  # drag down
        label("Text", "向下拖动\n瞄准，\n松开发射", 46, rect((0, 0), (1, 1), (0, -45), (-24, -110)))])
    game = ui("GameScreen", STRETCH, {"type": "GameScreen", "progressBar": "doorBar"}, oid="gameScreen", active=False,
              children=[
        ui("DoorHealth", safe(at((0.5, 1), (60, -225), (720, 60))), image("bar", (0.15, 0.1, 0.1, 0.85), sliced=True),
           {"type": "ProgressBar", "id": "doorBar", "barImage": "doorFill"}, children=[
            ui("Fill", rect((0, 0), (1, 1), (0, 0), (-12, -12)),
               {"type": "Image", "id": "doorFill", "sprite": "sprites/bar.json", "color": [0.35, 0.85, 0.35, 1],
                "imageType": "filled", "fillMethod": "horizontal"}),
            ui("Heart", at((0, 0.5), (-10, 0), (100, 100)), image("heart"))]),
        ui("SlingshotBar", at((1, 0), (-60, 80), (60, 240), (1, 0)),
           {"type": "Image", "id": "slingshotBar", "sprite": "sprites/bar.json", "color": [1, 0.8, 0.3, 1],
            "imageType": "filled", "fillMethod": "vertical"}, active=False),
        queue,
        hint,
    ])
    # Two layouts: state 1 shows only the reward, state 2 the reward above the experience bar. Each
    # has its reward label and the point (the coin icon) where the reward coins start.
    def reward(i, y):
        return ui("Reward", at((0.5, 0.5), (0, y), (400, 110)), children=[
            ui("Coin", at((0, 0.5), (60, 0), (96, 96)), image("coin"), oid="winRewardPoint%d" % i),
            label("Value", "+25", 80, at((0, 0.5), (250, 0), (260, 110)), CREAM, alignment="middleLeft",
                  oid="winRewardLabel%d" % i)])
    win = modal("WinScreen", "winScreen", "胜利！", [
        ui("Stars", at((0.5, 1), (0, -260), (420, 130)), children=[
            ui("Star%d" % i, at((0.5, 0.5), (-140 + 140 * i, 0), (120, 120)), image("star")) for i in range(3)]),
        ui("State1", STRETCH, oid="winState1", children=[reward(0, -40)]),
        # The item being earned: its dark picture, filled from the bottom with its bright one as
        # the experience grows (the game sets both pictures from the item).
        ui("State2", STRETCH, oid="winState2", active=False, children=[
            reward(1, 60),
            ui("UnlockCard", at((0.5, 0.5), (0, -135), (230, 230)), image(id="winBarBg"), children=[
                ui("Fill", STRETCH, image(imageType="filled", fillMethod="vertical", fillOrigin=0, fillAmount=0,
                                          id="winBarFill")),
                ui("Name", at((0.5, 0), (0, 0), (230, 46), (0.5, 0)), image("rounded_panel", (0, 0, 0, 0.6), sliced=True),
                   children=[label("Label", "吟游诗人", 30, color=CREAM, oid="winUnlockLabel")])])]),
        confetti("WinFxLeft", "winFxLeft", -260, [1, 0.8, 0.25, 1]),
        confetti("WinFxRight", "winFxRight", 260, [0.45, 0.8, 1, 1]),
    ], [button("NextButton", at((0.5, 0), (0, 90), (520, 160)), "下一关", widget="win.next", size=80,
               oid="winNextButton")],
        components=[{"type": "WinScreen", "rewardsLabel": ["winRewardLabel0", "winRewardLabel1"],
                     "rewardsPoint": ["winRewardPoint0", "winRewardPoint1"], "buttonObject": "winNextButton",
                     "state1": "winState1", "state2": "winState2", "barImage": "winBarFill",
                     "barBgImage": "winBarBg", "unlockLabel": "winUnlockLabel"}])
    fail = modal("FailScreen", "failScreen", "失败", [
        ui("Icon", at((0.5, 0.5), (0, 60), (220, 220)), image("cross", (0.9, 0.3, 0.25, 1))),
        label("Text", "城门被攻破了", 60, at((0.5, 0.5), (0, -130), (700, 90)))],
        [button("RestartButton", at((0.5, 0), (0, 90), (520, 160)), "重新开始", widget="fail.restart",
                color=(0.85, 0.45, 0.2, 1), size=76)], panel_size=(860, 800))
    # Sound and music switches (their captions are rewritten by the screen with the state).
    def switch(name, caption, y, widget_id):
        node = button(name, at((0.5, 0.5), (0, y), (560, 120)), caption, color=(0.3, 0.72, 0.36, 1), size=60,
                      oid=widget_id + "Object")
        node["components"][2]["id"] = widget_id + "Button"
        node["children"][0]["components"][1]["id"] = widget_id + "Label"
        return node
    settings = modal("SettingsScreen", "settingsScreen", "设置", [
        switch("SoundSwitch", "音效：开", 250, "settingsSound"),
        switch("MusicSwitch", "音乐：开", 100, "settingsMusic"),
        ui("PrivacyLabel", at((0.5, 0.5), (0, -40), (700, 100)),
           text("隐私设置", 64, (0.6, 0.85, 1, 1), raycastTarget=True), {"type": "UiClickAction", "id": "privacyAction"}),
        ui("PrivacyLink", at((0.5, 0.5), (0, -160), (700, 100)),
           text("隐私政策", 64, (0.6, 0.85, 1, 1), raycastTarget=True),
           {"type": "TextUrlLink", "url": "https://gatesling.example.org/privacy"}),
    ], [button("CloseButton", at((0.5, 0), (0, 90), (460, 150)), "关闭", color=(0.35, 0.38, 0.48, 1), size=72,
               extra=[])], components=[{"type": "SettingsScreen", "closeButton": "settingsClose",
                                        "privacyLabelClickAction": "privacyAction",
                                        "soundButton": "settingsSoundButton", "soundLabel": "settingsSoundLabel",
                                        "musicButton": "settingsMusicButton", "musicLabel": "settingsMusicLabel"}],
        panel_size=(860, 1000))
    # The close button's Button component is referenced by id.
    settings["children"][0]["children"][-1]["components"][1]["id"] = "settingsClose"
    gdrp = modal("GdrpScreen", "gdrpScreen", "数据处理同意", [
        label("Body", "我们和我们的合作伙伴会处理设备数据，用于展示广告和改进游戏。点击“接受”即表示您同意。", 48,
              rect((0, 0), (1, 1), (0, 30), (-120, -420)), wrap=True)],
        [button("AcceptButton", at((0.5, 0), (0, 90), (520, 160)), "接受", widget="gdrp.accept", size=80)])
    debug = ui("DebugButton", safe(at((0, 1), (20, -190), (110, 70), (0, 1))), image("rounded_panel", (0.2, 0.2, 0.25, 0.5),
                                                                          sliced=True),
               {"type": "Button"}, {"type": "WidgetName", "name": "debug_window_open"}, oid="debugButton",
               children=[label("Caption", "调试", 32, color=(1, 1, 1, 0.7)),
                         # Hidden (no graphic): the debug window's "Ads Debugger" presses it.
                         {"name": "AdsDebugButton", "components": [{"type": "AdsServiceDebugButton"}]}])
    # Flying coins: icons are made under CoinFlight, whose local positions are canvas units from
    # the bottom-left corner; they start at the win screen's coin icon and fly to the coin
    # counter's icon, both taken where the canvas lays them out. Last among the children, so the
    # icons fly over the win screen. The top bar comes after the win and fail screens, so the
    # counter the coins fly to stays bright above their dimmed backdrop.
    coin_flight = ui("CoinFlight", STRETCH, {"type": "CoinPartilcesView", "id": "coinFlight",
                                             "parent": "coinIcons", "prefabs": ["coinTemplate"],
                                             "targetPositions": ["coinTarget"],
                                             "moveCurve": {"keys": [{"time": 0, "value": 0},
                                                                    {"time": 0.35, "value": 0.2},
                                                                    {"time": 0.75, "value": 0.8},
                                                                    {"time": 1, "value": 1}]}},
                     children=[ui("Icons", STRETCH, oid="coinIcons"),
                               ui("CoinTemplate", at((0, 0), (0, 0), (72, 72)), image("coin"), oid="coinTemplate",
                                  active=False)])
    return {"name": "Canvas", "id": "canvas", "components": [
        {"type": "Canvas", "referenceResolution": [1080, 1920], "screenMatchMode": "expand"},
        {"type": "UiEventEmitter"},
        {"type": "CanvasView", "id": "canvasView", "lobbyScreen": "lobbyScreen", "winScreen": "winScreen",
         "failScreen": "failScreen", "gameScreen": "gameScreen", "gdrpScreen": "gdrpScreen",
         "settingsScreen": "settingsScreen", "slingshotBarImage": "slingshotBar", "upgradePopup": "upgradePopup",
         "slingshotQueuePopup": "slingshotQueuePopup", "levelGroupPopup": "levelGroupPopup",
         "gameHelpPopup": "gameHelpPopup", "debugButton": "debugButton", "winFx": ["winFxLeft", "winFxRight"],
         "coinLabels": ["coinLabel"], "levelLabels": ["levelLabel"]},
    ], "children": [lobby, game, win, fail, top_bar, settings, gdrp, debug, coin_flight]}


# Enemy waves, designed level by level against the campaign report (tools/balance/balance.py
# --campaign: a new save played in order at three bot skills). Lanes are wave points: C in the
# middle of the field, L and R on the flanks; their places are the ones the aim range is solved for.
# A wave is (lane, delay, enemy, count): delay is seconds after the lane's previous wave (after the
# battle start for its first). The game adds to every count by the player's units level
# (WavePointSharedConfig), so buying soldiers brings bigger waves too.
LANES = {"C": (0, 32), "L": (-8, 34), "R": (8, 34)}
S, P, A, B, H, BOSS, RAIDER = "MeleeSoldier", "Spearman", "Archer", "Bard", "Horseman", "Warlord", "Raider"
LEVEL_WAVES = [
    # 1: one swordsman at a time down the middle, a long gap between: the player learns to aim and
    # let go. Two swordsmen need 20 s and more at the door to break it, and a single hit of the
    # first volley kills one: a novice who shoots at all wins. Four of them, 14 s apart: with two,
    # 12 s apart, the battle was over in 32 s, too short a first battle to find the aim; with three
    # 14 or 16 s apart a casual player's took 34-36 s; with four, 39 s.
    [("C", 3, S, 1), ("C", 14, S, 1), ("C", 14, S, 1), ("C", 14, S, 1)],
    # 2: pairs. A volley spreads over a group, so aiming at the middle of two pays.
    [("C", 3, S, 1), ("C", 10, S, 2), ("C", 10, S, 2)],
    # 3: timing. The same swordsmen come twice as fast (6 s apart): the player learns to shoot as
    # the slingshot reloads rather than wait for the field to clear.
    [("C", 3, S, 2), ("C", 6, S, 2), ("C", 6, S, 2), ("C", 6, S, 3)],
    # 4: a second lane on the right flank, and the spearman (more health, longer reach) on it. A
    # last pair of swordsmen in the middle while the spearmen come (the earlier middle waves one
    # each, so the level has no more enemies than level 5): without it no casual player's door was
    # touched.
    [("C", 3, S, 2), ("C", 9, S, 1), ("C", 9, S, 1), ("R", 10, P, 1), ("R", 9, P, 3), ("C", 10, S, 2)],
    # 5 (boss): the left flank this time, and the first boss: after the escort, the warlord, a big
    # horseman with three times a soldier's health and twice the damage, rides down the middle. Two
    # swordsmen in the third wave, not three: with three and the casual player's aim fitted to hand
    # play (2.5 m), 2.0 tries on average, 40 % first try. Swordsmen in the second wave, not spearmen:
    # once the crowd parted pressing units properly (they stand side by side at the gate instead of
    # on one spot), two spearmen took a casual player to 2.0 tries again, 50 % first try.
    [("C", 3, S, 2), ("C", 8, S, 2), ("C", 8, S, 2), ("L", 10, P, 1), ("L", 9, S, 2), ("C", 10, BOSS, 1)],
    # 6: archers. They stop short and shoot, so they are not where the swordsmen are: a second
    # target to pick. The last spear wave two strong, not three: with three it was won first try on
    # one seed of five by a casual player; the first one spearman, not two, since the raid (with
    # two, 50 % first try).
    [("C", 3, S, 2), ("C", 8, A, 2), ("C", 8, S, 3), ("C", 8, A, 2), ("R", 8, P, 1), ("R", 9, P, 2)],
    # 7: the bard. It walks with a group and makes it hit harder; it has little health, so the
    # player learns to shoot the bard first.
    [("C", 3, S, 4), ("C", 1, B, 1), ("C", 8, P, 3), ("C", 1, B, 1), ("L", 10, A, 2), ("L", 9, S, 4)],
    # 8: three lanes at once: the player has to switch sides. Small groups (two spearmen, not three):
    # with three a casual player won it first try on 2 seeds of 5.
    [("C", 3, P, 2), ("C", 9, S, 3), ("L", 6, S, 3), ("L", 9, A, 2), ("R", 9, S, 3), ("R", 9, P, 2)],
    # 9 (boss): the end of the meadow: all three lanes, then the warlord with a bard and a swordsman
    # beside it. A casual player won it first try on every seed without the swordsman; with two
    # swordsmen 2.0 tries on average, 40 % first try; with one 1.2 and 80 %. One spearman on the
    # left, not two, since the raid (with two, 30 % first try). Swordsmen in the second middle wave,
    # not spearmen, since the crowd parts pressing units (with spearmen, 1.8 tries on average).
    [("C", 3, S, 2), ("C", 8, S, 2), ("C", 8, A, 2), ("L", 6, S, 2), ("L", 9, P, 1), ("R", 10, A, 2),
     ("R", 10, S, 1), ("C", 8, BOSS, 1), ("C", 0.5, B, 1), ("C", 0.5, S, 1)],
    # 10: the desert opens with horsemen as ordinary enemies: fast, tough, and first at the gate. A
    # late pair of horsemen on the left reaches the door; the last spear wave two strong (with
    # three swordsmen beside the late horsemen, 3.4 tries on average for a casual player). Three
    # swordsmen in the second middle wave and two spearmen and two swordsmen in the first right
    # waves, not four, three and four: with those it was won first try in 30-40 % of campaigns.
    [("C", 3, H, 1), ("C", 9, S, 4), ("C", 9, H, 2), ("C", 9, S, 3), ("R", 6, P, 2), ("R", 9, S, 2),
     ("R", 9, P, 2), ("L", 10, H, 2)],
    # 11: quick waves, 5 s apart on two lanes: a test of reloading and switching. Three horsemen
    # come late on the right. From here on the late horse charges are there to reach the door: the
    # door is far stronger than the waves (DOOR_HEALTH), and without them a casual player cleared
    # levels 11-16 with the door untouched. A level never has fewer enemies than the one before it
    # (tests/client/battle), which caps them: none on 17, whose waves already come at short gaps.
    [("C", 3, S, 3), ("C", 5, S, 3), ("C", 5, P, 3), ("C", 5, S, 5), ("L", 5, P, 2), ("L", 5, A, 3),
     ("L", 5, S, 3), ("R", 30, H, 3)],
    # 12: archers behind a spear wall, a bard on the flank: what to shoot first.
    [("C", 3, P, 4), ("C", 1, A, 4), ("C", 9, P, 4), ("C", 1, A, 3), ("R", 8, S, 4), ("R", 1, B, 1),
     ("R", 9, A, 3), ("L", 24, H, 3)],
    # 13: three lanes with horsemen on the left and bards in the middle.
    [("C", 3, S, 5), ("C", 1, B, 1), ("C", 9, P, 4), ("L", 6, H, 2), ("L", 9, S, 4), ("L", 1, B, 1),
     ("R", 9, A, 4), ("R", 9, P, 4), ("R", 6, H, 2)],
    # 14 (boss): two warlords at the end, a bard riding with them. Without the bard a casual player
    # won it first try on every seed, above the boss levels' 55-80 %; six swordsmen in the second
    # left wave instead of five did not change that in 10 campaigns and left level 16's door
    # untouched in half its battles.
    [("C", 3, P, 4), ("C", 8, S, 4), ("C", 8, A, 3), ("L", 6, H, 2), ("L", 9, S, 5), ("R", 9, P, 4),
     ("R", 9, A, 3), ("C", 8, B, 1), ("C", 0.5, BOSS, 2)],
    # 15: a horse charge on every lane.
    [("C", 3, H, 2), ("C", 9, S, 5), ("C", 9, H, 3), ("C", 9, S, 4), ("L", 8, H, 2), ("L", 9, P, 4),
     ("R", 12, H, 2), ("R", 9, A, 3), ("R", 9, S, 3), ("L", 12, H, 3)],
    # 16: a long siege: six waves down the middle.
    [("C", 3, S, 4), ("C", 8, P, 4), ("C", 8, A, 3), ("C", 8, S, 4), ("C", 8, P, 4), ("C", 8, H, 3),
     ("L", 10, S, 2), ("L", 10, B, 1), ("R", 14, A, 3), ("R", 10, S, 3), ("R", 8, H, 2)],
    # 17: heavy waves at short gaps.
    [("C", 3, P, 5), ("C", 5, S, 5), ("C", 5, H, 3), ("C", 5, A, 4), ("L", 4, S, 4), ("L", 5, P, 5),
     ("R", 6, H, 2), ("R", 5, S, 4), ("R", 1, B, 1)],
    # 18 (boss): the last level of the round: everything, then two warlords with a bard (with three,
    # a casual player won it first try on one seed in five).
    [("C", 3, S, 4), ("C", 8, P, 5), ("C", 8, A, 4), ("L", 6, H, 3), ("L", 9, S, 5), ("R", 9, P, 4),
     ("R", 9, A, 4), ("R", 1, B, 2), ("C", 8, BOSS, 2), ("C", 0.5, B, 1)],
]
BOSS_LEVELS = {4, 8, 13, 17}  # indices; the level-group popup puts the skull on these cells
ENEMY_KINDS = [S, P, A, B, H, BOSS, RAIDER]

# Raids. Enemies fight the player's units wherever they are and walk to the door only while none
# is alive, and from level 4 on one of the player's units is nearly always alive: without a raid a
# casual player's door was hit in most won battles only on levels 5, 9, 15 and 18 (none at all on
# 11 and 12). So from level 4 on a raider (tools/content/make_characters.py: a fast light horseman
# who rides past the player's units and strikes only the door) comes out first, alone on a flank
# at 1 s. It reaches the gate in about 10 s and hits the door until the player's shots get it; it
# has little health and a weak blow, so what it costs is the player's attention, while the first
# waves come down the lanes. The raider is taken from one of the level's own waves, so the enemy
# count stays. With it the door is hit in 60-100 % of a casual player's won battles on levels
# 4-18 (10 campaigns).
# Measured and dropped (a casual player, 10 campaigns each): ordinary enemies in the raider's
# place, taken from the level's waves: a spearman (or one to three horsemen in the desert) at 1 s,
# or one or two with the level's last wave on another lane. The door was hit in 60-80 % of the won
# battles on most meadow levels with the spearman at 1 s, but in 0-60 % on levels 10-14 and 16
# whatever the raid (they stop at the first unit they meet), and three horsemen at 1 s took level
# 10 to 5 tries on average. The raider coming with the level's last wave hit the door every time,
# but with the waves at the gate the player's shots went to the raider there: levels 5, 6 and 9
# took 2-10 tries on average (raider health 120, 80 or 40).
# index: (lane, the row of LEVEL_WAVES[index] that gives up one enemy).
RAID = {
    3: ("R", 4), 4: ("L", 4), 5: ("R", 2), 6: ("C", 5), 7: ("L", 4), 8: ("R", 0), 9: ("L", 1),
    10: ("L", 0), 11: ("R", 0), 12: ("C", 0), 13: ("L", 4), 14: ("L", 1), 15: ("L", 0), 16: ("L", 0),
    17: ("L", 4),
}
RAID_AT = 1


def level_waves(index):
    """LEVEL_WAVES[index] with its raid."""
    rows = list(LEVEL_WAVES[index])
    if index not in RAID:
        return rows
    lane, taken = RAID[index]
    name, delay, enemy, count = rows[taken]
    assert count > 1, "level %d: the raid would empty wave %d" % (index + 1, taken)
    rows[taken] = (name, delay, enemy, count - 1)
    first = next((r for r in rows if r[0] == lane), None)
    assert first is None or first[1] > RAID_AT, "level %d: lane %s starts before the raid" % (index + 1, lane)
    if first is not None:  # the lane's first wave keeps its start
        rows[rows.index(first)] = (first[0], first[1] - RAID_AT, first[2], first[3])
    return [(lane, RAID_AT, RAIDER, 1)] + rows


def wave_points(index):
    rows = level_waves(index)
    points = []
    for lane in [name for name in "CLR" if any(r[0] == name for r in rows)]:
        x, z = LANES[lane]
        waves = [{"delay": float(delay), "prefab": "characters/game/%s.json" % kind, "count": count}
                 for name, delay, kind, count in rows if name == lane]
        points.append({"name": "WavePoint" + lane, "id": "wavePoint%d" % len(points),
                       "transform": {"position": [x, 0, z], "rotation": [0, 180, 0]},
                       "components": [{"type": "EnemyWavePoint", "list": waves}]})
    return points


# Aiming. The rig turns the camera and the slingshot together about the rubber point (its
# origin), so the launch point stays put while the aim turns. The launch speed and the pitch
# clamps are solved below from the gate and the wave points: full pitch-down lands NEAR_GATE
# metres in front of the door, over the wall, and full pitch-up lands FAR_MARGIN metres past the
# farthest wave point of any level. The preview follows a throw for 1.9 s only (13 points 0.15 s
# apart), so the far shot must get there sooner: that is what sets the launch speed, and a fast
# flat throw is also why the near shot has to point steeply down over the battlement. The rest
# aim is the middle of the clamps, and the sensitivity makes the whole pitch range a drag of
# DRAG_PIXELS (a third of a 960 px tall window; the pointer axis is 0.1 unit per pixel). Drag down
# still brings the landing point closer.
# The camera looks over the slingshot's left shoulder from behind and above: centred behind it,
# the slingshot and its load would stand between the camera and the ground in front of the door.
# tests/client/levels checks the reach, the wall clearance and what is on screen on every level.
THROW_SPEED = 24
# The pouch: the slingshot stands on a 1 m platform on the wall with its post at the wall's field
# face, so that the near shot clears the door's top by the height of a flying soldier.
RUBBER_AT = (0.0, 5.75, -2.85)
NEAR_GATE, FAR_MARGIN = 1.5, 1.0
DRAG_PIXELS = 320
CAMERA_LOCAL, CAMERA_LOCAL_ROTATION, CAMERA_FOV = [-3.0, 2.25, -6.0], [7, 12, 0], 70
GRAVITY = 9.81
SOLDIER_HIPS_HEIGHT = 0.96  # the ragdoll's hips above its root (tools/anim/make_content.py)


def _landing(pitch_up):
    """Horizontal distance from the pouch to where a throw at `pitch_up` degrees meets y = 0."""
    a = math.radians(pitch_up)
    vx, vy = THROW_SPEED * math.cos(a), THROW_SPEED * math.sin(a)
    return vx * (vy + math.sqrt(vy * vy + 2 * GRAVITY * RUBBER_AT[1])) / GRAVITY


def _pitch_for(distance):
    lo, hi = -89.0, 45.0  # the landing distance grows with the pitch over this range
    for _ in range(60):
        mid = (lo + hi) / 2
        lo, hi = (mid, hi) if _landing(mid) < distance else (lo, mid)
    return (lo + hi) / 2


def aim_limits():
    """(rest pitch down, half range) in degrees from the gate and the farthest wave point."""
    near = _pitch_for(GATE_Z + GATE_THICKNESS / 2 + NEAR_GATE - RUBBER_AT[2])
    far_x, far_z = max(((p["transform"]["position"][0], p["transform"]["position"][2])
                        for i in range(len(GROUPS) * LEVELS_PER_GROUP) for p in wave_points(i)),
                       key=lambda xz: math.hypot(xz[0], xz[1] - RUBBER_AT[2]))
    far = _pitch_for(math.hypot(far_x, far_z - RUBBER_AT[2]) + FAR_MARGIN)
    return round(-(near + far) / 2, 2), round((far - near) / 2, 2)


def camera_config():
    rest, half = aim_limits()
    # maxAngleHorizontal: the flank wave points lie some 12 degrees off the centre line.
    return rest, {"sensitivity": round(2 * half / (DRAG_PIXELS * 0.1), 2), "smoothModifier": 6,
                  "maxAngleHorizontal": 14, "maxAngleVertical": half}


# The gate line. The door is 4 m wide in a wall that runs across the whole field (the ground is
# 60 m wide), so the only way to the defended side is through the door. The wall and the door
# carry colliders: the navmesh is carved around them and nothing walks through.
GATE_Z, GATE_THICKNESS, GATE_HEIGHT, DOOR_WIDTH, FIELD_HALF_WIDTH = -3.0, 1.0, 3.0, 4.0, 30.0
# A soldier at the door deals about 10 a second and three fit at its face: the first enemies to
# arrive need some 13 s to break it, long enough for the player to answer.
# The door gets stronger level by level through both groups (no step down where the desert
# begins), as the waves grow faster than it. 400 + 80 a level, not 300 + 30: with the casual
# player's aim fitted to hand play, the weaker door fell on levels 5, 6, 9 and 18 in 2-6 tries on
# average. 120 a level, not 80, since the raids (RAID) reach it: with 80 a casual player won
# levels 6, 7, 9 and 18 first try in 30-50 % of campaigns and took 5.6 tries on level 18. Tried and
# dropped before the raids: 6 s gaps instead of 8-9 on levels 7, 12, 13 and 16 (no more door hits;
# levels 9 and 14 out of a 55-80 % first-try rate).
DOOR_HEALTH, DOOR_HEALTH_PER_LEVEL = 400, 120


def wall():
    length = FIELD_HALF_WIDTH - DOOR_WIDTH / 2
    centre = DOOR_WIDTH / 2 + length / 2
    size = [length, GATE_HEIGHT, GATE_THICKNESS]

    def segment(name, x):  # a unit box scaled to the segment, so the collider follows the mesh
        return {"name": name, "layer": WALL,
                "transform": {"position": [x, GATE_HEIGHT / 2, 0], "scale": size},
                "components": [{"type": "BoxCollider", "size": [1, 1, 1]},
                               {"type": "MeshRenderer", "mesh": "box", "sharedMaterial": "materials/level/wall.json"}]}
    return {"name": "Wall", "transform": {"position": [0, 0, GATE_Z]},
            "children": [segment("WallLeft", -centre), segment("WallRight", centre)]}


def door():
    """The door's pivot is the middle of its field-side face at ground level: it is what enemies walk
    to and measure their reach to, so it must lie within a soldier's reach of the navmesh in front."""
    face = GATE_Z + GATE_THICKNESS / 2
    body = (0, GATE_HEIGHT / 2, -GATE_THICKNESS / 2)  # the door's centre relative to its pivot
    return {"name": "Door", "id": "door", "layer": DOOR, "transform": {"position": [0, 0, face]},
            "components": [{"type": "BoxCollider", "size": [DOOR_WIDTH, GATE_HEIGHT, GATE_THICKNESS],
                            "center": list(body)}],
            "children": [mesh("DoorMesh", "box", "materials/level/door.json", body, (3.9, 3, 0.8)),
                         mesh("BeamTop", "box", "materials/level/slingshot_band.json",
                              (0, body[1] + 0.9, body[2] - 0.45), (4, 0.25, 0.15)),
                         mesh("BeamLow", "box", "materials/level/slingshot_band.json",
                              (0, body[1] - 0.7, body[2] - 0.45), (4, 0.25, 0.15))]}


# ---- scenery ----------------------------------------------------------------------------------
# What makes the field a place: a textured ground in the group's palette with lighter and darker
# patches, a dirt path from the wave points to the gate, trees or cacti, rocks, bushes, flowers,
# fences along the path near the gate and banners (blue at the gate, red where the enemy comes
# from). Decorations have no colliders (nothing walks into them, the navmesh ignores them) and stay
# off the enemies' lanes: every one keeps LANE_CLEARANCE metres from the straight line between
# each wave point and the door, and off the strip in front of the slingshot.
LANE_CLEARANCE = 5.0
SCENERY = {
    "Meadow": {"path": [0.55, 0.42, 0.27, 1], "patches": ([0.42, 0.62, 0.3, 1], [0.3, 0.48, 0.22, 1]),
               "leaves": ([0.22, 0.5, 0.2, 1], [0.3, 0.58, 0.22, 1]), "trunk": [0.42, 0.28, 0.16, 1],
               "rock": [0.55, 0.55, 0.58, 1], "flowers": ([0.98, 0.9, 0.3, 1], [0.95, 0.45, 0.6, 1], [1, 1, 1, 1]),
               "fence": [0.6, 0.45, 0.28, 1], "plants": "tree",
               "sky": {"skyTop": [0.26, 0.52, 0.9, 1], "skyHorizon": [0.8, 0.9, 0.98, 1], "skyGround": [0.5, 0.62, 0.45, 1],
                       "fogColor": [0.8, 0.9, 0.98, 1]}},
    "Desert": {"path": [0.66, 0.5, 0.32, 1], "patches": ([0.86, 0.74, 0.5, 1], [0.7, 0.58, 0.36, 1]),
               "leaves": ([0.3, 0.55, 0.3, 1], [0.36, 0.62, 0.34, 1]), "trunk": [0.5, 0.36, 0.22, 1],
               "rock": [0.76, 0.56, 0.38, 1], "flowers": ([0.95, 0.35, 0.3, 1], [1, 0.7, 0.3, 1], [0.9, 0.5, 0.8, 1]),
               "fence": [0.55, 0.4, 0.26, 1], "plants": "cactus",
               "sky": {"skyTop": [0.32, 0.55, 0.86, 1], "skyHorizon": [0.97, 0.87, 0.7, 1], "skyGround": [0.8, 0.68, 0.5, 1],
                       "fogColor": [0.95, 0.86, 0.7, 1]}},
}
TEAM_BANNER = {"player": [0.22, 0.42, 0.9, 1], "enemy": [0.85, 0.22, 0.18, 1]}


def _png(path, width, height, pixel):
    """A small RGB PNG from pixel(x, y) -> (r, g, b) in 0..255 (standard library only)."""
    import struct
    import zlib
    rows = b"".join(b"\x00" + bytes(c for x in range(width) for c in pixel(x, y)) for y in range(height))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    full = os.path.join(ASSETS, path)
    os.makedirs(os.path.dirname(full), exist_ok=True)
    with open(full, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
                chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b""))


def _value_noise(seed, size, cells):
    """Tileable smooth noise in 0..1 on a size x size grid with `cells` lattice cells a side."""
    rnd = random.Random(seed)
    lattice = [[rnd.random() for _ in range(cells)] for _ in range(cells)]

    def at(x, y):
        fx, fy = x * cells / size, y * cells / size
        x0, y0 = int(fx), int(fy)
        tx, ty = fx - x0, fy - y0
        tx, ty = tx * tx * (3 - 2 * tx), ty * ty * (3 - 2 * ty)
        a, b = lattice[y0 % cells][x0 % cells], lattice[y0 % cells][(x0 + 1) % cells]
        c, d = lattice[(y0 + 1) % cells][x0 % cells], lattice[(y0 + 1) % cells][(x0 + 1) % cells]
        return (a + (b - a) * tx) * (1 - ty) + (c + (d - c) * tx) * ty
    return at


def ground_texture(group):
    """Grass or sand detail: two octaves of noise and fine speckle, multiplied onto the colour."""
    size = 128
    big, small = _value_noise(sum(map(ord, group["name"])), size, 4), _value_noise(7, size, 16)
    rnd = random.Random(group["name"])
    speckle = [[rnd.random() for _ in range(size)] for _ in range(size)]
    desert = group["name"] == "Desert"

    def pixel(x, y):
        v = 0.78 + 0.14 * big(x, y) + 0.08 * small(x, y) - (0.06 if speckle[y][x] > 0.93 else 0.0)
        if desert:  # wind ripples across the sand
            v -= 0.05 * max(0.0, math.sin((x * 0.35 + 6 * big(x, y)) * 1.0))
        return tuple(int(255 * max(0.0, min(1.0, v))) for _ in range(3))
    path = "sprites/ground/%s.png" % group["name"].lower()
    _png(path, size, size, pixel)
    return path


def ground_material(group):
    colour = [min(1.0, c * 1.18) for c in group["ground"][:3]] + [1]  # the texture darkens by ~0.85
    return {"shader": "lit", "color": colour, "texture": ground_texture(group), "uvScale": [1, 1]}


def scenery_materials():
    for group in GROUPS:
        look = SCENERY[group["name"]]
        key = group["name"].lower()
        colours = {"path": look["path"], "trunk": look["trunk"], "rock": look["rock"], "fence": look["fence"],
                   "patch0": look["patches"][0], "patch1": look["patches"][1],
                   "leaves0": look["leaves"][0], "leaves1": look["leaves"][1]}
        colours.update({"flower%d" % i: c for i, c in enumerate(look["flowers"])})
        for name, colour in colours.items():
            entry = {"shader": "lit", "color": colour}
            if name.startswith(("patch", "path", "flower")):
                entry["castShadows"] = False
            write("materials/scenery/%s_%s.json" % (key, name), entry)
    for team, colour in TEAM_BANNER.items():
        write("materials/scenery/banner_%s.json" % team, {"shader": "lit", "color": colour})
    write("materials/scenery/pole.json", {"shader": "lit", "color": [0.35, 0.26, 0.18, 1]})
    write("materials/scenery/gold.json", {"shader": "lit", "color": [0.95, 0.76, 0.25, 1]})


def _lane_distance(x, z, lanes):
    best = 1e9
    for (ax, az), (bx, bz) in lanes:
        dx, dz = bx - ax, bz - az
        t = max(0.0, min(1.0, ((x - ax) * dx + (z - az) * dz) / (dx * dx + dz * dz)))
        best = min(best, math.hypot(x - (ax + t * dx), z - (az + t * dz)))
    return best


def scenery(index, waves):
    group = GROUPS[index // LEVELS_PER_GROUP]
    look, key = SCENERY[group["name"]], group["name"].lower()
    mat = lambda name: "materials/scenery/%s_%s.json" % (key, name)  # noqa: E731
    rnd = random.Random(1000 + index)
    door_at = (0.0, GATE_Z + GATE_THICKNESS / 2)
    points = [(p["transform"]["position"][0], p["transform"]["position"][2]) for p in waves]
    lanes = [(p, door_at) for p in points]
    out = []

    def free(x, z, clearance=LANE_CLEARANCE):
        if _lane_distance(x, z, lanes) < clearance:
            return False
        if z < 6 and abs(x) < 10:  # the slingshot's view of the gate
            return False
        return all(math.hypot(x - ox, z - oz) > r for ox, oz, r in taken)

    taken = []

    def place(count, radius, make, x_range=(-28, 28), z_range=(0, 44), clearance=LANE_CLEARANCE):
        made = 0
        for _ in range(count * 30):
            if made == count:
                break
            x, z = rnd.uniform(*x_range), rnd.uniform(*z_range)
            if not free(x, z, clearance):
                continue
            taken.append((x, z, radius))
            out.append(make(len(out), x, z))
            made += 1

    def patch(i, x, z):
        r = rnd.uniform(3, 7)
        return mesh("Patch%d" % i, "cylinder", mat("patch%d" % (i % 2)), (x, 0.004 + 0.001 * (i % 3), z),
                    (r * 2, 0.002, r * rnd.uniform(1.2, 1.8)), (0, rnd.uniform(0, 180), 0))

    def tree(i, x, z):
        h = rnd.uniform(0.85, 1.3)
        kids = [mesh("Trunk", "cylinder", mat("trunk"), (0, 1.0 * h, 0), (0.35 * h, 1.0 * h, 0.35 * h)),
                mesh("Crown", "sphere", mat("leaves0"), (0, 2.7 * h, 0), (2.4 * h, 2.2 * h, 2.4 * h)),
                mesh("CrownTop", "sphere", mat("leaves1"), (0.3 * h, 3.6 * h, -0.2 * h), (1.5 * h, 1.4 * h, 1.5 * h))]
        return {"name": "Tree%d" % i, "transform": {"position": [x, 0, z], "rotation": [0, rnd.uniform(0, 360), 0]},
                "children": kids}

    def cactus(i, x, z):
        h = rnd.uniform(0.8, 1.3)
        kids = [mesh("Stem", "capsule", mat("leaves0"), (0, 1.3 * h, 0), (0.55 * h, 1.3 * h, 0.55 * h)),
                mesh("ArmL", "capsule", mat("leaves1"), (-0.55 * h, 1.5 * h, 0), (0.35 * h, 0.5 * h, 0.35 * h)),
                mesh("ArmLJoin", "capsule", mat("leaves1"), (-0.32 * h, 1.1 * h, 0), (0.3 * h, 0.3 * h, 0.3 * h),
                     (0, 0, 90)),
                mesh("ArmR", "capsule", mat("leaves1"), (0.55 * h, 1.9 * h, 0), (0.3 * h, 0.45 * h, 0.3 * h)),
                mesh("ArmRJoin", "capsule", mat("leaves1"), (0.32 * h, 1.55 * h, 0), (0.26 * h, 0.28 * h, 0.26 * h),
                     (0, 0, 90))]
        return {"name": "Cactus%d" % i, "transform": {"position": [x, 0, z], "rotation": [0, rnd.uniform(0, 360), 0]},
                "children": kids}

    def rock(i, x, z):
        s = rnd.uniform(0.6, 1.6)
        return {"name": "Boulder%d" % i, "transform": {"position": [x, 0.25 * s, z]}, "children": [
            mesh("Stone", "sphere", mat("rock"), (0, 0, 0), (1.6 * s, 1.0 * s, 1.3 * s), (0, rnd.uniform(0, 180), 8)),
            mesh("Pebble", "sphere", mat("rock"), (0.9 * s, -0.1 * s, 0.4 * s), (0.6 * s, 0.45 * s, 0.5 * s))]}

    def bush(i, x, z):
        s = rnd.uniform(0.7, 1.2)
        return mesh("Bush%d" % i, "sphere", mat("leaves1"), (x, 0.35 * s, z), (1.6 * s, 1.0 * s, 1.4 * s))

    def flowers(i, x, z):
        kids = [mesh("Bloom%d" % k, "sphere", mat("flower%d" % ((i + k) % 3)),
                     (rnd.uniform(-1, 1), 0.12, rnd.uniform(-1, 1)), (0.22, 0.18, 0.22)) for k in range(4)]
        for kid in kids:
            kid["components"][0]["castShadows"] = False
        return {"name": "Flowers%d" % i, "transform": {"position": [x, 0, z]}, "children": kids}

    # The path: packed dirt from the wave points to the gate, with stones along its edges.
    for p, (px, pz) in enumerate(points):
        dx, dz = door_at[0] - px, door_at[1] - pz
        length = math.hypot(dx, dz)
        out.append(mesh("Path%d" % p, "box", mat("path"), ((px + door_at[0]) / 2, 0.012, (pz + door_at[1]) / 2),
                        (3.4, 0.02, length), (0, math.degrees(math.atan2(dx, dz)), 0)))
    # Fences along the last stretch before the gate, outside the lane.
    for side in (-1, 1):
        for k in range(5):
            z = 2.0 + 3.0 * k
            x = side * (LANE_CLEARANCE + 2.5 + 0.4 * k)
            out.append(mesh("FencePost%d%s" % (k, "LR"[side > 0]), "box", mat("fence"), (x, 0.5, z), (0.16, 1.0, 0.16)))
            if k < 4:
                out.append(mesh("FenceRail%d%s" % (k, "LR"[side > 0]), "box", mat("fence"), (x + side * 0.2, 0.7, z + 1.5),
                                (0.08, 0.12, 3.05), (0, -side * 7.6, 0)))
    # Banners: blue beside the gate, red behind each wave point.
    def banner(name, x, z, team, yaw):
        return {"name": name, "transform": {"position": [x, 0, z], "rotation": [0, yaw, 0]}, "children": [
            mesh("Pole", "cylinder", "materials/scenery/pole.json", (0, 2.0, 0), (0.14, 2.0, 0.14)),
            mesh("Knob", "sphere", "materials/scenery/gold.json", (0, 4.05, 0), (0.26, 0.26, 0.26)),
            mesh("Flag", "box", "materials/scenery/banner_%s.json" % team, (0.62, 3.3, 0), (1.1, 1.2, 0.05)),
            mesh("Tail", "box", "materials/scenery/banner_%s.json" % team, (0.62, 2.55, 0), (0.7, 0.35, 0.05))]}
    out += [banner("BannerGateL", -4.4, -2.0, "player", 0), banner("BannerGateR", 4.4, -2.0, "player", 180)]
    for gate_banner in out[-2:]:
        gate_banner["transform"]["scale"] = [0.7, 0.7, 0.7]
    for p, (px, pz) in enumerate(points):
        out.append(banner("BannerEnemy%d" % p, px + 2.6, pz + 3.0, "enemy", 180))
    taken.extend([(-4.4, -2.0, 1.5), (4.4, -2.0, 1.5)] + [(px + 2.6, pz + 3.0, 1.5) for px, pz in points])

    plant = tree if look["plants"] == "tree" else cactus
    place(10, 3.0, plant)
    place(4, 3.0, plant, z_range=(40, 46), x_range=(-20, 20), clearance=3.0)  # a line behind the enemy
    place(7, 1.8, rock)
    place(6 if plant is tree else 3, 1.4, bush)
    place(8, 1.2, flowers)
    for k in range(9):  # ground patches may lie under the lanes: they are paint, not things
        x, z = rnd.uniform(-26, 26), rnd.uniform(-1, 44)
        out.append(patch(len(out), x, z))
    return out


def level_scene(index):
    group = GROUPS[index // LEVELS_PER_GROUP]
    local = index % LEVELS_PER_GROUP
    ground = "materials/level/ground_%s.json" % group["name"].lower()
    # Later levels of a group put a few rocks on the field for the enemies to walk around.
    rocks = []
    for r in range(local // 3):
        x = (-6 + 6 * r) * (1 if local % 2 == 0 else -1)
        rocks.append({
            "name": "Rock%d" % (r + 1), "layer": GROUND,
            "transform": {"position": [x, 0.75, 14 + 3 * r], "rotation": [0, 25 * r, 0]},
            "components": [{"type": "BoxCollider", "size": [2.2, 1.5, 2.2]},
                           {"type": "MeshRenderer", "mesh": "box", "sharedMaterial": "materials/level/rock.json"}],
        })
    waves = wave_points(index)
    rest_pitch, camera = camera_config()
    objects = [
        {"name": "Level", "components": [
            # Lets a level be opened first (--scene): the services are created here when missing.
            {"type": "ServicesInit", "netServicesPrefab": "config/ads/NetServices.json"},
            {"type": "GameStartup", "sceneData": "sceneData", "config": "config/Config.json",
             "canvasView": "canvasView", "uiEmitter": "canvas"},
            {"type": "SceneData", "id": "sceneData", "cameraTransform": "cameraRig", "door": "door",
             "slingshotView": "slingshot", "doorHealth": DOOR_HEALTH + DOOR_HEALTH_PER_LEVEL * index, "coinPartilcesView": "coinFlight",
             "enemyWavePoints": [point["id"] for point in waves],
             "stoneFx": "stoneFx", "arrowHitFx": "arrowHitFx", "slingshotCreateProjectileFx": "slingshotLoadFx",
             "projectileTrailPrefab": "projectiles/Trail.json",
             "cameraConfig": camera},
        ]},
        {"name": "CameraRig", "id": "cameraRig",
         "transform": {"position": list(RUBBER_AT), "rotation": [rest_pitch, 0, 0]}, "children": [
            {"name": "Main Camera", "transform": {"position": CAMERA_LOCAL, "rotation": CAMERA_LOCAL_ROTATION},
             "components": [{"type": "Camera", "fieldOfView": CAMERA_FOV, "farClipPlane": 200,
                             "backgroundColor": [0.55, 0.75, 0.95, 1]}]},
            # A child of the rig, so aiming turns the slingshot and its launch direction with the camera.
            # Its rubber point is the rig's origin; the model stands upright at the rest aim.
            {"name": "Slingshot", "id": "slingshotObject",
             "components": [{"type": "SlingshotView", "id": "slingshot", "rabberPoint": "rubberPoint",
                             "throwForce": THROW_SPEED,
                             # a loaded unit hangs by its hips in the pouch, so its hips fly the preview's path
                             "characterrRabberOffset": [0, -SOLDIER_HIPS_HEIGHT, 0], "trajectoryView": "trajectoryLine",
                             "trajectotyMarkerGroundMask": mask(GROUND), "trajectoryMarker": "trajectoryMarker",
                             "arrowConfig": ARROW_PROJECTILE, "stoneConfig": STONE_PROJECTILE}],
             "children": [
                {"name": "RubberPoint", "id": "rubberPoint"},
                {"name": "Model", "transform": {"rotation": [-rest_pitch, 0, 0]}, "children": [
                    {"name": "Base", "transform": {"position": [0, -1.75, 0.35]}, "children": [
                        mesh("Post", "cylinder", "materials/level/slingshot_wood.json", (0, 0.5, 0), (0.3, 0.5, 0.3)),
                        mesh("ForkLeft", "cylinder", "materials/level/slingshot_wood.json", (-0.2, 1.4, 0), (0.2, 0.45, 0.2), (0, 0, 25)),
                        mesh("ForkRight", "cylinder", "materials/level/slingshot_wood.json", (0.2, 1.4, 0), (0.2, 0.45, 0.2), (0, 0, -25)),
                        mesh("Pouch", "box", "materials/level/slingshot_band.json", (0, 1.75, -0.35), (0.35, 0.18, 0.18)),
                    ]}]},
            ]},
        ]},
        # The platform the slingshot's post stands on (1.75 m below the pouch); no collider, so
        # nothing launched can catch on it.
        mesh("SlingshotPlatform", "box", "materials/level/slingshot_band.json",
             (0, (GATE_HEIGHT + RUBBER_AT[1] - 1.75) / 2, GATE_Z), (0.9, RUBBER_AT[1] - 1.75 - GATE_HEIGHT, GATE_THICKNESS * 0.9)),
        {"name": "TrajectoryLine", "active": False, "components": [
            {"type": "LineRenderer", "id": "trajectoryLineRenderer", "startWidth": 0.22, "endWidth": 0.14,
             "startColor": [1, 0.95, 0.6, 0.95], "endColor": [1, 0.75, 0.2, 0.8]},
            {"type": "TrajectoryLine", "id": "trajectoryLine", "lineRenderer": "trajectoryLineRenderer"}]},
        {"name": "TrajectoryMarker", "id": "trajectoryMarker", "active": False, "transform": {"position": [0, 100, 0]},
         "children": [mesh("MarkerRing", "cylinder", "materials/level/trajectory_marker.json", (0, 0.03, 0),
                           (2.0, 0.02, 2.0)),
                      mesh("MarkerCentre", "cylinder", "materials/level/trajectory_marker_centre.json", (0, 0.05, 0),
                           (1.1, 0.02, 1.1))]},
        {"name": "Sun", "transform": {"rotation": [50, -30, 0]},
         "components": [{"type": "Light", "intensity": 1.1, "shadows": True}]},
        {"name": "Ground", "layer": GROUND, "transform": {"position": [0, 0, 15]}, "components": [
            {"type": "BoxCollider", "size": [60, 1, 60], "center": [0, -0.5, 0]}],
         "children": [mesh("GroundMesh", "plane", ground, scale=(6, 1, 6))]},
        wall(),
        door(),
    ] + rocks + waves + scenery(index, waves) + projectile_effects() + [level_canvas(index)]
    write("scenes/%s.json" % level_name(index), {"objects": objects,
                                                 "settings": {"render": SCENERY[group["name"]]["sky"]}})


def init_scene():
    # The persistent services object the first scene instantiates once.
    write("config/ads/NetServices.json", {
        "name": "NetServices",
        "components": [
            {"type": "AdsService", "config": "config/Config.json"},
            {"type": "NetServicesInit",
             "analyticsReporterPrefab": "config/ads/AnalyticsReporter.json",
             "attributionPrefab": "config/ads/AttributionSdk.json",
             "thirdAnalyticsPrefab": "config/ads/ThirdAnalyticsSdk.json"},
            {"type": "SdkOverlay"},
        ],
    })
    write("scenes/Init.json", {"objects": [
        {"name": "Init", "components": [
            {"type": "ServicesInit", "netServicesPrefab": "config/ads/NetServices.json"},
            {"type": "AppInitStartup", "config": "config/Config.json"},
        ]},
        {"name": "Main Camera", "transform": {"position": [0, 0, -10]},
         "components": [{"type": "Camera", "backgroundColor": [0.16, 0.2, 0.3, 1]}]},
        # The loading screen shown while the advert SDK starts.
        {"name": "Canvas", "components": [{"type": "Canvas", "referenceResolution": [1080, 1920],
                                                  "screenMatchMode": "expand"}], "children": [
            {"name": "Title", "components": [
                {"type": "RectTransform", "anchorMin": [0, 0.5], "anchorMax": [1, 0.5],
                 "anchoredPosition": [0, 260], "sizeDelta": [0, 200]},
                {"type": "Text", "text": "gatesling", "fontSize": 150, "color": [1, 0.86, 0.35, 1]}]},
            {"name": "Loading", "components": [
                {"type": "RectTransform", "anchorMin": [0, 0.5], "anchorMax": [1, 0.5],
                 "anchoredPosition": [0, -60], "sizeDelta": [0, 100]},
                {"type": "Text", "text": "加载中…", "fontSize": 64, "color": [0.85, 0.88, 0.95, 1]}]},
        ]},
    ], "settings": {"render": {"skyTop": [0.18, 0.24, 0.42, 1], "skyHorizon": [0.3, 0.36, 0.55, 1],
                               "skyGround": [0.3, 0.36, 0.55, 1]}}})


if __name__ == "__main__":
    materials()
    config()
    init_scene()
    for i in range(len(GROUPS) * LEVELS_PER_GROUP):
        level_scene(i)
    print("wrote config, materials, Init and %d level scenes under %s" % (len(GROUPS) * LEVELS_PER_GROUP, ASSETS))
