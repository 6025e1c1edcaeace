#!/usr/bin/env python3
"""Writes the game's character and ragdoll-body templates under assets/characters/game/.

They are the mannequin content (assets/characters/Mannequin.json, MannequinRagdoll.json) with the
game's behaviours on top. The mannequin trees are copied rather than nested because the game's
fields name parts inside them (body mesh, hand, hips marker, bone bodies) and ids are local to a
file. Edit the table below and run it again; hand edits to the generated files are overwritten.
Usage: tools/content/make_characters.py [ASSETS_DIR]
"""
import copy
import json
import os
import sys

ASSETS = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..", "assets")
MAT = "characters/materials/"
GROUND_LAYER, CHARACTER_LAYER, PUPPET_LAYER, EYE_AREA_A = 0, 10, 8, 14

MARKER = "characters/game/BardAllyFx.json"

# name, controller, attack type, reach (m), health, damage, extra CharacterView fields, eye-area radius
# (m; None: no eye area). Only the bard's aura reads an eye area, so only the bard carries one: every
# volume is a trigger that the physics step tests against each unit of its team.
CHARACTERS = [
    ("MeleeSoldier", "Melee", "Melee", 1.2, 100, 10, {}, None),
    ("Spearman", "Melee", "Melee", 1.8, 120, 12, {"blowSound": "spear_hit"}, None),
    ("Archer", "Bow", "Remote", 8.0, 70, 5,
     {"projectile": {"damage": 10, "useParabolicTrajectory": True, "prefab": "projectiles/Arrow.json",
                     "trailPrefab": "projectiles/Trail.json"}}, None),
    ("Bard", "Bard", "None", 1.0, 60, 0,
     {"aiType": "Bard", "useIncreaseDamageAbility": True, "bardFxForAlly": MARKER}, 4.0),
]


def read(path):
    with open(os.path.join(ASSETS, path), encoding="utf-8") as f:
        return json.load(f)


def write(path, data):
    full = os.path.join(ASSETS, path)
    os.makedirs(os.path.dirname(full), exist_ok=True)
    with open(full, "w", encoding="utf-8") as f:
        json.dump(data, f, indent=2)
        f.write("\n")


def find(node, name):
    if node.get("name") == name:
        return node
    for child in node.get("children", []):
        found = find(child, name)
        if found:
            return found
    return None


def tag(node, name, ident):
    found = find(node, name)
    if found is None:
        sys.exit("mannequin has no part named %s" % name)
    found["id"] = ident
    return found


# The floating health bar: a small world-space canvas above the head (100 canvas units a metre),
# a metre wide and thin, clear of the head, so that in a crowd each bar still reads as its unit's.
# The bar object turns its +Z to look at the camera's position every frame; the canvas under it is
# turned round so its front (seen along its +Z) faces the camera and the fill runs left to right on
# screen. Fill colour by team id (player, enemy).
def health_bar():
    return {"name": "HealthBar", "transform": {"position": [0, 2.45, 0]},
            "components": [{"type": "HealthBar_InstanceCanvas", "id": "healthBar", "barImage": "healthBarFill",
                            "teamColors": [[0.3, 0.85, 0.35, 1], [0.92, 0.26, 0.2, 1]]}],
            "children": [{"name": "Canvas", "transform": {"rotation": [0, 180, 0], "scale": [0.01, 0.01, 0.01]},
                          "components": [{"type": "RectTransform", "sizeDelta": [100, 16]},
                                         {"type": "Canvas", "renderMode": "worldSpace"}],
                          "children": [
                              {"name": "Track", "components": [
                                  {"type": "Image", "sprite": "sprites/bar.json", "imageType": "sliced",
                                   "color": [0.08, 0.06, 0.06, 0.8], "raycastTarget": False}]},
                              {"name": "Fill", "components": [
                                  {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1],
                                   "sizeDelta": [-4, -4]},
                                  {"type": "Image", "id": "healthBarFill", "sprite": "sprites/bar.json",
                                   "imageType": "filled", "fillMethod": "horizontal", "fillOrigin": 0,
                                   "color": [0.92, 0.26, 0.2, 1], "raycastTarget": False}]}]}]}


