#!/usr/bin/env python3
"""Exact replays and same-seed runs of the autoplay bot, compared by --state-hash.

    replay_test.py BUILD record   # a recorded autoplay run of level 1, seeded from the clock, replays
                                  # (--input, with the seed the recording names) to the same hash
    replay_test.py BUILD seed     # the same seed plays the same level twice to the same hash, and
                                  # another seed to another (so the hash does see the world)
    replay_test.py BUILD watch    # a recorded casual run replayed with --autoplay-log-shots and no bot:
                                  # the watcher logs one line per release of the bot's, with the same
                                  # landing marker, and changes nothing (the same hash)

Both also check that the hash is taken from a level that was actually played (a result line).
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile

HASH = re.compile(r"^state-hash: ([0-9a-f]{16}) frames=(\d+)$", re.M)


def run(build, data, *extra, seed=7):
    args = [os.path.join(build, "bin", "gatesling"), "--headless", "--fixed-dt", "0.02",
            *(["--seed", str(seed)] if seed is not None else []), "--data-dir", data, "--state-hash", *extra]
    p = subprocess.run(args, capture_output=True, text=True, timeout=300)
    m = HASH.search(p.stdout)
    if p.returncode != 0 or not m:
        sys.exit(f"gatesling {' '.join(extra)} failed (exit {p.returncode}):\n{p.stderr[-2000:]}")
    return m.group(1), int(m.group(2)), p.stderr


def main():
    build, mode = sys.argv[1], sys.argv[2]
    work = tempfile.mkdtemp(prefix="gatesling-replay-")
    try:
        bot = ["--autoplay", "--autoplay-levels", "1"]
        if mode == "record":
            recording = os.path.join(work, "run.jsonl")
            h1, frames, log = run(build, os.path.join(work, "a"), *bot, "--record", recording, seed=None)
            with open(recording) as f:
                named = re.search(r"^# run: --seed (\d+) --fixed-dt 0.02;", f.read(), re.M)
            if not named:
                sys.exit("the recording does not say which seed and frame time it was made with")
            h2, frames2, _ = run(build, os.path.join(work, "b"), "--input", recording, "--frames", str(frames),
                                 seed=int(named.group(1)))
            label = f"recorded run {h1} ({frames} frames), replay {h2} ({frames2} frames)"
        elif mode == "seed":
            h1, frames, log = run(build, os.path.join(work, "a"), *bot)
            h2, frames2, _ = run(build, os.path.join(work, "b"), *bot)
            h3, frames3, _ = run(build, os.path.join(work, "c"), *bot, seed=8)
            label = (f"first run {h1} ({frames} frames), second {h2} ({frames2} frames), "
                     f"seed 8 {h3} ({frames3} frames)")
            if h3 == h1:
                sys.exit(label + "\nanother seed played to the same hash: the hash misses the world")
        elif mode == "watch":
            recording = os.path.join(work, "run.jsonl")
            h1, frames, log = run(build, os.path.join(work, "a"), *bot, "--autoplay-skill", "casual",
                                  "--autoplay-log-shots", "--record", recording)
            h2, frames2, watched = run(build, os.path.join(work, "b"), "--input", recording, "--frames",
                                       str(frames), "--autoplay-log-shots")
            marker = re.compile(r"marker=\(([-\d.]+ [-\d.]+)\)")
            shots = [m.group(1) for line in log.splitlines() if "Autoplay.Shot " in line
                     for m in [marker.search(line)] if m]
            seen = [m.group(1) for line in watched.splitlines() if "Autoplay.Watch " in line
                    for m in [marker.search(line)] if m]
            label = f"bot {len(shots)} shots, watcher {len(seen)} releases; hashes {h1} and {h2}"
            if not shots or seen != shots:
                sys.exit(label + f"\nthe watcher's markers {seen}\ndiffer from the bot's {shots}")
        else:
            sys.exit(f"unknown mode {mode} (record, seed or watch)")
        if "Autoplay.Level level=1 " not in log:
            sys.exit("the bot finished no level:\n" + log[-2000:])
        print(label)
        if (h1, frames) != (h2, frames2):
            sys.exit("the runs differ")
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
