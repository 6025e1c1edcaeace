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
CHARACTER_LAYER, PUPPET_LAYER, EYE_AREA_A = 10, 8, 14

# name, controller, attack type, reach (m), health, damage, extra CharacterView fields, eye-area radius (m)
CHARACTERS = [
    ("MeleeSoldier", "Melee", "Melee", 1.2, 100, 10, {}, 3.0),
    ("Spearman", "Melee", "Melee", 1.8, 120, 12, {}, 3.0),
    ("Archer", "Bow", "Remote", 8.0, 70, 5,
     {"projectile": {"damage": 10, "useParabolicTrajectory": True, "prefab": "projectiles/Arrow.json",
                     "trailPrefab": "projectiles/Trail.json"}}, 3.0),
    ("Bard", "Bard", "None", 1.0, 60, 0, {"aiType": "Bard", "useIncreaseDamageAbility": True}, 4.0),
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


def character(mannequin, name, controller, attack, reach, health, damage, extra, eye_radius):
    body = copy.deepcopy(mannequin)
    body["name"], body["id"] = "Body", "body"
    body.setdefault("components", []).insert(0, {
        "type": "Animator", "controller": "anim/%s.controller.json" % controller,
        "avatar": "characters/Mannequin.avatar.json", "cullingMode": "AlwaysAnimate"})
    # Blow markers of the attack clips reach the attack behaviour through this receiver.
    body["components"].insert(1, {"type": "CharacterAnim", "characterView": "root"})
    # The torso carries the team colour: enemies keep this one, launched units get the player's.
    tag(body, "TorsoMesh", "torso")["components"][0]["sharedMaterial"] = MAT + "MannequinEnemy.json"
    tag(body, "PelvisMesh", "pelvis")
    tag(body, "BellyMesh", "belly")
    tag(body, "Hand.R", "handR")
    dead = MAT + "MannequinDead.json"
    view = {"type": "CharacterView", "animator": "body", "navAgent": "root", "bodyMeshRenderer": "torso",
            "blowPoint": "handR", "topFxPoint": "top", "eyeArea": "eye", "unitAttackType": attack,
            "meeleAttackDistance": reach, "health": health, "damage": damage, "deadMaterial": dead,
            "deadMaterialSetter": {"items": [{"renderer": "pelvis", "material": dead},
                                             {"renderer": "belly", "material": dead}]},
            "characterRagdollPrefab": "characters/game/SoldierRagdoll.json"}
    view.update(extra)
    return {
        "name": name, "id": "root", "layer": CHARACTER_LAYER,
        "components": [
            view,
            {"type": "NavMeshAgent", "speed": 2.5, "radius": 0.35, "height": 1.8, "stoppingDistance": 0},
            {"type": "CapsuleCollider", "radius": 0.3, "height": 1.8, "center": [0, 0.9, 0], "direction": 1},
        ],
        "children": [
            body,
            {"name": "TopFx", "id": "top", "transform": {"position": [0, 2.1, 0]}},
            # A kinematic body so the moving trigger is tracked like the agents it overlaps.
            {"name": "EyeArea", "id": "eye", "layer": EYE_AREA_A, "transform": {"position": [0, 0.9, 0]},
             "components": [{"type": "Rigidbody", "isKinematic": True, "useGravity": False},
                            {"type": "SphereCollider", "isTrigger": True, "radius": eye_radius},
                            {"type": "EyeArea", "detectSelfTeam": True}]},
        ],
    }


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
        {"type": "CharacterRagdoll", "animator": "root", "hipsForward": "HipsForward", "rbBones": bones,
         "blendBones": bones, "standUpDuration": 1},
        {"type": "CharacterRagdollWrapper", "checkVelocityBody": "Hips", "bodyMeshRenderer": "torso",
         "ragdoll1": "root"},
    ]
    return body


def main():
    mannequin = read("characters/Mannequin.json")
    for row in CHARACTERS:
        write("characters/game/%s.json" % row[0], character(mannequin, *row))
    write("characters/game/SoldierRagdoll.json", ragdoll_body(read("characters/MannequinRagdoll.json")))


if __name__ == "__main__":
    main()
