#!/usr/bin/env python3
"""Writes the mannequin and mount content: skeleton templates, the ragdoll template, part
materials, the humanoid avatar, keyframe clips and animator controllers.

Run from anywhere: python3 tools/anim/make_content.py. Output goes below assets/ (characters/,
anim/). Angles are Euler degrees [x, y, z] as the clip files take them. Conventions: +Y up,
characters face +Z, +X is their right; a positive X turn swings a hanging limb backwards, so legs
and arms swing forward with negative X, knees bend with positive X and elbows with negative X.
"""
import json
import math
import os
import re

ROOT = os.path.normpath(os.path.join(os.path.dirname(__file__), "..", ".."))
ASSETS = os.path.join(ROOT, "assets")

# ---- output ------------------------------------------------------------------------------------


def fmt(v):
    if isinstance(v, float):
        r = round(v, 4)
        if r == int(r):
            return int(r)
        return r
    if isinstance(v, list):
        return [fmt(x) for x in v]
    if isinstance(v, dict):
        return {k: fmt(x) for k, x in v.items()}
    return v


def write(rel, data):
    path = os.path.join(ASSETS, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    text = json.dumps(fmt(data), indent=2, ensure_ascii=False)
    # Number arrays on one line, and key objects on one line, to keep the files readable.
    text = re.sub(r"\[\s+([-0-9.,\s]+?)\s+\]", lambda m: "[" + re.sub(r"\s+", " ", m.group(1)) + "]", text)
    text = re.sub(r"\{\s+(\"time\": [^{}\[\]]+?(?:\[[^\]]*\])?)\s+\}",
                  lambda m: "{" + re.sub(r"\s*\n\s*", " ", m.group(1)) + "}", text)
    with open(path, "w") as f:
        f.write(text + "\n")


# ---- materials ---------------------------------------------------------------------------------

MATERIALS = {
    # Team-coloured parts start neutral; a character view swaps in its team's or the dead material.
    "characters/materials/MannequinBody.json": {"color": [0.72, 0.70, 0.66, 1]},
    "characters/materials/MannequinPlayer.json": {"color": [0.22, 0.42, 0.85, 1]},
    "characters/materials/MannequinEnemy.json": {"color": [0.80, 0.22, 0.18, 1]},
    "characters/materials/MannequinDead.json": {"color": [0.35, 0.34, 0.33, 1]},
    "characters/materials/MannequinSkin.json": {"color": [0.93, 0.78, 0.62, 1]},
    "characters/materials/MannequinDark.json": {"color": [0.20, 0.17, 0.15, 1]},
    "characters/materials/MountBody.json": {"color": [0.47, 0.31, 0.18, 1]},
    "characters/materials/MountDark.json": {"color": [0.16, 0.11, 0.08, 1]},
    "characters/materials/MountDead.json": {"color": [0.30, 0.26, 0.23, 1]},
    # Weapons and gear that give each kind of unit its silhouette (tools/content/make_characters.py).
    "characters/materials/PropMetal.json": {"color": [0.80, 0.82, 0.88, 1]},
    "characters/materials/PropWood.json": {"color": [0.52, 0.34, 0.18, 1]},
    "characters/materials/PropLeather.json": {"color": [0.36, 0.22, 0.12, 1]},
    "characters/materials/PropGold.json": {"color": [0.96, 0.76, 0.24, 1]},
    "characters/materials/PropCloth.json": {"color": [0.95, 0.92, 0.82, 1]},
}
BODY = "characters/materials/MannequinBody.json"
SKIN = "characters/materials/MannequinSkin.json"
DARK = "characters/materials/MannequinDark.json"
MOUNT = "characters/materials/MountBody.json"
MOUNT_DARK = "characters/materials/MountDark.json"

# ---- skeletons ---------------------------------------------------------------------------------
# Bone: (name, local position, rest rotation, [parts], [children]).
# Part: (name, mesh, position, rotation, scale, material).


def bone(name, pos, parts=(), children=(), rot=(0, 0, 0)):
    return {"name": name, "pos": list(pos), "rot": list(rot), "parts": list(parts), "children": list(children)}


def part(name, mesh, pos, scale, material, rot=(0, 0, 0)):
    return {"name": name, "mesh": mesh, "pos": list(pos), "rot": list(rot), "scale": list(scale), "mat": material}


def arm(side):
    s = -1 if side == "L" else 1
    return bone("UpperArm." + side, (0.21 * s, 0.26, 0),
                [part("UpperArmMesh", "capsule", (0, -0.13, 0), (0.1, 0.14, 0.1), BODY)],
                [bone("LowerArm." + side, (0, -0.28, 0),
                      [part("LowerArmMesh", "capsule", (0, -0.12, 0), (0.085, 0.13, 0.085), BODY)],
                      [bone("Hand." + side, (0, -0.25, 0),
                            [part("HandMesh", "sphere", (0, -0.05, 0), (0.08, 0.11, 0.06), SKIN)])])])


def leg(side):
    s = -1 if side == "L" else 1
    return bone("UpperLeg." + side, (0.1 * s, -0.04, 0),
                [part("UpperLegMesh", "capsule", (0, -0.2, 0), (0.15, 0.22, 0.15), BODY)],
                [bone("LowerLeg." + side, (0, -0.42, 0),
                      [part("LowerLegMesh", "capsule", (0, -0.2, 0), (0.12, 0.21, 0.12), BODY)],
                      [bone("Foot." + side, (0, -0.43, 0),
                            [part("FootMesh", "box", (0, -0.035, 0.05), (0.1, 0.07, 0.24), DARK)])])])


HIPS_HEIGHT = 0.96
MANNEQUIN = bone("Hips", (0, HIPS_HEIGHT, 0),
                 [part("PelvisMesh", "box", (0, 0, 0), (0.32, 0.16, 0.2), BODY)],
                 [bone("Spine", (0, 0.1, 0),
                       [part("BellyMesh", "capsule", (0, 0.05, 0), (0.27, 0.1, 0.18), BODY)],
                       [bone("Chest", (0, 0.14, 0),
                             [part("TorsoMesh", "capsule", (0, 0.14, 0), (0.36, 0.15, 0.22), BODY)],
                             [bone("Neck", (0, 0.3, 0),
                                   [part("NeckMesh", "cylinder", (0, 0.03, 0), (0.09, 0.04, 0.09), SKIN)],
                                   [bone("Head", (0, 0.08, 0),
                                         [part("HeadMesh", "sphere", (0, 0.12, 0.01), (0.24, 0.27, 0.25), SKIN),
                                          part("NoseMesh", "box", (0, 0.11, 0.13), (0.04, 0.05, 0.04), SKIN)])]),
                              arm("L"), arm("R")])]),
                  leg("L"), leg("R")])


def mount_leg(name, x, z):
    return bone(name, (x, -0.15, z),
                [part("UpperMesh", "capsule", (0, -0.2, 0), (0.15, 0.23, 0.15), MOUNT)],
                [bone(name + "Lower", (0, -0.42, 0),
                      [part("LowerMesh", "capsule", (0, -0.21, 0), (0.1, 0.22, 0.1), MOUNT),
                       part("HoofMesh", "box", (0, -0.46, 0.01), (0.13, 0.06, 0.15), MOUNT_DARK)])])


MOUNT_BODY_HEIGHT = 1.05
NECK_REST = (35, 0, 0)
HEAD_REST = (75, 0, 0)
TAIL_REST = (25, 0, 0)
MOUNT_SKELETON = bone("Body", (0, MOUNT_BODY_HEIGHT, 0),
                      [part("BodyMesh", "capsule", (0, 0, 0), (0.46, 0.62, 0.52), MOUNT, rot=(90, 0, 0))],
                      [bone("Saddle", (0, 0.27, -0.05),
                            [part("SaddleMesh", "box", (0, -0.02, 0), (0.36, 0.06, 0.4), MOUNT_DARK)]),
                       bone("Neck", (0, 0.12, 0.52),
                            [part("NeckMesh", "capsule", (0, 0.28, 0), (0.2, 0.3, 0.26), MOUNT),
                             part("ManeMesh", "box", (0, 0.3, -0.12), (0.05, 0.5, 0.06), MOUNT_DARK)],
                            [bone("Head", (0, 0.58, 0),
                                  [part("HeadMesh", "box", (0, 0.2, 0.03), (0.2, 0.5, 0.24), MOUNT),
                                   part("EarL", "cone", (-0.06, 0.0, -0.08), (0.05, 0.12, 0.05), MOUNT_DARK,
                                        rot=(-75, 0, 0)),
                                   part("EarR", "cone", (0.06, 0.0, -0.08), (0.05, 0.12, 0.05), MOUNT_DARK,
                                        rot=(-75, 0, 0))], rot=HEAD_REST)], rot=NECK_REST),
                       bone("Tail", (0, 0.1, -0.62),
                            [part("TailMesh", "capsule", (0, -0.25, 0), (0.08, 0.26, 0.08), MOUNT_DARK)],
                            rot=TAIL_REST),
                       mount_leg("LegFront.L", -0.17, 0.45), mount_leg("LegFront.R", 0.17, 0.45),
                       mount_leg("LegBack.L", -0.17, -0.45), mount_leg("LegBack.R", 0.17, -0.45)])


def paths(b, prefix=""):
    p = prefix + b["name"]
    out = {b["name"]: p}
    for c in b["children"]:
        out.update(paths(c, p + "/"))
    return out


MP = paths(MANNEQUIN)        # bone name -> path below the animator's object
HP = paths(MOUNT_SKELETON)


def object_tree(b, extra_components=None):
    """Template entry of a bone with its parts as children (and optional components per bone)."""
    entry = {"name": b["name"], "transform": {"position": b["pos"]}}
    if any(b["rot"]):
        entry["transform"]["rotation"] = b["rot"]
    comps = (extra_components or {}).get(b["name"])
    if comps:
        entry["components"] = comps
    kids = []
    for pt in b["parts"]:
        t = {"position": pt["pos"], "scale": pt["scale"]}
        if any(pt["rot"]):
            t["rotation"] = pt["rot"]
        kids.append({"name": pt["name"], "transform": t,
                     "components": [{"type": "MeshRenderer", "mesh": pt["mesh"], "sharedMaterial": pt["mat"]}]})
    for c in b["children"]:
        kids.append(object_tree(c, extra_components))
    entry["children"] = kids
    return entry


# ---- clips -------------------------------------------------------------------------------------


def clip(length, loop, rot=None, pos=None, events=(), interpolation="smooth"):
    curves = {}
    for path, keys in (rot or {}).items():
        curves.setdefault(path, {"path": path})["rotation"] = [{"time": t, "euler": list(e)} for t, e in keys]
    for path, keys in (pos or {}).items():
        curves.setdefault(path, {"path": path})["position"] = [{"time": t, "value": list(v)} for t, v in keys]
    out = {"length": length, "loop": loop}
    if interpolation != "smooth":
        out["interpolation"] = interpolation
    out["curves"] = list(curves.values())
    if events:
        out["events"] = [{"time": t, "functionName": n} for t, n in events]
    return out


def sampled(length, n, f):
    """n keys over one cycle of a looping curve, from f(phase 0..1); the wrap is implied."""
    return [(length * i / n, f(i / n)) for i in range(n)]


def cyc(p):
    return math.cos(2 * math.pi * p)


def piecewise(points):
    """Linear interpolation through (phase, value) points, cyclic."""
    def f(p):
        p %= 1.0
        pts = points + [(points[0][0] + 1.0, points[0][1])]
        for (a, va), (b, vb) in zip(pts, pts[1:]):
            if a <= p <= b:
                return va + (vb - va) * (p - a) / (b - a)
        return points[0][1]
    return f


def m(name):
    return MP[name]


IDLE_ARM_Z = 6


def mannequin_idle():
    L = 2.4
    return clip(L, True, rot={
        m("Spine"): [(0, (0, 0, 0)), (1.2, (2, 0, 0))],
        m("Chest"): [(0, (-1, 0, 0)), (1.2, (-3, 0, 0))],
        m("Head"): [(0, (0, 0, 0)), (0.8, (2, 4, 0)), (1.6, (1, -3, 0))],
        m("UpperArm.L"): [(0, (0, 0, -IDLE_ARM_Z)), (1.2, (-3, 0, -IDLE_ARM_Z - 2))],
        m("UpperArm.R"): [(0, (0, 0, IDLE_ARM_Z)), (1.2, (-3, 0, IDLE_ARM_Z + 2))],
        m("LowerArm.L"): [(0, (-10, 0, 0)), (1.2, (-14, 0, 0))],
        m("LowerArm.R"): [(0, (-10, 0, 0)), (1.2, (-14, 0, 0))],
        m("UpperLeg.L"): [(0, (0, 0, -3))],
        m("UpperLeg.R"): [(0, (0, 0, 3))],
        m("LowerLeg.L"): [(0, (2, 0, 0)), (1.2, (4, 0, 0))],
        m("LowerLeg.R"): [(0, (2, 0, 0)), (1.2, (4, 0, 0))],
        m("Foot.L"): [(0, (-2, 0, 3)), (1.2, (-4, 0, 3))],
        m("Foot.R"): [(0, (-2, 0, -3)), (1.2, (-4, 0, -3))],
    }, pos={
        m("Hips"): [(0, (0, HIPS_HEIGHT, 0)), (1.2, (0, HIPS_HEIGHT - 0.012, 0))],
    })


def mannequin_walk():
    L = 1.0
    N = 16
    knee = piecewise([(0, 5), (0.12, 16), (0.35, 5), (0.55, 30), (0.7, 60), (0.88, 20)])
    foot = piecewise([(0, -15), (0.12, 0), (0.4, 0), (0.55, 22), (0.75, -5)])

    def side(p, off):
        return (p + off) % 1.0

    rot = {
        m("UpperLeg.L"): sampled(L, N, lambda p: (-25 * cyc(p), 0, -2)),
        m("UpperLeg.R"): sampled(L, N, lambda p: (-25 * cyc(p + 0.5), 0, 2)),
        m("LowerLeg.L"): sampled(L, N, lambda p: (knee(p), 0, 0)),
        m("LowerLeg.R"): sampled(L, N, lambda p: (knee(side(p, 0.5)), 0, 0)),
        m("Foot.L"): sampled(L, N, lambda p: (foot(p), 0, 2)),
        m("Foot.R"): sampled(L, N, lambda p: (foot(side(p, 0.5)), 0, -2)),
        m("UpperArm.L"): sampled(L, 8, lambda p: (20 * cyc(p), 0, -IDLE_ARM_Z)),
        m("UpperArm.R"): sampled(L, 8, lambda p: (-20 * cyc(p), 0, IDLE_ARM_Z)),
        m("LowerArm.L"): sampled(L, 8, lambda p: (-18 + 8 * cyc(p), 0, 0)),
        m("LowerArm.R"): sampled(L, 8, lambda p: (-18 - 8 * cyc(p), 0, 0)),
        m("Hips"): sampled(L, 8, lambda p: (0, 5 * cyc(p), 2 * math.sin(4 * math.pi * p))),
        m("Spine"): [(0, (4, 0, 0))],
        m("Chest"): sampled(L, 8, lambda p: (0, -7 * cyc(p), 0)),
        m("Head"): sampled(L, 8, lambda p: (-2, 2 * cyc(p), 0)),
    }
    pos = {m("Hips"): sampled(L, 8, lambda p: (0, 0.905 + 0.045 * math.sin(2 * math.pi * p) ** 2, 0))}
    return clip(L, True, rot=rot, pos=pos)


LEGS_STANCE = {
    "UpperLeg.L": (-20, 0, -5), "LowerLeg.L": (22, 0, 0), "Foot.L": (-2, 0, 5),
    "UpperLeg.R": (15, 0, 5), "LowerLeg.R": (14, 0, 0), "Foot.R": (-29, 0, -5),
}


def mannequin_melee():
    L = 1.0
    hit = 0.45
    rot = {m(k): [(0, v)] for k, v in LEGS_STANCE.items()}
    rot.update({
        m("Hips"): [(0, (0, 10, 0)), (0.3, (0, 20, 0)), (hit, (0, -5, 0)), (0.75, (0, 5, 0))],
        m("Spine"): [(0, (5, 0, 0)), (0.3, (-3, 0, 0)), (hit, (12, 0, 0)), (0.75, (7, 0, 0))],
        m("Chest"): [(0, (0, 0, 0)), (0.3, (-8, 25, 0)), (hit, (15, -20, 0)), (0.7, (5, -8, 0))],
        m("Head"): [(0, (0, -8, 0)), (0.3, (5, -22, 0)), (hit, (-10, 20, 0)), (0.7, (-3, 5, 0))],
        m("UpperArm.R"): [(0, (-20, 0, 10)), (0.3, (-165, 0, 20)), (hit, (-70, 0, 10)), (0.6, (-30, 0, 10))],
        m("LowerArm.R"): [(0, (-30, 0, 0)), (0.3, (-95, 0, 0)), (hit, (-10, 0, 0)), (0.6, (-25, 0, 0))],
        m("Hand.R"): [(0, (0, 0, 0)), (0.3, (-20, 0, 0)), (hit, (20, 0, 0)), (0.7, (5, 0, 0))],
        m("UpperArm.L"): [(0, (-35, 0, -15)), (hit, (-25, 0, -25))],
        m("LowerArm.L"): [(0, (-70, 0, 0)), (hit, (-55, 0, 0))],
    })
    pos = {m("Hips"): [(0, (0, 0.92, 0)), (0.3, (0, 0.93, -0.02)), (hit, (0, 0.89, 0.05)), (0.75, (0, 0.91, 0.02))]}
    return clip(L, True, rot=rot, pos=pos, events=[(hit, "OnAttack")])


# Riding: the rider sits on the mount's saddle, legs forward round its body; the attack is the
# melee swing of the upper body with the legs kept in the saddle.
RIDE_LEGS = {"UpperLeg.L": (-80, 0, -28), "UpperLeg.R": (-80, 0, 28), "LowerLeg.L": (75, 0, 0),
             "LowerLeg.R": (75, 0, 0), "Foot.L": (-10, 0, 0), "Foot.R": (-10, 0, 0)}
LEG_BONES = ("Hips", "UpperLeg.L", "UpperLeg.R", "LowerLeg.L", "LowerLeg.R", "Foot.L", "Foot.R")


def mannequin_ride():
    L = 0.6  # one bob per mount stride
    rot = {m(k): [(0, v)] for k, v in RIDE_LEGS.items()}
    rot.update({m("Spine"): [(0, (4, 0, 0)), (0.3, (8, 0, 0))], m("Chest"): [(0, (-2, 0, 0)), (0.3, (2, 0, 0))],
                m("UpperArm.L"): [(0, (-40, 0, -10))], m("LowerArm.L"): [(0, (-60, 0, 0))],
                m("UpperArm.R"): [(0, (-30, 0, 12))], m("LowerArm.R"): [(0, (-50, 0, 0))]})
    pos = {m("Hips"): [(0, (0, HIPS_HEIGHT, 0)), (0.3, (0, HIPS_HEIGHT + 0.03, 0))]}
    return clip(L, True, rot=rot, pos=pos)


def mannequin_ride_attack():
    attack = mannequin_melee()
    legs = {m(b) for b in LEG_BONES}
    attack["curves"] = [c for c in attack["curves"] if c["path"] not in legs or "rotation" not in c]
    for c in attack["curves"]:
        if c["path"] == m("Hips"):
            c.pop("position", None)
            c["rotation"] = [{"time": 0, "euler": [0, 10, 0]}, {"time": 0.45, "euler": [0, -8, 0]}]
    attack["curves"] = [c for c in attack["curves"] if len(c) > 1]
    attack["curves"] += [{"path": m(k), "rotation": [{"time": 0, "euler": list(v)}]} for k, v in RIDE_LEGS.items()
                         if k != "Hips"]
    attack["curves"].append({"path": m("Hips"), "position": [{"time": 0, "value": [0, HIPS_HEIGHT, 0]}]})
    return attack


def mannequin_bow():
    L = 1.5
    release = 1.0
    # The draw hand: at the bow, grabs the string, then its elbow swings through the front of the
    # chest to the back and the hand comes to the chin; after the release it falls back round.
    rot = {
        m("Hips"): [(0, (0, 45, 0))],
        m("Spine"): [(0, (2, 10, 0))],
        m("Chest"): [(0, (0, 15, 0)), (0.8, (-3, 18, 0)), (release, (-3, 18, 0)), (1.15, (0, 14, 0))],
        m("Head"): [(0, (-2, -62, 0)), (0.8, (0, -66, 0)), (1.15, (-2, -62, 0))],
        m("UpperArm.L"): [(0, (0, 20, -85)), (0.8, (0, 22, -88)), (release, (0, 22, -88)), (1.1, (-4, 18, -84))],
        m("LowerArm.L"): [(0, (-5, 0, 0))],
        m("Hand.L"): [(0, (0, 0, 0))],
        m("UpperArm.R"): [(0, (-30, 0, -70)), (0.3, (0, 30, -80)), (0.55, (-90, 0, 0)), (0.8, (0, -10, 85)),
                          (release, (0, -10, 86)), (1.1, (0, -20, 96)), (1.3, (-90, 0, 0))],
        m("LowerArm.R"): [(0, (-40, 0, 0)), (0.3, (-15, 0, 0)), (0.55, (-110, 0, 0)), (0.8, (-150, 0, 0)),
                          (release, (-150, 0, 0)), (1.1, (-110, 0, 0)), (1.3, (-90, 0, 0))],
        m("UpperLeg.L"): [(0, (-10, 0, -12))],
        m("UpperLeg.R"): [(0, (10, 0, 12))],
        m("LowerLeg.L"): [(0, (8, 0, 0))],
        m("LowerLeg.R"): [(0, (8, 0, 0))],
        m("Foot.L"): [(0, (2, 0, 12))],
        m("Foot.R"): [(0, (-18, 0, -12))],
    }
    pos = {m("Hips"): [(0, (0, 0.93, 0))]}
    return clip(L, True, rot=rot, pos=pos, events=[(release, "OnAttack")])


def mannequin_die():
    L = 1.3
    rot = {
        m("Hips"): [(0, (0, 0, 0)), (0.35, (-15, 0, 0)), (0.8, (-65, 0, 5)), (1.0, (-90, 0, 5)),
                    (1.15, (-85, 0, 5)), (1.3, (-90, 0, 5))],
        m("Spine"): [(0, (0, 0, 0)), (0.35, (15, 0, 0)), (0.8, (5, 0, 0)), (1.0, (0, 0, 0))],
        m("Chest"): [(0, (0, 0, 0)), (0.35, (10, 0, 0)), (1.0, (-5, 0, 0)), (1.3, (-3, 0, 0))],
        m("Head"): [(0, (0, 0, 0)), (0.35, (20, 0, 0)), (0.9, (-10, 0, 0)), (1.1, (-25, 0, 10)), (1.3, (-20, 0, 15))],
        m("UpperArm.L"): [(0, (0, 0, -6)), (0.4, (-40, 0, -30)), (0.9, (-20, 0, -70)), (1.3, (0, 0, -75))],
        m("UpperArm.R"): [(0, (0, 0, 6)), (0.4, (-45, 0, 25)), (0.9, (-25, 0, 60)), (1.3, (-5, 0, 70))],
        m("LowerArm.L"): [(0, (-10, 0, 0)), (0.4, (-40, 0, 0)), (1.3, (-15, 0, 0))],
        m("LowerArm.R"): [(0, (-10, 0, 0)), (0.4, (-50, 0, 0)), (1.3, (-25, 0, 0))],
        m("UpperLeg.L"): [(0, (0, 0, -3)), (0.35, (-50, 0, -5)), (0.8, (-40, 0, -8)), (1.0, (-15, 0, -10)),
                          (1.3, (-10, 0, -10))],
        m("UpperLeg.R"): [(0, (0, 0, 3)), (0.35, (-45, 0, 5)), (0.8, (-30, 0, 6)), (1.0, (-5, 0, 8)),
                          (1.3, (-3, 0, 8))],
        m("LowerLeg.L"): [(0, (2, 0, 0)), (0.35, (80, 0, 0)), (0.8, (50, 0, 0)), (1.0, (20, 0, 0)), (1.3, (15, 0, 0))],
        m("LowerLeg.R"): [(0, (2, 0, 0)), (0.35, (75, 0, 0)), (0.8, (35, 0, 0)), (1.0, (8, 0, 0)), (1.3, (5, 0, 0))],
        m("Foot.L"): [(0, (0, 0, 0)), (0.35, (-20, 0, 0)), (1.3, (25, 0, 0))],
        m("Foot.R"): [(0, (0, 0, 0)), (0.35, (-15, 0, 0)), (1.3, (30, 0, 0))],
    }
    pos = {m("Hips"): [(0, (0, HIPS_HEIGHT, 0)), (0.35, (0, 0.7, -0.1)), (0.8, (0, 0.3, -0.45)),
                       (1.0, (0, 0.14, -0.6)), (1.15, (0, 0.17, -0.62)), (1.3, (0, 0.13, -0.62))]}
    return clip(L, False, rot=rot, pos=pos)


def mannequin_play_music():
    L = 0.8
    rot = {
        m("UpperArm.L"): [(0, (-40, 0, -25)), (0.4, (-42, 0, -24))],
        m("LowerArm.L"): [(0, (-80, 20, 0)), (0.4, (-83, 20, 0))],
        m("Hand.L"): [(0, (0, 0, -20)), (0.2, (-10, 0, -20)), (0.4, (0, 0, -20)), (0.6, (-10, 0, -20))],
        m("UpperArm.R"): [(0, (-25, 0, 15)), (0.4, (-27, 0, 16))],
        m("LowerArm.R"): [(0, (-75, 0, 0)), (0.2, (-58, 0, 0)), (0.4, (-75, 0, 0)), (0.6, (-58, 0, 0))],
        m("Hand.R"): [(0, (0, 0, 15)), (0.2, (0, 0, -15)), (0.4, (0, 0, 15)), (0.6, (0, 0, -15))],
        m("Head"): [(0, (0, 0, 0)), (0.2, (8, 0, 0)), (0.4, (0, 0, 0)), (0.6, (8, 0, 5))],
        m("Chest"): [(0, (0, 0, -3)), (0.4, (0, 0, 3))],
        m("Spine"): [(0, (3, 0, 0))],
        m("UpperLeg.L"): [(0, (0, 0, -3))],
        m("UpperLeg.R"): [(0, (-5, 0, 4))],
        m("LowerLeg.R"): [(0, (6, 0, 0))],
        m("Foot.R"): [(0, (0, 0, -4)), (0.2, (-18, 0, -4)), (0.4, (0, 0, -4)), (0.6, (-18, 0, -4))],
    }
    pos = {m("Hips"): [(0, (0, HIPS_HEIGHT, 0)), (0.2, (0, HIPS_HEIGHT - 0.015, 0)), (0.4, (0, HIPS_HEIGHT, 0)),
                       (0.6, (0, HIPS_HEIGHT - 0.015, 0))]}
    return clip(L, True, rot=rot, pos=pos)


def mannequin_protective():
    L = 1.2
    rot = {
        m("Hips"): [(0, (20, 0, 0))],
        m("Spine"): [(0, (25, 0, 0))],
        m("Chest"): [(0, (20, 0, 0)), (0.3, (21.5, 0, 0)), (0.6, (20, 0, 0)), (0.9, (21.5, 0, 0))],
        m("Head"): [(0, (25, 0, 0)), (0.6, (27, 0, 0))],
        m("UpperLeg.L"): [(0, (-100, 0, -8))],
        m("UpperLeg.R"): [(0, (-100, 0, 8))],
        m("LowerLeg.L"): [(0, (120, 0, 0))],
        m("LowerLeg.R"): [(0, (120, 0, 0))],
        m("Foot.L"): [(0, (-40, 0, 0))],
        m("Foot.R"): [(0, (-40, 0, 0))],
        m("UpperArm.L"): [(0, (-120, 0, 10)), (0.6, (-122, 0, 10))],
        m("UpperArm.R"): [(0, (-120, 0, -10)), (0.6, (-122, 0, -10))],
        m("LowerArm.L"): [(0, (-110, 0, 0))],
        m("LowerArm.R"): [(0, (-110, 0, 0))],
    }
    pos = {m("Hips"): [(0, (0, 0.52, 0)), (0.3, (0, 0.515, 0)), (0.6, (0, 0.52, 0)), (0.9, (0, 0.515, 0))]}
    return clip(L, True, rot=rot, pos=pos)


REST = {  # the standing pose the get-up clips end in (the idle clip's first frame)
    "Hips": (0, 0, 0), "Spine": (0, 0, 0), "Chest": (-1, 0, 0), "Head": (0, 0, 0),
    "UpperArm.L": (0, 0, -IDLE_ARM_Z), "UpperArm.R": (0, 0, IDLE_ARM_Z),
    "LowerArm.L": (-10, 0, 0), "LowerArm.R": (-10, 0, 0),
    "UpperLeg.L": (0, 0, -3), "UpperLeg.R": (0, 0, 3), "LowerLeg.L": (2, 0, 0), "LowerLeg.R": (2, 0, 0),
    "Foot.L": (-2, 0, 3), "Foot.R": (-2, 0, -3),
}


def keyed(poses):
    """poses: [(time, {bone: euler})]; bones missing from a pose hold their previous value."""
    rot = {}
    names = sorted({n for _, p in poses for n in p})
    for n in names:
        rot[m(n)] = [(t, p[n]) for t, p in poses if n in p]
    return rot


def mirror(pose):
    out = dict(pose)
    for n, v in pose.items():
        if n.endswith(".L"):
            out[n[:-2] + ".R"] = (v[0], -v[1], -v[2])
    return out


def mannequin_get_up_front():
    poses = [
        (0.0, mirror({"Hips": (90, 0, 0), "Spine": (0, 0, 0), "Chest": (0, 0, 0), "Head": (-30, 0, 0),
                      "UpperArm.L": (-90, 0, -15), "LowerArm.L": (-70, 0, 0),
                      "UpperLeg.L": (0, 0, -5), "LowerLeg.L": (5, 0, 0), "Foot.L": (30, 0, 0)})),
        (0.45, mirror({"Hips": (70, 0, 0), "Spine": (5, 0, 0), "Chest": (5, 0, 0), "Head": (-25, 0, 0),
                       "UpperArm.L": (-70, 0, -10), "LowerArm.L": (-8, 0, 0),
                       "UpperLeg.L": (-10, 0, -5), "LowerLeg.L": (20, 0, 0), "Foot.L": (30, 0, 0)})),
        (0.9, {"Hips": (40, 0, 0), "Spine": (10, 0, 0), "Chest": (10, 0, 0), "Head": (-15, 0, 0),
               "UpperArm.L": (-40, 0, -10), "LowerArm.L": (-20, 0, 0),
               "UpperArm.R": (-40, 0, 10), "LowerArm.R": (-20, 0, 0),
               "UpperLeg.L": (-120, 0, -5), "LowerLeg.L": (110, 0, 0), "Foot.L": (-30, 0, 0),
               "UpperLeg.R": (-60, 0, 5), "LowerLeg.R": (110, 0, 0), "Foot.R": (40, 0, 0)}),
        (1.4, {"Hips": (15, 0, 0), "Spine": (5, 0, 0), "Chest": (3, 0, 0), "Head": (-8, 0, 0),
               "UpperArm.L": (-15, 0, -8), "LowerArm.L": (-20, 0, 0),
               "UpperArm.R": (-15, 0, 8), "LowerArm.R": (-20, 0, 0),
               "UpperLeg.L": (-60, 0, -4), "LowerLeg.L": (70, 0, 0), "Foot.L": (-25, 0, 3),
               "UpperLeg.R": (-20, 0, 4), "LowerLeg.R": (60, 0, 0), "Foot.R": (-30, 0, -3)}),
        (2.0, REST),
    ]
    pos = {m("Hips"): [(0, (0, 0.13, 0)), (0.45, (0, 0.35, 0)), (0.9, (0, 0.5, -0.1)), (1.4, (0, 0.75, 0)),
                       (2.0, (0, HIPS_HEIGHT, 0))]}
    return clip(2.0, False, rot=keyed(poses), pos=pos)


def mannequin_get_up_back():
    poses = [
        (0.0, mirror({"Hips": (-90, 0, 0), "Spine": (0, 0, 0), "Chest": (0, 0, 0), "Head": (10, 0, 0),
                      "UpperArm.L": (0, 0, -20), "LowerArm.L": (-10, 0, 0),
                      "UpperLeg.L": (0, 0, -5), "LowerLeg.L": (5, 0, 0), "Foot.L": (20, 0, 0)})),
        (0.5, mirror({"Hips": (-15, 0, 0), "Spine": (15, 0, 0), "Chest": (10, 0, 0), "Head": (10, 0, 0),
                      "UpperArm.L": (35, 0, -15), "LowerArm.L": (-10, 0, 0),
                      "UpperLeg.L": (-75, 0, -8), "LowerLeg.L": (40, 0, 0), "Foot.L": (10, 0, 0)})),
        (1.0, mirror({"Hips": (25, 0, 0), "Spine": (20, 0, 0), "Chest": (15, 0, 0), "Head": (0, 0, 0),
                      "UpperArm.L": (-50, 0, -10), "LowerArm.L": (-30, 0, 0),
                      "UpperLeg.L": (-135, 0, -10), "LowerLeg.L": (140, 0, 0), "Foot.L": (-30, 0, 0)})),
        (1.5, mirror({"Hips": (30, 0, 0), "Spine": (12, 0, 0), "Chest": (8, 0, 0), "Head": (-10, 0, 0),
                      "UpperArm.L": (-30, 0, -10), "LowerArm.L": (-20, 0, 0),
                      "UpperLeg.L": (-100, 0, -6), "LowerLeg.L": (110, 0, 0), "Foot.L": (-40, 0, 0)})),
        (2.2, REST),
    ]
    pos = {m("Hips"): [(0, (0, 0.13, 0)), (0.5, (0, 0.14, 0)), (1.0, (0, 0.3, 0.15)), (1.5, (0, 0.6, 0.1)),
                       (2.2, (0, HIPS_HEIGHT, 0))]}
    return clip(2.2, False, rot=keyed(poses), pos=pos)


# ---- mount clips -------------------------------------------------------------------------------


def h(name):
    return HP[name]


def add(a, b):
    return tuple(x + y for x, y in zip(a, b))


def mount_idle():
    L = 3.0
    return clip(L, True, rot={
        h("Neck"): [(0, NECK_REST), (1.5, add(NECK_REST, (5, 0, 0)))],
        h("Head"): [(0, HEAD_REST), (1.0, add(HEAD_REST, (-4, 5, 0))), (2.0, add(HEAD_REST, (3, -4, 0)))],
        h("Tail"): [(0, TAIL_REST), (0.6, add(TAIL_REST, (0, 0, 12))), (1.2, TAIL_REST),
                    (2.1, add(TAIL_REST, (0, 0, -10)))],
    }, pos={h("Body"): [(0, (0, MOUNT_BODY_HEIGHT, 0)), (1.5, (0, MOUNT_BODY_HEIGHT - 0.01, 0))]})


def mount_walk():
    L = 1.2
    N = 12
    # Four-beat walk: left hind, left fore, right hind, right fore a quarter cycle apart. Each leg
    # is on the ground for 65% of the cycle, sweeping back, then lifts and swings forward.
    upper = piecewise([(0, -20), (0.65, 18), (0.82, 5)])
    lower = piecewise([(0, 0), (0.6, 5), (0.75, 45), (0.9, 10)])
    phase = {"LegBack.L": 0.0, "LegFront.L": 0.25, "LegBack.R": 0.5, "LegFront.R": 0.75}
    rot = {}
    for leg_name, off in phase.items():
        rot[h(leg_name)] = sampled(L, N, lambda p, o=off: (upper((p - o) % 1.0), 0, 0))
        rot[h(leg_name + "Lower")] = sampled(L, N, lambda p, o=off: (lower((p - o) % 1.0), 0, 0))
    rot[h("Neck")] = sampled(L, 6, lambda p: add(NECK_REST, (4 * math.cos(4 * math.pi * p), 0, 0)))
    rot[h("Head")] = sampled(L, 6, lambda p: add(HEAD_REST, (-3 * math.cos(4 * math.pi * p), 0, 0)))
    rot[h("Tail")] = sampled(L, 6, lambda p: add(TAIL_REST, (0, 0, 6 * math.sin(2 * math.pi * p))))
    rot[h("Body")] = sampled(L, 6, lambda p: (0, 0, 1.5 * math.sin(2 * math.pi * p)))
    pos = {h("Body"): sampled(L, 8, lambda p: (0, MOUNT_BODY_HEIGHT - 0.02 + 0.02 * math.cos(4 * math.pi * p), 0))}
    return clip(L, True, rot=rot, pos=pos)


def mount_die():
    L = 1.6
    rot = {
        h("Body"): [(0, (0, 0, 0)), (0.5, (8, 0, 5)), (1.1, (5, 0, 70)), (1.35, (3, 0, 88)), (1.6, (3, 0, 84))],
        h("Neck"): [(0, NECK_REST), (0.5, add(NECK_REST, (20, 0, 0))), (1.2, add(NECK_REST, (-10, 0, 10))),
                    (1.6, add(NECK_REST, (-25, 0, 15)))],
        h("Head"): [(0, HEAD_REST), (0.5, add(HEAD_REST, (10, 0, 0))), (1.6, add(HEAD_REST, (-30, 0, 0)))],
        h("Tail"): [(0, TAIL_REST), (1.6, add(TAIL_REST, (-15, 0, 0)))],
    }
    for leg_name, fold in (("LegFront.L", -60), ("LegFront.R", -50), ("LegBack.L", 50), ("LegBack.R", 45)):
        rot[h(leg_name)] = [(0, (0, 0, 0)), (0.5, (fold, 0, 0)), (1.1, (fold * 0.5, 0, 0)), (1.6, (fold * 0.3, 0, -10))]
        rot[h(leg_name + "Lower")] = [(0, (0, 0, 0)), (0.5, (90 if fold < 0 else -40, 0, 0)), (1.6, (30, 0, 0))]
    pos = {h("Body"): [(0, (0, MOUNT_BODY_HEIGHT, 0)), (0.5, (0, 0.75, 0.05)), (1.1, (0, 0.45, 0)),
                       (1.35, (-0.3, 0.3, 0)), (1.6, (-0.32, 0.32, 0))]}
    return clip(L, False, rot=rot, pos=pos)


# ---- controllers -------------------------------------------------------------------------------

PARAMETERS = [  # every character and mount controller defines the full set the game sets
    {"name": "arrowHit", "type": "trigger"}, {"name": "fall", "type": "trigger"},
    {"name": "reset", "type": "trigger"}, {"name": "isAttack", "type": "bool"},
    {"name": "isWalk", "type": "bool"}, {"name": "playMusic", "type": "bool"}, {"name": "die", "type": "trigger"},
]


def cond(param, mode="if"):
    return {"parameter": param, "mode": mode}


def tr(to, duration, *conds, exit_time=None):
    t = {"to": to, "duration": duration}
    if exit_time is not None:
        t["hasExitTime"] = True
        t["exitTime"] = exit_time
    if conds:
        t["conditions"] = list(conds)
    return t


DIE_ANY = [tr("Die", 0.15, cond("die"))]
DIE_STATE = {"name": "Die", "clip": "anim/mannequin/Die.json", "transitions": [tr("Idle", 0, cond("reset"))]}


def fighter_controller(attack_clip, idle="anim/mannequin/Idle.json", walk="anim/mannequin/Walk.json"):
    return {
        "avatar": "characters/Mannequin.avatar.json",
        "parameters": PARAMETERS,
        "layers": [{
            "name": "Base", "defaultState": "Idle",
            "states": [
                {"name": "Idle", "clip": idle,
                 "transitions": [tr("Attack", 0.15, cond("isAttack")), tr("Walk", 0.2, cond("isWalk"))]},
                {"name": "Walk", "clip": walk,
                 "transitions": [tr("Attack", 0.15, cond("isAttack")), tr("Idle", 0.2, cond("isWalk", "ifNot"))]},
                {"name": "Attack", "clip": attack_clip,
                 "transitions": [tr("Walk", 0.2, cond("isAttack", "ifNot"), cond("isWalk")),
                                 tr("Idle", 0.2, cond("isAttack", "ifNot"))]},
                DIE_STATE,
            ],
            "anyStateTransitions": DIE_ANY,
        }],
    }


def bard_controller():
    return {
        "avatar": "characters/Mannequin.avatar.json",
        "parameters": PARAMETERS,
        "layers": [{
            "name": "Base", "defaultState": "Idle",
            "states": [
                {"name": "Idle", "clip": "anim/mannequin/Idle.json",
                 "transitions": [tr("PlayMusic", 0.25, cond("playMusic")), tr("Walk", 0.2, cond("isWalk"))]},
                {"name": "Walk", "clip": "anim/mannequin/Walk.json",
                 "transitions": [tr("PlayMusic", 0.25, cond("playMusic"), cond("isWalk", "ifNot")),
                                 tr("Idle", 0.2, cond("isWalk", "ifNot"))]},
                {"name": "PlayMusic", "clip": "anim/mannequin/PlayMusic.json",
                 "transitions": [tr("Walk", 0.2, cond("isWalk")), tr("Idle", 0.25, cond("playMusic", "ifNot"))]},
                DIE_STATE,
            ],
            "anyStateTransitions": DIE_ANY,
        }],
    }


def ragdoll_controller():
    return {
        "avatar": "characters/Mannequin.avatar.json",
        "parameters": PARAMETERS,
        "layers": [{
            "name": "Base", "defaultState": "Protective",
            "states": [
                {"name": "Protective", "clip": "anim/mannequin/Protective.json"},
                {"name": "GetUpOfFront", "clip": "anim/mannequin/GetUpOfFront.json",
                 "transitions": [tr("Idle", 0.25, exit_time=1)]},
                {"name": "GetUpOfBack", "clip": "anim/mannequin/GetUpOfBack.json",
                 "transitions": [tr("Idle", 0.25, exit_time=1)]},
                {"name": "Idle", "clip": "anim/mannequin/Idle.json"},
            ],
        }],
    }


def mount_controller():
    return {
        "parameters": PARAMETERS,
        "layers": [{
            "name": "Base", "defaultState": "Idle",
            "states": [
                {"name": "Idle", "clip": "anim/mount/Idle.json", "transitions": [tr("Walk", 0.25, cond("isWalk"))]},
                {"name": "Walk", "clip": "anim/mount/Walk.json",
                 "transitions": [tr("Idle", 0.25, cond("isWalk", "ifNot"))]},
                {"name": "Die", "clip": "anim/mount/Die.json", "transitions": [tr("Idle", 0, cond("reset"))]},
            ],
            "anyStateTransitions": DIE_ANY,
        }],
    }


# ---- templates ---------------------------------------------------------------------------------

AVATAR = {"humanBones": {
    "Hips": m("Hips"), "Spine": m("Spine"), "Chest": m("Chest"), "Neck": m("Neck"), "Head": m("Head"),
    "LeftUpperArm": m("UpperArm.L"), "RightUpperArm": m("UpperArm.R"),
    "LeftLowerArm": m("LowerArm.L"), "RightLowerArm": m("LowerArm.R"),
    "LeftHand": m("Hand.L"), "RightHand": m("Hand.R"),
    "LeftUpperLeg": m("UpperLeg.L"), "RightUpperLeg": m("UpperLeg.R"),
    "LeftLowerLeg": m("LowerLeg.L"), "RightLowerLeg": m("LowerLeg.R"),
    "LeftFoot": m("Foot.L"), "RightFoot": m("Foot.R"),
}}


def mannequin_template():
    return {"name": "Mannequin", "children": [object_tree(MANNEQUIN)]}


def mount_template():
    return {"name": "Mount",
            "components": [{"type": "Animator", "controller": "anim/Mount.controller.json"}],
            "children": [object_tree(MOUNT_SKELETON)]}


# Ragdoll bodies: bone -> (mass kg, collider, joint). Colliders sit in the bone's frame; limbs
# hang along -Y from their joint at the bone's origin.
def capsule(radius, height, center, direction=1):
    return {"type": "CapsuleCollider", "radius": radius, "height": height, "center": list(center),
            "direction": direction}


def box(size, center):
    return {"type": "BoxCollider", "size": list(size), "center": list(center)}


def cone_joint(parent, anchor, axis, swing_axis, low, high, s1, s2):
    return {"type": "CharacterJoint", "connectedBody": parent, "anchor": list(anchor), "axis": list(axis),
            "swingAxis": list(swing_axis), "lowTwistLimit": low, "highTwistLimit": high,
            "swing1Limit": s1, "swing2Limit": s2}


def hinge(parent, axis, lo, hi):
    return {"type": "HingeJoint", "connectedBody": parent, "anchor": [0, 0, 0], "axis": list(axis),
            "useLimits": True, "limits": {"min": lo, "max": hi}}


def body(mass):
    # Angular drag keeps a flung body from spinning for ever. No linear drag: a thrown body must
    # fly the drag-free parabola the slingshot's landing marker is worked out from (0.05/s of air
    # drag put a 36 m throw 1.5 m short); the game's ragdolls brake once they are down instead.
    return {"type": "Rigidbody", "mass": mass, "angularDrag": 0.6}


# A knee bends with positive X only, an elbow with negative X only. The hinge measures its angle
# the other way round (child turning negatively about the axis counts positive), hence the signs;
# tests/engine/anim/RagdollTest.cpp checks the bends.
KNEE = (-135, 0)
ELBOW = (0, 135)


def ragdoll_components():
    comps = {
        "Hips": [body(11), capsule(0.13, 0.36, (0, 0, 0), 0)],
        "Chest": [body(16), box((0.34, 0.32, 0.2), (0, 0.12, 0)),
                  cone_joint("Hips", (0, -0.24, 0), (1, 0, 0), (0, 0, 1), -25, 40, 20, 20)],
        "Head": [body(5), {"type": "SphereCollider", "radius": 0.13, "center": [0, 0.12, 0]},
                 cone_joint("Chest", (0, -0.08, 0), (1, 0, 0), (0, 0, 1), -35, 35, 25, 40)],
    }
    for s, sign in (("L", -1), ("R", 1)):
        comps["UpperArm." + s] = [body(2.5), capsule(0.055, 0.3, (0, -0.13, 0)),
                                  cone_joint("Chest", (0, 0, 0), (0, -1, 0), (1, 0, 0), -40, 40, 80, 75)]
        comps["LowerArm." + s] = [body(2), capsule(0.05, 0.42, (0, -0.19, 0)), hinge("UpperArm." + s, (1, 0, 0), *ELBOW)]
        comps["UpperLeg." + s] = [body(7), capsule(0.075, 0.46, (0, -0.2, 0)),
                                  cone_joint("Hips", (0, 0, 0), (0, -1, 0), (1, 0, 0), -25, 25, 70, 35)]
        comps["LowerLeg." + s] = [body(4), capsule(0.06, 0.5, (0, -0.24, 0)), hinge("UpperLeg." + s, (1, 0, 0), *KNEE)]
    # Components reference bodies by the id of their object; ids are the bone names.
    return comps


def add_ids(entry):
    if entry.get("components") and any(c["type"] == "Rigidbody" for c in entry["components"]):
        entry["id"] = entry["name"]
    for c in entry.get("children", []):
        add_ids(c)
    return entry


def ragdoll_template():
    tree = add_ids(object_tree(MANNEQUIN, ragdoll_components()))
    # A marker at the hips whose axes tell how the body lies (forward up: on its back).
    tree["children"].append({"name": "HipsForward", "id": "HipsForward"})
    return {"name": "MannequinRagdoll",
            "components": [{"type": "Animator", "controller": "anim/Ragdoll.controller.json",
                            "cullingMode": "AlwaysAnimate", "enabled": False}],
            "children": [tree]}


# ---- demo scene --------------------------------------------------------------------------------

RAGDOLL_DROPS = [  # (name, position, rotation): dropped from rest, in varied poses
    ("Ragdoll1", (-3, 1.5, 2), (0, 0, 0)),
    ("Ragdoll2", (-1, 3.0, 2.5), (90, 0, 0)),
    ("Ragdoll3", (1, 4.5, 2), (-60, 45, 0)),
    ("Ragdoll4", (3, 2.5, 3), (0, 90, 80)),
    ("Ragdoll5", (0, 6.0, 4.5), (180, 30, 0)),
    ("Ragdoll6", (2.2, 3.5, 5.5), (30, 0, 120)),
]


def physics_demo_scene():
    objects = [
        {"name": "Main Camera", "tag": "MainCamera",
         "transform": {"position": [0, 6, -9], "rotation": [28, 0, 0]},
         "components": [{"type": "Camera", "fieldOfView": 60}]},
        {"name": "Sun", "transform": {"rotation": [50, -30, 0]},
         "components": [{"type": "Light", "intensity": 0.9, "shadows": True}]},
        {"name": "Ground", "transform": {"position": [0, -0.5, 5], "scale": [30, 1, 30]},
         "components": [{"type": "BoxCollider"},
                        {"type": "MeshRenderer", "mesh": "box", "sharedMaterial": "materials/showcase/ground.json"}]},
    ]
    for name, p, r in RAGDOLL_DROPS:
        objects.append({"template": "characters/MannequinRagdoll.json", "name": name, "id": name,
                        "transform": {"position": list(p), "rotation": list(r)}})
    # A wall between three walkers and their goal: the navmesh bake carves it, so they walk around.
    objects.append({"name": "Wall", "layer": 12, "transform": {"position": [0, 0.75, 9], "scale": [8, 1.5, 0.6]},
                    "components": [{"type": "BoxCollider"},
                                   {"type": "MeshRenderer", "mesh": "box", "sharedMaterial": "materials/level/wall.json"}]})
    for name, x in WALKERS:
        objects.append({"name": name + "Goal", "id": name + "Goal",
                        "transform": {"position": [x * 1.5, 0.05, 14], "scale": [0.8, 0.1, 0.8]},
                        "components": [{"type": "MeshRenderer", "mesh": "cylinder",
                                        "sharedMaterial": "materials/level/slingshot_wood.json"}]})
        objects.append({"template": "characters/Mannequin.json", "name": name, "id": name,
                        "transform": {"position": [x, 0, 6.5]},
                        "components": [
                            {"type": "Animator", "controller": "anim/Melee.controller.json"},
                            {"type": "NavMeshAgent", "speed": 2.5, "stoppingDistance": 0.3},
                            {"type": "DemoWalkDriver"},
                            {"type": "DemoAgentGoal", "goal": name + "Goal"}]})
    objects.append({"name": "Report",
                    "components": [{"type": "DemoPositionLog", "label": "PhysicsDemo", "childPath": "Hips",
                                    "targets": [n for n, _, _ in RAGDOLL_DROPS]},
                                   {"type": "DemoPositionLog", "label": "PhysicsDemo", "lyingHeight": -1,
                                    "targets": [n for n, _ in WALKERS]}]})
    return {"objects": objects}


WALKERS = [("Walker1", -1.5), ("Walker2", 0.0), ("Walker3", 1.5)]


def main():
    for rel, mat in MATERIALS.items():
        write(rel, mat)
    write("characters/Mannequin.avatar.json", AVATAR)
    write("characters/Mannequin.json", mannequin_template())
    write("characters/MannequinRagdoll.json", ragdoll_template())
    write("characters/Mount.json", mount_template())
    clips = {
        "mannequin/Idle": mannequin_idle(), "mannequin/Walk": mannequin_walk(),
        "mannequin/MeleeAttack": mannequin_melee(), "mannequin/BowAttack": mannequin_bow(),
        "mannequin/Die": mannequin_die(), "mannequin/PlayMusic": mannequin_play_music(),
        "mannequin/Protective": mannequin_protective(), "mannequin/GetUpOfFront": mannequin_get_up_front(),
        "mannequin/GetUpOfBack": mannequin_get_up_back(),
        "mannequin/Ride": mannequin_ride(), "mannequin/RideAttack": mannequin_ride_attack(),
        "mount/Idle": mount_idle(), "mount/Walk": mount_walk(), "mount/Die": mount_die(),
    }
    for name, c in clips.items():
        write("anim/" + name + ".json", c)
    write("anim/Melee.controller.json", fighter_controller("anim/mannequin/MeleeAttack.json"))
    write("anim/Bow.controller.json", fighter_controller("anim/mannequin/BowAttack.json"))
    write("anim/Bard.controller.json", bard_controller())
    write("anim/Rider.controller.json", fighter_controller("anim/mannequin/RideAttack.json",
                                                           "anim/mannequin/Ride.json", "anim/mannequin/Ride.json"))
    write("anim/Ragdoll.controller.json", ragdoll_controller())
    write("anim/Mount.controller.json", mount_controller())
    write("scenes/PhysicsDemo.json", physics_demo_scene())


if __name__ == "__main__":
    main()
