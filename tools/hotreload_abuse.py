#!/usr/bin/env python3
"""Hot-reload abuse run: the game plays itself (headless, autoplay bot, hot reload on) on a copy of
the assets folder while this script rewrites asset files with a mix of good and bad content
(scenes, templates, controllers, clips, configuration, sprites, materials): the original again,
files cut short, a top level of another kind, scene entries that are null, numbers or the wrong
kind, and values of another JSON type than the one there. Half the writes replace the file by a
rename, half rewrite it in place (a reader can see it cut short). A third of them go to scenes.
Then every file is restored and the game must go on finishing levels. Bounded in time.

  tools/hotreload_abuse.py [--game build/bin/gatesling] [--writes 1500] [--seconds 240]
                           [--levels-after 2] [--seed N] [--keep]

Prints what was written, the levels reported during and after the abuse, and PASS or FAIL:
FAIL when the game ended before it was told to, did not finish --levels-after levels after the
restore, or exited with a status other than 0 on SIGTERM (it quits through the quit save).
"""
import argparse
import json
import os
import random
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

BAD_SCENE_EDITS = [
    ("objects holds null", lambda s: s.__setitem__("objects", [None] + s.get("objects", []))),
    ("objects holds a number", lambda s: s.__setitem__("objects", s.get("objects", []) + [5])),
    ("objects is null", lambda s: s.__setitem__("objects", None)),
]


def pick_files(assets):
    files = []
    for base, _, names in os.walk(assets):
        for name in names:
            if name.endswith(".json"):
                rel = os.path.relpath(os.path.join(base, name), assets)
                if rel.startswith("scenes/tests") or rel.startswith("scenes/Showcase") or rel.startswith(
                        "scenes/PhysicsDemo"):
                    continue
                files.append(rel)
    return sorted(files)


def walk_values(node, path=()):
    """Every (container, key) inside a JSON tree."""
    if isinstance(node, dict):
        for k, v in node.items():
            yield node, k
            yield from walk_values(v, path + (k,))
    elif isinstance(node, list):
        for i, v in enumerate(node):
            yield node, i
            yield from walk_values(v, path + (i,))


def mutate(rng, rel, original):
    """One rewrite of a file: (what, text)."""
    try:
        tree = json.loads(original)
    except ValueError:
        tree = None
    choice = rng.random()
    if choice < 0.15 or tree is None:
        return "restored", original
    if choice < 0.25:
        return "truncated", original[: rng.randrange(0, max(1, len(original)))]
    if choice < 0.32:
        return "top-level " + rng.choice(["[]", "null", "5", '"x"']), rng.choice(["[]", "null", "5", '"x"'])
    if rel.startswith("scenes/") and choice < 0.55 and isinstance(tree, dict):
        objs = tree.get("objects")
        if isinstance(objs, list) and objs and rng.random() < 0.7:
            obj = rng.choice([o for o in objs if isinstance(o, dict)] or [{}])
            key = rng.choice(["components", "children"])
            value = rng.choice([None, 7, "x", {}])
            if key in obj and isinstance(obj[key], list) and obj[key] and rng.random() < 0.5:
                obj[key][rng.randrange(len(obj[key]))] = value
                what = "%s entry := %r" % (key, value)
            else:
                obj[key] = value
                what = "%s := %r" % (key, value)
            return "scene " + what, json.dumps(tree)
        what, edit = rng.choice(BAD_SCENE_EDITS)
        edit(tree)
        return "scene " + what, json.dumps(tree)
    slots = list(walk_values(tree))
    if not slots:
        return "restored", original
    # A value of another JSON type than the one there: the loaders refuse it. (Edits that load,
    # like a 0 for a number or an object switched off in a template, change what the game is: a
    # battle may then never end, and rightly so. Left out, what the game holds after the restore is
    # always the original content, so it must go on finishing levels.)
    container, key = rng.choice(slots)
    current = container[key]
    choices = [v for v in ("x", 7, True, [], {}) if type(v) is not type(current)
               and not (isinstance(current, (int, float)) and isinstance(v, (int, float)) and not isinstance(v, bool))
               and not (isinstance(current, bool) and v is True)]
    value = rng.choice(choices)
    container[key] = value
    return "%s := %r" % (key, value), json.dumps(tree)