# ---- looks: the team colour on the whole figure and a silhouette per kind ----------------------
# Every part of the mannequin in its neutral body material wears the team colour too (the view's
# teamRenderers follow its body material), so red and blue read on arms and legs, not only the
# torso. Each kind carries its own gear, built from primitives on its bones, so a sword and shield,
# a spear, a bow and a lute tell the units apart at a glance. The figure is drawn a little larger
# than the collider it stands in, so it reads across the field.
FIGURE_SCALE = 1.2
TEAM_PARTS = ("PelvisMesh", "BellyMesh", "UpperArmMesh", "LowerArmMesh", "UpperLegMesh", "LowerLegMesh")
METAL, WOOD, LEATHER, GOLD, CLOTH = (MAT + n + ".json" for n in ("PropMetal", "PropWood", "PropLeather", "PropGold",
                                                                  "PropCloth"))


def prop(name, mesh, pos, scale, material, rot=(0, 0, 0)):
    return {"name": name, "transform": {"position": list(pos), "rotation": list(rot), "scale": list(scale)},
            "components": [{"type": "MeshRenderer", "mesh": mesh, "sharedMaterial": material}]}


# bone name -> props, per kind. Hands hang along -Y with the palm inwards; +Z is forward.
GEAR = {
    "MeleeSoldier": {
        "Hand.R": [prop("SwordGrip", "cylinder", (0, -0.06, 0.02), (0.035, 0.07, 0.035), LEATHER, (90, 0, 0)),
                   prop("SwordGuard", "box", (0, -0.06, 0.1), (0.2, 0.04, 0.04), GOLD),
                   prop("SwordBlade", "box", (0, -0.06, 0.45), (0.05, 0.015, 0.66), METAL)],
        "LowerArm.L": [prop("Shield", "cylinder", (-0.08, -0.14, 0.02), (0.5, 0.025, 0.5), WOOD, (0, 0, 90)),
                       prop("ShieldRim", "cylinder", (-0.095, -0.14, 0.02), (0.54, 0.012, 0.54), METAL, (0, 0, 90)),
                       prop("ShieldBoss", "sphere", (-0.11, -0.14, 0.02), (0.12, 0.12, 0.12), GOLD)],
        "Head": [prop("Helmet", "sphere", (0, 0.17, 0.0), (0.27, 0.2, 0.28), METAL)],
    },
    "Spearman": {
        "Hand.R": [prop("SpearShaft", "cylinder", (0, -0.06, 0.35), (0.04, 1.1, 0.04), WOOD, (90, 0, 0)),
                   prop("SpearTip", "cone", (0, -0.06, 1.55), (0.09, 0.26, 0.05), METAL, (90, 0, 0))],
        "Head": [prop("Helmet", "cone", (0, 0.3, 0.0), (0.3, 0.3, 0.3), METAL),
                 prop("Plume", "box", (0, 0.46, -0.02), (0.03, 0.12, 0.16), CLOTH)],
    },
    "Archer": {
        "Hand.L": [prop("BowGrip", "box", (0, -0.06, 0.04), (0.04, 0.14, 0.04), LEATHER),
                   prop("BowUpper", "box", (0, 0.16, 0.1), (0.035, 0.36, 0.035), WOOD, (-20, 0, 0)),
                   prop("BowLower", "box", (0, -0.28, 0.1), (0.035, 0.36, 0.035), WOOD, (20, 0, 0)),
                   prop("BowString", "box", (0, -0.06, 0.0), (0.008, 0.8, 0.008), CLOTH)],
        "Chest": [prop("Quiver", "cylinder", (0.1, 0.2, -0.16), (0.12, 0.22, 0.12), LEATHER, (0, 0, 18)),
                  prop("Fletching", "box", (0.17, 0.44, -0.16), (0.1, 0.08, 0.04), CLOTH, (0, 0, 18))],
        "Head": [prop("Hood", "cone", (0, 0.23, -0.02), (0.3, 0.32, 0.3), LEATHER)],
    },
    "Bard": {
        "Chest": [prop("LuteBody", "sphere", (0.06, 0.04, 0.19), (0.3, 0.36, 0.12), WOOD, (0, 0, -40)),
                  prop("LuteNeck", "box", (-0.14, 0.27, 0.2), (0.05, 0.36, 0.03), LEATHER, (0, 0, -40)),
                  prop("LuteHead", "box", (-0.27, 0.42, 0.2), (0.07, 0.1, 0.04), GOLD, (0, 0, -55))],
        "Head": [prop("HatBrim", "cylinder", (0, 0.22, 0), (0.42, 0.015, 0.42), CLOTH),
                 prop("HatCrown", "cylinder", (0, 0.29, 0), (0.24, 0.07, 0.24), CLOTH),
                 prop("Feather", "box", (0.1, 0.38, -0.04), (0.03, 0.22, 0.06), GOLD, (0, 0, -25))],
    },
}


