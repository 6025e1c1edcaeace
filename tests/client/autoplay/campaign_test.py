#!/usr/bin/env python3
"""The campaign report's figures for levels 1 and 2 agree with direct runs of those levels.

    campaign_test.py BUILD

A campaign (balance.py --campaign) plays from a new save in one process; a direct run
(balance.py's per-level runs) prepares the save and plays one level. Level 1 of a campaign is the
same run as a direct one from the new player's save with the same seed, so every figure must be
equal. Level 2 follows level 1 in the same process (other random numbers so far), so it must end
the same way, with the door as whole and a battle at most half longer or shorter, and arrive with
level 1's coins. (The other random numbers decide how long the soldiers' melee at the rally point
lasts: over seeds 1-8 the campaign's level 2 took 0.90-1.41 times the direct run's battle.)
The campaign table must give these figures back unchanged.
"""
import os
import shutil
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "tools", "balance"))
import balance  # noqa: E402


def main():
    build = sys.argv[1]
    work = tempfile.mkdtemp(prefix="gatesling-campaign-test-")
    faults = []
    try:
        run = balance.campaign(build, "expert", 1, work, until=2, tries=4)
        direct = {lv: balance.play(build, lv, "new", 1, work) for lv in (1, 2)}
    finally:
        shutil.rmtree(work, ignore_errors=True)
    for r in [run, *direct.values()]:
        if "error" in r:
            sys.exit(r["error"])
    got = balance.campaign_levels(run)
    if sorted(got) != [1, 2] or any(len(t) != 1 for t in got.values()):
        sys.exit(f"expected levels 1 and 2 won once each, got {[(r['level'], r['result']) for r in run['results']]}")
    one, two = got[1][0], got[2][0]
    for key in ("result", "seconds", "door", "shots", "coins"):
        if one[key] != direct[1][key]:
            faults.append(f"level 1 {key}: campaign {one[key]}, direct run {direct[1][key]}")
    for key in ("result", "door"):
        if two[key] != direct[2][key]:
            faults.append(f"level 2 {key}: campaign {two[key]}, direct run {direct[2][key]}")
    if abs(two["seconds"] - direct[2]["seconds"]) > 0.5 * direct[2]["seconds"]:
        faults.append(f"level 2 battle: campaign {two['seconds']} s, direct run {direct[2]['seconds']} s")
    if two["held"] != one["coins"] or two["upgrades"] != "0/0/0":
        faults.append(f"level 2 arrival: {two['held']} coins and upgrades {two['upgrades']}, expected level 1's "
                      f"{one['coins']} coins and none (nothing costs that little)")
    table = balance.campaign_table([run], "expert")
    for lv, r in ((1, one), (2, two)):
        t = table[lv]
        want = {"tries": 1, "first_try": 1.0, "battle_s": r["seconds"], "door_won": r["door"], "held": r["held"]}
        for key, value in want.items():
            if t[key] != value:
                faults.append(f"campaign table, level {lv} {key}: {t[key]}, expected {value}")
    for f in faults:
        print(f)
    print(f"level 1: {one['seconds']} s, level 2: {two['seconds']} s (direct {direct[2]['seconds']} s); "
          f"{len(faults)} faults")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