def levels_in(log_path):
    try:
        with open(log_path, errors="replace") as f:
            return [line.strip() for line in f if "Autoplay.Level" in line]
    except OSError:
        return []


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--game", default=os.path.join(ROOT, "build/bin/gatesling"))
    ap.add_argument("--writes", type=int, default=1500)
    ap.add_argument("--seconds", type=float, default=240, help="time the writes are spread over")
    ap.add_argument("--levels-after", type=int, default=2)
    ap.add_argument("--after-timeout", type=float, default=300)
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--keep", action="store_true", help="keep the work folder")
    ap.add_argument("--skip", action="append", default=[], help="leave files under this folder alone (repeatable)")
    args = ap.parse_args()

    rng = random.Random(args.seed)
    work = tempfile.mkdtemp(prefix="gs-abuse-")
    assets = os.path.join(work, "assets")
    shutil.copytree(os.path.join(ROOT, "assets"), assets)
    originals = {}
    files = [f for f in pick_files(assets) if not any(f.startswith(p.rstrip("/") + "/") for p in args.skip)]
    for rel in files:
        with open(os.path.join(assets, rel)) as f:
            originals[rel] = f.read()
    log = os.path.join(work, "game.log")
    env = dict(os.environ, GATESLING_ASSETS_DIR=assets)
    env.pop("DISPLAY", None)
    cmd = [args.game, "--headless", "--hot-reload", "on", "--autoplay", "--fixed-dt", "0.02", "--seed",
           str(args.seed), "--data-dir", os.path.join(work, "data"), "--log-file", log]
    game = subprocess.Popen(cmd, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    failures = []
    kinds = {}
    try:
        time.sleep(2)
        pause = args.seconds / max(1, args.writes)
        for i in range(args.writes):
            if game.poll() is not None:
                failures.append("the game ended during the writes (status %d) after %d writes" % (game.returncode, i))
                break
            scenes = [f for f in files if f.startswith("scenes/")]
            rel = rng.choice(scenes if scenes and rng.random() < 0.3 else files)
            what, text = mutate(rng, rel, originals[rel])
            kind = rel.split("/")[0]
            kinds[kind] = kinds.get(kind, 0) + 1
            tmp = os.path.join(assets, rel + ".abuse")
            with open(tmp, "w") as f:
                f.write(text)
            os.replace(tmp, os.path.join(assets, rel)) if rng.random() < 0.5 else (
                shutil.copyfile(tmp, os.path.join(assets, rel)), os.remove(tmp))
            time.sleep(pause)
        during = len(levels_in(log))
        for rel, text in originals.items():
            with open(os.path.join(assets, rel), "w") as f:
                f.write(text)
        print("writes by folder:", ", ".join("%s %d" % kv for kv in sorted(kinds.items())))
        print("levels reported during the writes:", during)
        deadline = time.time() + args.after_timeout
        while not failures and time.time() < deadline:
            if game.poll() is not None:
                failures.append("the game ended after the restore (status %d)" % game.returncode)
                break
            if len(levels_in(log)) >= during + args.levels_after:
                break
            time.sleep(1)
        after = levels_in(log)[during:]
        print("levels reported after the restore:", len(after))
        for line in after[: args.levels_after]:
            print("  " + line[line.find("Autoplay.Level"):])
        if not failures and len(after) < args.levels_after:
            failures.append("only %d level(s) finished within %.0f s after the restore" % (len(after),
                                                                                      args.after_timeout))
    finally:
        if game.poll() is None:
            game.send_signal(signal.SIGTERM)
            try:
                game.wait(30)
            except subprocess.TimeoutExpired:
                game.kill()
                failures.append("the game did not quit on SIGTERM")
    if game.returncode not in (0, None) and not failures:
        failures.append("exit status %d on SIGTERM" % game.returncode)
    with open(log, errors="replace") as f:
        text = f.read()
    refused = len(re.findall(r"AssetWatcher: .*\((the old data stays|the scene stays as it is)\)", text))
    print("refused changes logged:", refused)
    print("quit save:", "yes" if "OnApplicationQuit" in text or "SaveService.Save" in text else "no")
    if args.keep:
        print("work folder:", work)
    else:
        shutil.rmtree(work, ignore_errors=True)
    if failures:
        print("FAIL: " + "; ".join(failures))
        return 1
    print("PASS")
    return 0


if __name__ == "__main__":
    sys.exit(main())