# Shadows: a figure's ~25 parts cast through a few boxes that follow its main bones (bone name ->
# (position, scale, parts) in that bone's space); the parts themselves cast none. From the game
# camera a shadow is a few pixels across, where trunk, head and legs read as a figure and the rest
# costs vertices in the shadow pass. The same boxes are the figure's stand-in while it is only a
# few dozen pixels tall on screen (FigureDetail, assets/render/figure_detail.json): each is then
# drawn in the material of the first of its `parts` found under its bone. The head and what is worn
# over it stand in as themselves (STAND_IN_PARTS), so a helmet or a hood still reads as one from
# afar, and so do the feet, dark under the legs.
STAND_IN_PARTS = ("HeadMesh", "Helmet", "Hood", "HatBrim", "HatCrown", "FootMesh")
FIGURE_SHADOW = {
    "Spine": [((0, 0.12, 0), (0.44, 0.62, 0.2), None)],  # pelvis to shoulders, arms at the sides
    "Head": [((0, 0.1, 0.01), (0.22, 0.32, 0.22), None)],  # the head and its gear stand in as themselves
    "UpperLeg.L": [((0, -0.45, 0.02), (0.13, 0.92, 0.14), None)],  # thigh, shin and foot
    "UpperLeg.R": [((0, -0.45, 0.02), (0.13, 0.92, 0.14), None)],
}
# Gear long enough to show in a shadow, per kind: the spear (shaft and tip along the hand's +Z).
GEAR_SHADOW = {
    "Spearman": {"Hand.R": [((0, -0.06, 0.52), (0.05, 0.05, 2.55), ("SpearShaft",))]},
}
MOUNT_SHADOW = {
    "Body": [((0, 0, 0), (0.42, 0.46, 1.2), ("BodyMesh",))],
    "Neck": [((0, 0.3, 0), (0.18, 0.6, 0.24), ("NeckMesh",))],
    "Head": [((0, 0.2, 0.03), (0.2, 0.5, 0.24), ("HeadMesh",))],
    "LegFront.L": [((0, -0.45, 0), (0.13, 0.93, 0.13), ("UpperMesh",))],
    "LegFront.R": [((0, -0.45, 0), (0.13, 0.93, 0.13), ("UpperMesh",))],
    "LegBack.L": [((0, -0.45, 0), (0.13, 0.93, 0.13), ("UpperMesh",))],
    "LegBack.R": [((0, -0.45, 0), (0.13, 0.93, 0.13), ("UpperMesh",))],
}
# Boxes of the stand-in only (no shadow): the trunk without the arms, and the limbs, which bend.
FIGURE_STAND_IN = {
    "Spine": [((0, 0.12, 0), (0.34, 0.62, 0.2), ("TorsoMesh",))],
    "UpperArm.L": [((0, -0.14, 0), (0.09, 0.3, 0.09), ("UpperArmMesh",))],
    "UpperArm.R": [((0, -0.14, 0), (0.09, 0.3, 0.09), ("UpperArmMesh",))],
    "LowerArm.L": [((0, -0.14, 0), (0.08, 0.3, 0.08), ("LowerArmMesh",))],
    "LowerArm.R": [((0, -0.14, 0), (0.08, 0.3, 0.08), ("LowerArmMesh",))],
    "UpperLeg.L": [((0, -0.2, 0), (0.13, 0.42, 0.13), ("UpperLegMesh",))],
    "UpperLeg.R": [((0, -0.2, 0), (0.13, 0.42, 0.13), ("UpperLegMesh",))],
    "LowerLeg.L": [((0, -0.21, 0), (0.1, 0.42, 0.1), ("LowerLegMesh",))],
    "LowerLeg.R": [((0, -0.21, 0), (0.1, 0.42, 0.1), ("LowerLegMesh",))],
}
# Height of a standing figure from its root (the mannequin at FIGURE_SCALE), for its detail on screen.
FIGURE_HEIGHT = 2.1


