#!/usr/bin/env python3
"""Stages the files of the web build's data package (gatesling.data).

    stage_data.py --assets ASSETS --source REPO --out DIR [--glyphs-only]

DIR/assets is a copy of ASSETS; DIR/usr/share/fonts/truetype/wqy/wqy-microhei.ttc (the default
font's path, engine/ui/Text.h) is the default font cut down with pyftsubset (Debian's
python3-fonttools) to:
  - every character of every string in the assets' JSON files and of every string literal in the
    C++ sources (engine/, client/, shared/), so text the game shows is never missing;
  - printable ASCII, Latin-1, general and CJK punctuation, full-width forms, and the 3755 common
    Hanzi (GB 2312 level 1): the fallback for text typed into the debug window.
Writes DIR.stamp only when something changed, so the link reruns only then. --glyphs-only prints
the collected characters and exits.
"""
import argparse
import filecmp
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

FONT = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc"
FONT_IN_PACKAGE = FONT.lstrip("/")

# A C++ string literal, plain or u8 (raw strings hold shader code, not text: skipped).
LITERAL = re.compile(r'(?:u8)?"((?:[^"\\\n]|\\.)*)"')


def json_strings(value, out):
    if isinstance(value, str):
        out.update(value)
    elif isinstance(value, dict):
        for k, v in value.items():
            out.update(k)
            json_strings(v, out)
    elif isinstance(value, list):
        for v in value:
            json_strings(v, out)


def collect(assets, source):
    chars = set()
    for folder, _, files in os.walk(assets):
        for name in files:
            if name.endswith(".json"):
                path = os.path.join(folder, name)
                with open(path, encoding="utf-8") as f:
                    try:
                        json_strings(json.load(f), chars)
                    except json.JSONDecodeError as e:
                        sys.exit(f"stage_data: {path} is not valid JSON: {e}")
    for top in ("engine", "client", "shared"):
        for folder, _, files in os.walk(os.path.join(source, top)):
            for name in files:
                if name.endswith((".cpp", ".h")):
                    with open(os.path.join(folder, name), encoding="utf-8") as f:
                        for m in LITERAL.finditer(f.read()):
                            chars.update(m.group(1))
    return {c for c in chars if ord(c) >= 0x20}


def fallback():
    chars = {chr(c) for c in range(0x20, 0x7F)}
    chars |= {chr(c) for c in range(0xA0, 0x100)}
    chars |= {chr(c) for c in range(0x2000, 0x2070)}  # general punctuation
    chars |= {chr(c) for c in range(0x3000, 0x3040)}  # CJK symbols and punctuation
    chars |= {chr(c) for c in range(0xFF00, 0xFFF0)}  # full-width forms
    for hi in range(0xB0, 0xD8):  # GB 2312 level 1 Hanzi
        for lo in range(0xA1, 0xFF):
            try:
                chars.add(bytes([hi, lo]).decode("gb2312"))
            except UnicodeDecodeError:
                pass
    return chars


def subsetter():
    """The pyftsubset command: Debian's python3-fonttools (for /usr/bin/python3), or on PATH."""
    for python in (sys.executable, "/usr/bin/python3"):
        if python and subprocess.run([python, "-c", "import fontTools.subset"],
                                     capture_output=True).returncode == 0:
            return [python, "-m", "fontTools.subset"]
    if shutil.which("pyftsubset"):
        return ["pyftsubset"]
    sys.exit("stage_data: fontTools is missing (Debian package python3-fonttools)")


def sync_tree(src, dst):
    """Mirrors src into dst; True when anything changed."""
    changed = False
    for folder, dirs, files in os.walk(src):
        rel = os.path.relpath(folder, src)
        target = os.path.join(dst, rel)
        os.makedirs(target, exist_ok=True)
        for name in files:
            s, d = os.path.join(folder, name), os.path.join(target, name)
            if not os.path.exists(d) or not filecmp.cmp(s, d, shallow=False):
                shutil.copyfile(s, d)
                changed = True
        for name in set(os.listdir(target)) - set(files) - set(dirs):
            os.remove(os.path.join(target, name))
            changed = True
        for name in set(d for d in os.listdir(target) if os.path.isdir(os.path.join(target, d))) - set(dirs):
            shutil.rmtree(os.path.join(target, name))
            changed = True
    return changed


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--assets", required=True)
    ap.add_argument("--source", required=True)
    ap.add_argument("--out")
    ap.add_argument("--glyphs-only", action="store_true")
    args = ap.parse_args()

    game = collect(args.assets, args.source)
    if args.glyphs_only:
        print("".join(sorted(game)))
        return
    if not args.out:
        sys.exit("stage_data: --out is required")
    if not os.path.isfile(FONT):
        sys.exit(f"stage_data: the font {FONT} is missing (Debian package fonts-wqy-microhei)")
    pyftsubset = subsetter()

    os.makedirs(args.out, exist_ok=True)
    changed = sync_tree(args.assets, os.path.join(args.out, "assets"))

    wanted = "".join(sorted(game | fallback()))
    font_out = os.path.join(args.out, FONT_IN_PACKAGE)
    os.makedirs(os.path.dirname(font_out), exist_ok=True)
    text_file = args.out.rstrip("/") + ".glyphs.txt"  # beside the package, not in it
    if not os.path.exists(font_out) or not os.path.exists(text_file) or open(text_file, encoding="utf-8").read() != wanted:
        with tempfile.NamedTemporaryFile("w", encoding="utf-8", suffix=".txt", delete=False) as t:
            t.write(wanted)
        try:
            subprocess.run(pyftsubset + [FONT, "--font-number=0", f"--text-file={t.name}",
                            f"--output-file={font_out}", "--no-hinting", "--desubroutinize",
                            "--layout-features=", "--name-IDs=1,2", "--notdef-outline"], check=True)
        finally:
            os.unlink(t.name)
        with open(text_file, "w", encoding="utf-8") as f:
            f.write(wanted)
        changed = True
    stamp = args.out.rstrip("/") + ".stamp"
    if changed or not os.path.exists(stamp):
        with open(stamp, "w") as f:
            f.write(f"{len(wanted)} characters\n")
    print(f"stage_data: {len(game)} characters in the game's text, {len(wanted)} in the font", file=sys.stderr)


if __name__ == "__main__":
    main()
