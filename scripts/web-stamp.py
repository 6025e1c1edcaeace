#!/usr/bin/env python3
"""Writes DIR/version.json: the build id of a web build, a hash of gatesling.js, .wasm and .data.

    scripts/web-stamp.py build-web

The page loads those three files with ?v=<build id>, and the service worker keeps one cache per build
id, so a new build is picked up and the old one's cache dropped.
"""
import hashlib
import json
import os
import sys

FILES = ("gatesling.js", "gatesling.wasm", "gatesling.data")


def main(argv):
    if len(argv) != 2:
        print("usage: web-stamp.py BUILD_DIR", file=sys.stderr)
        return 2
    folder = argv[1]
    digest = hashlib.sha256()
    for name in FILES:
        path = os.path.join(folder, name)
        try:
            with open(path, "rb") as f:
                digest.update(name.encode() + b"\0")
                for chunk in iter(lambda: f.read(1 << 20), b""):
                    digest.update(chunk)
        except OSError as e:
            print(f"web-stamp: cannot read {path}: {e.strerror}", file=sys.stderr)
            return 1
    build = digest.hexdigest()[:16]
    tmp = os.path.join(folder, "version.json.tmp")
    with open(tmp, "w") as f:
        json.dump({"build": build}, f)
        f.write("\n")
    os.replace(tmp, os.path.join(folder, "version.json"))
    print(build)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