def add_shadow_standins(skeleton, table, casts=True):
    for bone_name, boxes in table.items():
        node = find(skeleton, bone_name)
        if node is None:
            sys.exit("skeleton has no bone named %s" % bone_name)
        for i, (pos, scale, parts) in enumerate(boxes):
            box = {"type": "MeshRenderer", "mesh": "box", "shadowOnly": True}
            if not casts:
                box["castShadows"] = False
            if parts:
                look = next((found for found in (find(node, p) for p in parts) if found), None)
                if look is None:
                    sys.exit("bone %s has none of the parts %s" % (bone_name, ", ".join(parts)))
                look.setdefault("id", "%s_look%d" % (skeleton.get("id", ""), id_count(skeleton)))
                box["colourOf"] = look["id"]
            node.setdefault("children", []).append(
                {"name": ("Shadow%d" if casts else "StandIn%d") % i,
                 "transform": {"position": list(pos), "scale": list(scale)},
                 "components": [box]})


def mark_stand_in_parts(node):
    for c in node.get("components", []):
        if c["type"] == "MeshRenderer" and node.get("name") in STAND_IN_PARTS:
            c["inStandIn"] = True
    for child in node.get("children", []):
        mark_stand_in_parts(child)


def id_count(node):
    return ("id" in node) + sum(id_count(c) for c in node.get("children", []))


def parts_cast_no_shadow(node):
    """Turns the shadows of every drawn part off, leaving them to the stand-ins."""
    for c in node.get("components", []):
        if c["type"] == "MeshRenderer" and not c.get("shadowOnly"):
            c["castShadows"] = False
    for child in node.get("children", []):
        parts_cast_no_shadow(child)
    return node


def team_parts(body, material=None):
    """Ids of every team-coloured part (their materials set when `material` is given)."""
    ids = []

    def walk(node):
        if node.get("name") in TEAM_PARTS:
            node.setdefault("id", "team%d" % len(ids))
            if material:
                node["components"][0]["sharedMaterial"] = material
            ids.append(node["id"])
        for child in node.get("children", []):
            walk(child)

    walk(body)
    return ids


def wear(body, gear):
    """Puts a copy of each bone's props (bone name -> props) on that bone of `body`."""
    for bone_name, props in gear.items():
        node = find(body, bone_name)
        if node is None:
            sys.exit("mannequin has no bone named %s" % bone_name)
        node.setdefault("children", []).extend(copy.deepcopy(props))


def dress(body, name):
    wear(body, GEAR.get(name, {}))
    body.setdefault("transform", {})["scale"] = [FIGURE_SCALE] * 3


# The mounted unit: a rider in the saddle of the four-legged mount. The rider's animator is the view's
# animator (sitting, swinging the sword); the mount's is its animalAnimator, so walking and dying
# reach both. It dies as a Horseman1: the rider slides off while the body lies.
MOUNT_SCALE = 1.2
SADDLE_TOP = 1.35  # metres above the mount's root at scale 1 (body height + saddle + its pad)


def horseman(mannequin, mount):
    unit = character(mannequin, "Horseman", "Rider", "Melee", 1.7, 180, 14,
                     {"dieType": "Horseman1", "animalAnimator": "mount"}, None)
    body = unit["children"][0]
    wear(body, GEAR["MeleeSoldier"])
    mark_stand_in_parts(body)
    # Hips of the scaled rider on the saddle of the scaled mount.
    body["transform"]["position"] = [0, SADDLE_TOP * MOUNT_SCALE + 0.05 - 0.96 * FIGURE_SCALE, -0.05]
    steed = copy.deepcopy(mount)
    steed["name"], steed["id"] = "Mount", "mount"
    steed["transform"] = {"scale": [MOUNT_SCALE] * 3}
    steed["components"][0]["cullingMode"] = "CullUpdateTransforms"
    add_shadow_standins(steed, MOUNT_SHADOW)
    unit["children"].insert(1, steed)
    for child in unit["children"]:
        if child["name"] in ("TopFx", "HealthBar"):
            child["transform"]["position"][1] += 1.0
    for c in unit["components"]:
        if c["type"] == "NavMeshAgent":
            c.update({"speed": 3.2, "radius": 0.6, "height": 2.6})
        elif c["type"] == "CapsuleCollider":
            c.update({"radius": 0.55, "height": 2.6, "center": [0, 1.3, 0]})
        elif c["type"] == "FigureDetail":
            c["height"] = 3.1
    return unit


# The boss of the boss levels' last wave: a horseman a quarter bigger, with three times a soldier's
# health and twice the damage, so that one unit is a fight of its own, and slower than a horseman,
# so that it stays in range long enough to be shot at. Measured with the campaign report: at 400
# health and 30 damage a casual player won level 5 first try on 2 seeds of 5 and needed 7 tries on
# average for level 9; at 720 to 1100 health the boss levels outlasted 150 s. The level-group popup marks these levels with the skull.
WARLORD_SCALE = 1.25


