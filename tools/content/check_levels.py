#!/usr/bin/env python3
"""Checks the shipped levels against the rules their design follows (tools/content/make_levels.py).

    tools/content/check_levels.py [ASSETS_DIR]

- no two levels in a row have the same waves;
- every boss level (a cell with the skull on the level-group popup) ends with a boss wave: the
  last wave to start brings the level's toughest enemy, tougher than any enemy of the level before;
- every enemy template under characters/game is used by some wave;
- door health never drops from one level to the next.
Prints each fault with the level it is in and exits 1 when there is one.
"""
import json
import os
import sys

ASSETS = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..", "assets")


def read(path):
    with open(os.path.join(ASSETS, path), encoding="utf-8") as f:
        return json.load(f)


def nodes(node):
    yield node
    for child in node.get("children", []):
        yield from nodes(child)


def level(path):
    """(door health, waves, boss cells) of a level scene; waves as (start time, lane, template, count)."""
    scene = read(path)
    door, waves, boss_cells = None, [], []
    for root in scene["objects"]:
        for node in nodes(root):
            for c in node.get("components", []):
                if c.get("type") == "SceneData":
                    door = c.get("doorHealth")
                elif c.get("type") == "EnemyWavePoint":
                    t = 0.0
                    for wave in c.get("list", []):
                        t += wave["delay"]
                        waves.append((t, node.get("name"), wave["prefab"], wave["count"]))
            if node.get("name") == "Boss":
                boss_cells.append(node.get("active", True))
    return door, waves, boss_cells


def health(template, cache={}):
    if template not in cache:
        view = next(c for c in read(template)["components"] if c["type"] == "CharacterView")
        cache[template] = view["health"]
    return cache[template]


def main():
    config = read("config/Config.json")
    groups = read("config/LevelGroupConfig.json")["groups"]
    names = config["level"]["levels"]
    faults = []
    levels = [level("scenes/%s.json" % name) for name in names]
    local = [i for g in groups for i in range(len(g["levels"]))]
    for n, (name, (door, waves, cells)) in enumerate(zip(names, levels), 1):
        if not waves:
            faults.append(f"level {n} ({name}): no waves")
            continue
        if n > 1:
            prev_door, prev_waves, _ = levels[n - 2]
            if sorted(waves) == sorted(prev_waves):
                faults.append(f"level {n} ({name}): the same waves as level {n - 1}")
            if door is not None and prev_door is not None and door < prev_door:
                faults.append(f"level {n} ({name}): door health {door} is below level {n - 1}'s {prev_door}")
        if local[n - 1] < len(cells) and cells[local[n - 1]]:
            last = max(waves)
            toughest = max(health(w[2]) for w in waves)
            before = max((health(w[2]) for w in levels[n - 2][1]), default=0) if n > 1 else 0
            if health(last[2]) < toughest or health(last[2]) <= before:
                faults.append(f"level {n} ({name}) is a boss level but its last wave ({last[2]}, health "
                              f"{health(last[2])}) is no boss: toughest of the level {toughest}, of the level "
                              f"before {before}")
    used = {w[2] for _, waves, _ in levels for w in waves}
    folder = os.path.join(ASSETS, "characters", "game")
    for file in sorted(os.listdir(folder)):
        path = "characters/game/" + file
        data = read(path)
        if any(c.get("type") == "CharacterView" for c in data.get("components", [])) and path not in used:
            faults.append(f"{path}: an enemy template no level's waves use")
    for f in faults:
        print("check_levels: " + f)
    print(f"check_levels: {len(names)} levels, {len(faults)} faults")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
