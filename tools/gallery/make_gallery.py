#!/usr/bin/env python3
"""Renders the gallery: a fixed set of moments of the game, each played headless by the game itself
(fixed frame time, fixed seed, a private data directory, scripted input) and captured offscreen into
docs/gallery/<name>.png. The moments are described in tools/gallery/moments.json.

    python3 tools/gallery/make_gallery.py [--build BUILD_DIR] [--out DIR] [--only NAME,...]

Needs a build (scripts/build.sh) and, without a display, SDL_VIDEODRIVER=offscreen (set here).
"""
import argparse
import json
import os
import shutil
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


def script(moment, width, height):
    """The moment's input as the game's --input lines."""
    lines = []
    for event in moment.get("input", []):
        frame, kind = event[0], event[1]
        if kind == "key":
            lines.append({"frame": frame, "key": "down", "name": event[2]})
            lines.append({"frame": frame + 1, "key": "up", "name": event[2]})
            continue
        x, y = round(event[2] * width), round(event[3] * height)
        if kind in ("click", "press"):
            lines.append({"frame": frame, "pointer": "down", "x": x, "y": y})
            lines.append({"frame": frame + 1, "pointer": "up", "x": x, "y": y})
        elif kind in ("down", "move", "up"):
            lines.append({"frame": frame, "pointer": kind, "x": x, "y": y})
        else:
            raise SystemExit("moment %s: unknown input kind %r" % (moment["name"], kind))
    return "".join(json.dumps(line) + "\n" for line in lines)


def render(moment, size, build, out_path):
    width, height = size
    game = os.path.join(build, "bin", "gatesling")
    save_tool = os.path.join(build, "bin", "gatesling-save")
    data = tempfile.mkdtemp(prefix="gs-gallery-")
    try:
        if moment.get("save"):
            save = os.path.join(data, "VortellSaves", "gs")
            os.makedirs(os.path.dirname(save))
            subprocess.run([save_tool, "new", save], check=True, stdout=subprocess.DEVNULL)
            sets = ["%s=%s" % (k, v) for k, v in moment["save"].items()]
            subprocess.run([save_tool, "set", save] + sets, check=True, stdout=subprocess.DEVNULL)
        cmd = [game, "--headless", "--fixed-dt", "0.02", "--seed", "7", "--data-dir", data,
               "--size", "%dx%d" % (width, height), "--scene", moment["scene"], "--frames", str(moment["frames"]),
               "--screenshot", out_path] + moment.get("args", [])
        text = script(moment, width, height)
        if text:
            path = os.path.join(data, "input.jsonl")
            with open(path, "w") as f:
                f.write(text)
            cmd += ["--input", path]
        env = dict(os.environ, SDL_VIDEODRIVER="offscreen")
        run = subprocess.run(cmd, env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        if run.returncode != 0 or not os.path.exists(out_path):
            sys.stderr.write(run.stdout[-3000:])
            raise SystemExit("moment %s: the game exited with %d" % (moment["name"], run.returncode))
        errors = [line for line in run.stdout.splitlines() if line.startswith("[error]")]
        for line in errors:
            sys.stderr.write("%s: %s\n" % (moment["name"], line))
    finally:
        shutil.rmtree(data, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default=os.path.join(ROOT, "build"))
    parser.add_argument("--out", default=os.path.join(ROOT, "docs", "gallery"))
    parser.add_argument("--only", default="")
    parser.add_argument("--moments", default=os.path.join(ROOT, "tools", "gallery", "moments.json"))
    args = parser.parse_args()
    with open(args.moments, encoding="utf-8") as f:
        table = json.load(f)
    wanted = [n for n in args.only.split(",") if n]
    known = [m["name"] for m in table["moments"]]
    for name in wanted:
        if name not in known:
            parser.error("unknown moment %s (known: %s)" % (name, ", ".join(known)))
    os.makedirs(args.out, exist_ok=True)
    for moment in table["moments"]:
        if wanted and moment["name"] not in wanted:
            continue
        path = os.path.join(args.out, moment["name"] + ".png")
        render(moment, table["size"], args.build, path)
        print("%-18s %6.0f KB  %s" % (moment["name"], os.path.getsize(path) / 1024, moment["title"]))


if __name__ == "__main__":
    main()