# Its own look, so that the boss never passes for one of the group-2 horsemen: a gold crown with
# four points over the helmet, a long dark red cape down the back and a red plume, all on the rider.
CAPE = MAT + "WarlordCape.json"
WARLORD_GEAR = {
    "Head": [prop("CrownBand", "cylinder", (0, 0.29, 0), (0.3, 0.05, 0.3), GOLD)] +
            [prop("CrownPoint%d" % i, "cone", (0.13 * x, 0.36, 0.13 * z), (0.06, 0.1, 0.06), GOLD)
             for i, (x, z) in enumerate(((1, 0), (-1, 0), (0, 1), (0, -1)))] +
            [prop("Plume", "box", (0, 0.46, -0.03), (0.04, 0.16, 0.2), CAPE)],
    "Chest": [prop("Cape", "box", (0, -0.12, -0.18), (0.5, 0.75, 0.03), CAPE, (12, 0, 0)),
              prop("CapeClasp", "box", (0, 0.2, -0.14), (0.46, 0.06, 0.06), GOLD)],
}


def warlord(unit):
    unit["name"] = "Warlord"
    unit["transform"] = {"scale": [WARLORD_SCALE] * 3}
    wear(unit["children"][0], WARLORD_GEAR)
    for c in unit["components"]:
        if c["type"] == "CharacterView":
            c.update({"health": 300, "damage": 20})
        elif c["type"] == "NavMeshAgent":
            c["speed"] = 2.6
    return unit


# The raider: a light horseman who rides past the player's units for the door and strikes only
# the door. Faster than any other enemy (3.6 m/s) and the weakest of them (40 health, a blow of
# 4): it is there to reach the gate, not to break it (tools/content/make_levels.py, RAID). A black
# hood and a short pennant on the back set it apart from the horseman.
HOOD = MAT + "RaiderHood.json"
RAIDER_GEAR = {
    "Head": [prop("Hood", "sphere", (0, 0.1, -0.02), (0.3, 0.3, 0.3), HOOD)],
    "Chest": [prop("PennantPole", "cylinder", (0, 0.25, -0.2), (0.03, 0.35, 0.03), HOOD),
              prop("Pennant", "box", (0.1, 0.5, -0.2), (0.2, 0.12, 0.02), CAPE)],
}


def raider(unit):
    unit["name"] = "Raider"
    wear(unit["children"][0], RAIDER_GEAR)
    for c in unit["components"]:
        if c["type"] == "CharacterView":
            c.update({"health": 40, "damage": 4, "attackOnlyDoor": True})
        elif c["type"] == "NavMeshAgent":
            c["speed"] = 3.6
    return unit


def character(mannequin, name, controller, attack, reach, health, damage, extra, eye_radius):
    body = copy.deepcopy(mannequin)
    body["name"], body["id"] = "Body", "body"
    body.setdefault("components", []).insert(0, {
        "type": "Animator", "controller": "anim/%s.controller.json" % controller,
        "avatar": "characters/Mannequin.avatar.json", "cullingMode": "CullUpdateTransforms"})
    # Blow markers of the attack clips reach the attack behaviour through this receiver.
    body["components"].insert(1, {"type": "CharacterAnim", "characterView": "root"})
    # The torso carries the team colour: enemies keep this one, launched units get the player's.
    tag(body, "TorsoMesh", "torso")["components"][0]["sharedMaterial"] = MAT + "MannequinEnemy.json"
    tag(body, "PelvisMesh", "pelvis")
    tag(body, "BellyMesh", "belly")
    tag(body, "Hand.R", "handR")
    team = team_parts(body, MAT + "MannequinEnemy.json")
    dress(body, name)
    mark_stand_in_parts(body)
    add_shadow_standins(body, FIGURE_SHADOW)
    add_shadow_standins(body, FIGURE_STAND_IN, casts=False)
    add_shadow_standins(body, GEAR_SHADOW.get(name, {}))
    dead = MAT + "MannequinDead.json"
    view = {"type": "CharacterView", "animator": "body", "navAgent": "root", "bodyMeshRenderer": "torso",
            "blowPoint": "handR", "topFxPoint": "top", "unitAttackType": attack,
            "meeleAttackDistance": reach, "health": health, "damage": damage, "deadMaterial": dead,
            "deadMaterialSetter": {"items": [{"renderer": "pelvis", "material": dead},
                                             {"renderer": "belly", "material": dead}]},
            "characterRagdollPrefab": "characters/game/SoldierRagdoll.json", "healthBar": "healthBar"}
    view["teamRenderers"] = team
    view.update(extra)
    children = [
        body,
        {"name": "TopFx", "id": "top", "transform": {"position": [0, 2.1, 0]}},
        health_bar(),
    ]
    if eye_radius is not None:
        view["eyeArea"] = "eye"
        # A kinematic body so the moving trigger is tracked like the agents it overlaps.
        children.append(
            {"name": "EyeArea", "id": "eye", "layer": EYE_AREA_A, "transform": {"position": [0, 0.9, 0]},
             "components": [{"type": "Rigidbody", "isKinematic": True, "useGravity": False},
                            {"type": "SphereCollider", "isTrigger": True, "radius": eye_radius},
                            {"type": "EyeArea", "detectSelfTeam": True}]})
    return {
        "name": name, "id": "root", "layer": CHARACTER_LAYER,
        "components": [
            view,
            {"type": "FigureDetail", "height": FIGURE_HEIGHT, "hasStandIn": True},
            {"type": "NavMeshAgent", "speed": 2.5, "radius": 0.35, "height": 1.8, "stoppingDistance": 0},
            {"type": "CapsuleCollider", "radius": 0.3, "height": 1.8, "center": [0, 0.9, 0], "direction": 1},
        ],
        "children": children,
    }


