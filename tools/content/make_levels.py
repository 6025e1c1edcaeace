#!/usr/bin/env python3
"""Writes the level scenes, the first scene and the level configuration under assets/.

The level layouts are data: this script is only the quickest way to keep eighteen scenes
consistent. Edit the tables below and run it again; hand edits to the generated files are
overwritten. Usage: tools/content/make_levels.py [ASSETS_DIR]
"""
import json
import os
import sys

ASSETS = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..", "assets")

# Physics layers (assets/physics/layers.json) and their masks.
GROUND, PLAYER_CHAR, ENEMY_CHAR, DOOR = 0, 10, 11, 12


def mask(*layers):
    value = 0
    for layer in layers:
        value |= 1 << layer
    return value


# Two level groups of nine levels; each group has its own ground look.
GROUPS = [
    {"name": "Meadow", "ground": [0.36, 0.55, 0.27, 1], "grid": [0.28, 0.45, 0.2, 0.35]},
    {"name": "Desert", "ground": [0.78, 0.66, 0.42, 1], "grid": [0.66, 0.54, 0.33, 0.35]},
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
        write("materials/level/ground_%s.json" % key,
              {"shader": "lit", "color": group["ground"], "gridSpacing": 2.0, "gridColor": group["grid"]})
    write("materials/level/door.json", {"shader": "lit", "color": [0.45, 0.29, 0.16, 1]})
    write("materials/level/wall.json", {"shader": "lit", "color": [0.62, 0.6, 0.56, 1]})
    write("materials/level/slingshot_wood.json", {"shader": "lit", "color": [0.55, 0.36, 0.2, 1]})
    write("materials/level/slingshot_band.json", {"shader": "lit", "color": [0.25, 0.18, 0.12, 1]})
    write("materials/level/rock.json", {"shader": "lit", "color": [0.5, 0.5, 0.52, 1]})


def config():
    levels = [level_name(i) for i in range(len(GROUPS) * LEVELS_PER_GROUP)]
    write("config/LevelGroupConfig.json", {
        "$type": "LevelGroupConfig",
        "passedColor": [0.35, 0.75, 0.35, 1],
        "currentColor": [1.0, 0.82, 0.2, 1],
        "nextColor": [0.55, 0.55, 0.6, 1],
        "groups": [{"levels": levels[g * LEVELS_PER_GROUP:(g + 1) * LEVELS_PER_GROUP]} for g in range(len(GROUPS))],
    })
    items = [
        ("Soldier", "Unit"), ("ArrowVolley", "Arrow"), ("Stone", "Stone"), ("Spearman", "Unit"),
        ("Archer", "Unit"), ("Bard", "Unit"),
    ]
    for name, kind in items:
        write("config/items/%s.json" % name, {"$type": "PlayerLockItemConfig", "type": kind})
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
    write("config/projectiles/Arrow.json", {"$type": "CharacterProjectileConfig", "damage": 10,
                                            "useParabolicTrajectory": True, "needDestroyOnCollision": False})
    write("config/projectiles/Stone.json", {"$type": "CharacterProjectileConfig", "damage": 40,
                                            "useParabolicTrajectory": True, "needDestroyOnCollision": True})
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
        "enemyMask": [mask(GROUND, ENEMY_CHAR), mask(GROUND, PLAYER_CHAR, DOOR)],
        "playerControllType": "A",
        "stoneMask": mask(ENEMY_CHAR),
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
    objects = [
        {"name": "Level", "components": [
            # Lets a level be opened first (--scene): the services are created here when missing.
            {"type": "ServicesInit", "netServicesPrefab": "config/ads/NetServices.json"},
            {"type": "GameStartup", "sceneData": "sceneData", "config": "config/Config.json"},
            {"type": "SceneData", "id": "sceneData", "cameraTransform": "cameraRig", "door": "door",
             "slingshotView": "slingshot", "doorHealth": 100 + 10 * local,
             "cameraConfig": {"sensitivity": 3, "smoothModifier": 4, "maxAngleHorizontal": 60, "maxAngleVertical": 60}},
        ]},
        {"name": "CameraRig", "id": "cameraRig", "transform": {"position": [0, 2.5, -4]}, "children": [
            {"name": "Main Camera", "transform": {"position": [0, 5.5, -7], "rotation": [28, 0, 0]},
             "components": [{"type": "Camera", "fieldOfView": 60, "farClipPlane": 200,
                             "backgroundColor": [0.55, 0.75, 0.95, 1]}]},
        ]},
        {"name": "Sun", "transform": {"rotation": [50, -30, 0]},
         "components": [{"type": "Light", "intensity": 1.1, "shadows": True}]},
        {"name": "Ground", "layer": GROUND, "transform": {"position": [0, 0, 15]}, "components": [
            {"type": "BoxCollider", "size": [60, 1, 60], "center": [0, -0.5, 0]}],
         "children": [mesh("GroundMesh", "plane", ground, scale=(6, 1, 6))]},
        {"name": "Wall", "transform": {"position": [0, 1.5, -3]}, "children": [
            mesh("WallLeft", "box", "materials/level/wall.json", (-6, 0, 0), (8, 3, 1)),
            mesh("WallRight", "box", "materials/level/wall.json", (6, 0, 0), (8, 3, 1)),
        ]},
        {"name": "Door", "id": "door", "layer": DOOR, "transform": {"position": [0, 1.5, -3]},
         "components": [{"type": "BoxCollider", "size": [4, 3, 1]}],
         "children": [mesh("DoorMesh", "box", "materials/level/door.json", scale=(3.9, 3, 0.8)),
                      mesh("BeamTop", "box", "materials/level/slingshot_band.json", (0, 0.9, -0.45), (4, 0.25, 0.15)),
                      mesh("BeamLow", "box", "materials/level/slingshot_band.json", (0, -0.7, -0.45), (4, 0.25, 0.15))]},
        {"name": "Slingshot", "id": "slingshot", "transform": {"position": [0, 3, -3]}, "children": [
            mesh("Post", "cylinder", "materials/level/slingshot_wood.json", (0, 0.5, 0), (0.3, 0.5, 0.3)),
            mesh("ForkLeft", "cylinder", "materials/level/slingshot_wood.json", (-0.2, 1.4, 0), (0.2, 0.45, 0.2), (0, 0, 25)),
            mesh("ForkRight", "cylinder", "materials/level/slingshot_wood.json", (0.2, 1.4, 0), (0.2, 0.45, 0.2), (0, 0, -25)),
            mesh("Pouch", "box", "materials/level/slingshot_band.json", (0, 1.75, -0.35), (0.35, 0.18, 0.18)),
        ]},
    ] + rocks
    write("scenes/%s.json" % level_name(index), {"objects": objects})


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
        {"name": "Canvas", "components": [{"type": "Canvas", "referenceResolution": [1080, 1920]}], "children": [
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