# The mark a bard's aura shows above each ally inside it: a small gold point turned down, from the
# fx pool (no collider, so it never meets anything).
def ally_marker():
    return {"name": "BardAllyFx", "transform": {"scale": [0.22, 0.3, 0.22]},
            "components": [{"type": "MeshRenderer", "mesh": "cone", "sharedMaterial": MAT + "BardAllyMark.json"}],
            "children": [{"name": "Point", "transform": {"rotation": [180, 0, 0]},
                          "components": [{"type": "MeshRenderer", "mesh": "cone",
                                          "sharedMaterial": MAT + "BardAllyMark.json"}]}]}


def ragdoll_body(ragdoll):
    body = copy.deepcopy(ragdoll)
    body["name"], body["id"] = "SoldierRagdoll", "root"
    bones = []

    def walk(node):
        node["layer"] = PUPPET_LAYER
        if any(c["type"] == "Rigidbody" for c in node.get("components", [])):
            bones.append(node["id"])
        for child in node.get("children", []):
            walk(child)

    walk(body)
    tag(body, "TorsoMesh", "torso")
    if find(body, "HipsForward").get("id") != "HipsForward":
        sys.exit("ragdoll has no HipsForward marker")
    body["components"] += [
        # Once down, the bones drag hard (10/s halves a speed in 0.07 s): without it a body that
        # lands at the throw's 10-14 m/s slides on for some 12 m on the ground's friction, far past
        # the landing marker; with it, it comes to rest within about a metre of where it touched.
        {"type": "CharacterRagdoll", "animator": "root", "hipsForward": "HipsForward", "rbBones": bones,
         "blendBones": bones, "standUpDuration": 1, "groundMask": 1 << GROUND_LAYER, "landingDrag": 10,
         "landingAngularDrag": 2},
        {"type": "CharacterRagdollWrapper", "checkVelocityBody": "Hips", "bodyMeshRenderer": "torso",
         "teamRenderers": team_parts(body), "ragdoll1": "root"},
        {"type": "FigureDetail", "height": FIGURE_HEIGHT / body.get("transform", {}).get("scale", [1])[0]},
    ]
    return body


def main():
    mannequin = read("characters/Mannequin.json")
    for row in CHARACTERS:
        write("characters/game/%s.json" % row[0], parts_cast_no_shadow(character(mannequin, *row)))
    write("characters/game/SoldierRagdoll.json", ragdoll_body(read("characters/MannequinRagdoll.json")))
    write("characters/game/Horseman.json", parts_cast_no_shadow(horseman(mannequin, read("characters/Mount.json"))))
    write("characters/game/Warlord.json",
          parts_cast_no_shadow(warlord(horseman(mannequin, read("characters/Mount.json")))))
    write("characters/game/Raider.json", parts_cast_no_shadow(raider(horseman(mannequin, read("characters/Mount.json")))))
    write(HOOD, {"color": [0.12, 0.1, 0.1, 1]})
    write(MAT + "BardAllyMark.json", {"color": [1.0, 0.78, 0.18, 1]})
    write(CAPE, {"color": [0.55, 0.08, 0.1, 1]})
    write(MARKER, ally_marker())


if __name__ == "__main__":
    main()
