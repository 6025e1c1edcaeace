#!/usr/bin/env python3
"""Balance report: the autoplay bot plays every shipped level at several save states.

    tools/balance/balance.py [--build build] [--seeds 5] [--jobs 8] [--out docs]

Each run is one headless gatesling process: a save state prepared with gatesling-save (which
writes through the game's own save code) in a private data directory, then `--autoplay --autoplay-levels 1` from the
first scene, so the bot meets the level the way a player does (consent, lobby, battle, result).
The bot's one line per level ("Autoplay.Level level=... result=... seconds=...") is the data.

Writes <out>/balance.md (a table per level) and <out>/balance.png (win rate and battle length
per level for each save state). The summary names the levels that break the curve: a later level
easier than the one before it, a level the full-upgrade bot loses, a level the idle player does
not lose.

--check EXPECT (win or fail) plays the selected runs and exits 1 unless every run ends so: the
test suite uses it ("the bot wins levels 1-6 at the mid save state", "the idle player loses level 1").

--campaign plays as a person would instead: from a new save, one process per skill and seed plays
the levels in order (buying upgrades by the cheapest-first policy as coins come, retrying a lost
level, watching no rewarded video) until it has won level --campaign-until (default 20: past the
first round of 18 levels) or played --campaign-tries results. It writes <out>/campaign.md and
<out>/campaign.png: per level tries to win, first-try win rate, battle length, door health left,
coins and upgrades on arrival; per run the total play time and the levels where the player got
stuck (3 or more tries).
"""

import argparse
import concurrent.futures
import json
import os
import re
import resource
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))

# Save states. Levels are upgrade levels bought; open-units is how many launch-list entries are
# unlocked (a new save has 2 of 6). "idle" is the new player's save with a bot that never shoots.
STATES = {
    "new": {"policy": "none", "save": {"units": 0, "hp": 0, "damage": 0, "open-units": 2}},
    "mid": {"policy": "none", "save": {"units": 2, "hp": 3, "damage": 3, "open-units": 4}},
    "full": {"policy": "none", "save": {"units": 5, "hp": 10, "damage": 10, "open-units": 6}},
    "idle": {"policy": "idle", "save": {"units": 0, "hp": 0, "damage": 0, "open-units": 2}},
}
REPORT_STATES = ["new", "mid", "full"]
COST = {"full": 3.0, "mid": 2.0, "new": 2.5, "idle": 0.3}  # rough CPU per run and level, for the order
# Save fields of the state keys above (gatesling-save names them record.field).
SAVE_FIELDS = {"units": "upgradeSaves.unitsLevel", "hp": "upgradeSaves.hpLevel", "damage": "upgradeSaves.damageLevel",
               "open-units": "playerSaves.openUnitsCount"}
FIXED_DT = 0.02
SKILLS = ["expert", "casual", "novice"]
WIN_RATE_STEP = 0.4  # a win-rate difference that counts as a break in the curve
LINE = re.compile(r"Autoplay\.Level (.*)$")
LOST = "; it is lost"  # the game's log line for a launched unit that never became a fighter


def shipped_levels():
    with open(os.path.join(ROOT, "assets", "config", "Config.json")) as f:
        return len(json.load(f)["level"]["levels"])


def parse_levels(text, count):
    out = []
    for part in text.split(","):
        if "-" in part:
            a, b = part.split("-")
            out.extend(range(int(a), int(b) + 1))
        else:
            out.append(int(part))
    bad = [n for n in out if n < 1 or n > count]
    if bad:
        raise SystemExit(f"balance: no level {bad[0]} (the game ships levels 1-{count})")
    return out


def scheme_assets(scheme, workdir):
    """A copy of assets/ whose Config plays with control scheme `scheme`, or None for the shipped one."""
    if scheme is None:
        return None
    target = os.path.join(workdir, f"assets-{scheme}")
    if not os.path.isdir(target):
        shutil.copytree(os.path.join(ROOT, "assets"), target)
        path = os.path.join(target, "config", "Config.json")
        with open(path) as f:
            config = json.load(f)
        config["playerControllType"] = scheme
        with open(path, "w") as f:
            json.dump(config, f, indent=2)
    return target


def play(build, level, state, seed, workdir, assets=None, extra=(), timeout=600, skill="expert"):
    """One run: returns a dict of the bot's level line (plus wall time), or an error text."""
    data = tempfile.mkdtemp(prefix=f"L{level:02d}-{state}-s{seed}-", dir=workdir)
    save = os.path.join(data, "VortellSaves", "gs")
    os.makedirs(os.path.dirname(save))
    tool = os.path.join(build, "bin", "gatesling-save")
    fields = [f"{SAVE_FIELDS[key]}={value}" for key, value in STATES[state]["save"].items()]
    fields += [f"levelSaves.level={level - 1}", "netServiceSaves.isGdrpFirstShow=true"]
    for args in ([tool, "new", save], [tool, "set", save, *fields]):
        made = subprocess.run(args, capture_output=True, text=True)
        if made.returncode != 0:
            return {"error": f"{' '.join(args)}: {made.stderr.strip()}"}
    env = dict(os.environ)
    if assets:
        env["GATESLING_ASSETS_DIR"] = assets
    args = [os.path.join(build, "bin", "gatesling"), "--headless", "--fixed-dt", str(FIXED_DT), "--seed", str(seed),
            "--data-dir", data, "--autoplay", "--autoplay-levels", "1", "--autoplay-policy",
            STATES[state]["policy"], "--autoplay-skill", skill, *extra]
    start = time.monotonic()
    try:
        run = subprocess.run(args, capture_output=True, text=True, env=env, timeout=timeout)
    except subprocess.TimeoutExpired:
        return {"error": f"level {level} {state} seed {seed}: no result within {timeout} s"}
    wall = time.monotonic() - start
    shutil.rmtree(data, ignore_errors=True)
    for line in (run.stdout + run.stderr).splitlines():
        m = LINE.search(line)
        if m:
            parsed = parse_line(m.group(1))
            return {"level": level, "state": state, "seed": seed, "result": parsed["result"],
                    "seconds": parsed["seconds"], "door": parsed["door"], "shots": parsed["shots"],
                    "coins": parsed["coins"], "wall": wall,
                    "lost": (run.stdout + run.stderr).count(LOST),
                    "hash": next((l.split()[1] for l in run.stdout.splitlines() if l.startswith("state-hash:")), None)}
    tail = "\n".join((run.stderr or run.stdout).splitlines()[-5:])
    return {"error": f"level {level} {state} seed {seed}: no Autoplay.Level line (exit {run.returncode})\n{tail}"}


def parse_line(text):
    fields = dict(kv.split("=", 1) for kv in text.split())
    door = fields["door"]
    if "/" in door:
        cur, mx = door.split("/")
        door_left = int(cur) / max(int(mx), 1)
    else:
        door_left = 0.0
    return {"level": int(fields["level"]), "result": fields["result"], "seconds": float(fields["seconds"]),
            "door": door_left, "shots": int(fields["shots"]), "coins": int(fields["coins"]),
            "held": int(fields.get("held", 0)), "upgrades": fields.get("upgrades", "0/0/0"),
            "at": float(fields.get("at", 0))}


def campaign(build, skill, seed, workdir, until, tries, timeout=1800):
    """One person's campaign from a new save: the list of level results in order, or an error text."""
    data = tempfile.mkdtemp(prefix=f"campaign-{skill}-s{seed}-", dir=workdir)
    save = os.path.join(data, "VortellSaves", "gs")
    os.makedirs(os.path.dirname(save))
    tool = os.path.join(build, "bin", "gatesling-save")
    for args in ([tool, "new", save], [tool, "set", save, "netServiceSaves.isGdrpFirstShow=true"]):
        made = subprocess.run(args, capture_output=True, text=True)
        if made.returncode != 0:
            return {"error": f"{' '.join(args)}: {made.stderr.strip()}"}
    args = [os.path.join(build, "bin", "gatesling"), "--headless", "--fixed-dt", str(FIXED_DT), "--seed", str(seed),
            "--data-dir", data, "--autoplay", "--autoplay-levels", str(tries), "--autoplay-until-level", str(until),
            "--autoplay-policy", "cheapest", "--autoplay-skill", skill]
    start = time.monotonic()
    try:
        run = subprocess.run(args, capture_output=True, text=True, timeout=timeout)
    except subprocess.TimeoutExpired:
        return {"error": f"campaign {skill} seed {seed}: not done within {timeout} s"}
    shutil.rmtree(data, ignore_errors=True)
    results = [parse_line(m.group(1)) for m in map(LINE.search, (run.stdout + run.stderr).splitlines()) if m]
    if not results:
        tail = "\n".join((run.stderr or run.stdout).splitlines()[-5:])
        return {"error": f"campaign {skill} seed {seed}: no Autoplay.Level line (exit {run.returncode})\n{tail}"}
    return {"skill": skill, "seed": seed, "results": results, "wall": time.monotonic() - start}


def campaign_levels(run):
    """Per level of one campaign run: its tries in order."""
    out = {}
    for r in run["results"]:
        out.setdefault(r["level"], []).append(r)
    return out


def campaign_table(runs, skill):
    """Per level at one skill, over the seeds: the figures of the report."""
    per_level = {}
    for run in runs:
        for level, tries in campaign_levels(run).items():
            per_level.setdefault(level, []).append(tries)
    table = {}
    for level, seeds in sorted(per_level.items()):
        won = [t for t in seeds if t[-1]["result"] == "win"]
        wins = [t[-1] for t in won]
        table[level] = {
            "reached": len(seeds),
            "won": len(won),
            "tries": statistics.mean(len(t) for t in seeds),
            "max_tries": max(len(t) for t in seeds),
            "first_try": sum(1 for t in seeds if t[0]["result"] == "win") / len(seeds),
            "battle_s": statistics.median(r["seconds"] for t in seeds for r in t),
            "door_won": statistics.median(r["door"] for r in wins) if wins else None,
            "door_hit": sum(1 for r in wins if r["door"] < 1.0) / len(wins) if wins else None,
            "held": statistics.median(t[0]["held"] for t in seeds),
            "upgrades": statistics.median(sum(int(v) for v in t[0]["upgrades"].split("/")) for t in seeds),
        }
    return table


def write_campaign(out, runs, skills, seeds, until, elapsed, jobs):
    lines = ["# Campaign report", "",
             f"A person's campaign: from a new save the autoplay bot plays the levels in order, buys the cheapest "
             f"upgrade whenever it can, retries a lost level and watches no rewarded video, until it has won level "
             f"{until} (the levels repeat after 18, so this is past the first round). {seeds} seeds at each skill "
             f"(`--autoplay-skill`: README, \"Bot skill\"), headless at a fixed {FIXED_DT} s frame: "
             f"{len(runs)} runs in {elapsed:.0f} s on {jobs} processes. Written by `tools/balance/balance.py "
             f"--campaign`.", "",
             "Per level: tries to win (mean and worst over the seeds), first-try win rate, median battle length "
             "(all tries), door health left in the won battle (median) and how many won battles damaged the door, "
             "coins held and upgrade levels bought (units + hp + damage) when the first try started.", ""]
    tables = {skill: campaign_table([r for r in runs if r["skill"] == skill], skill) for skill in skills}
    lines += ["## Runs", "", "| skill | seed | levels won | tries | play time (min) | stuck (3+ tries) |",
              "|---|---|---|---|---|---|"]
    for skill in skills:
        for run in sorted((r for r in runs if r["skill"] == skill), key=lambda r: r["seed"]):
            per = campaign_levels(run)
            won = sum(1 for t in per.values() if t[-1]["result"] == "win")
            stuck = [f"{lv} ({len(t)})" for lv, t in sorted(per.items()) if len(t) >= 3]
            play = run["results"][-1]["at"] / 60
            lines.append(f"| {skill} | {run['seed']} | {won} | {len(run['results'])} | {play:.0f} | "
                         f"{', '.join(stuck) or 'nowhere'} |")
    lines.append("")
    for skill in skills:
        lines += [f"## {skill}", "",
                  "| level | reached | tries (mean / worst) | first try | battle (s) | door left | door hit | "
                  "coins on arrival | upgrades on arrival |", "|---|---|---|---|---|---|---|---|---|"]
        for level, t in tables[skill].items():
            door = f"{t['door_won']:.0%}" if t["door_won"] is not None else "-"
            hit = f"{t['door_hit']:.0%}" if t["door_hit"] is not None else "-"
            lines.append(f"| {level} | {t['reached']} | {t['tries']:.1f} / {t['max_tries']} | {t['first_try']:.0%} | "
                         f"{t['battle_s']:.0f} | {door} | {hit} | {t['held']:.0f} | {t['upgrades']:.0f} |")
        lines.append("")
    with open(os.path.join(out, "campaign.md"), "w") as f:
        f.write("\n".join(lines))
    write_campaign_plot(os.path.join(out, "campaign.png"), tables, skills)
    return tables


def write_campaign_plot(path, tables, skills):
    import matplotlib
    matplotlib.use("Agg")
    import matplotlib.pyplot as plt
    fig, axes = plt.subplots(3, 1, figsize=(10, 9), sharex=True)
    colours = {"expert": "tab:green", "casual": "tab:orange", "novice": "tab:red"}
    marks = {"expert": "^", "casual": "s", "novice": "o"}
    for skill in skills:
        t = tables[skill]
        xs = list(t)
        style = dict(color=colours[skill], marker=marks[skill], label=skill)
        axes[0].plot(xs, [100 * t[lv]["first_try"] for lv in xs], **style)
        axes[1].plot(xs, [t[lv]["tries"] for lv in xs], **style)
        axes[2].plot(xs, [t[lv]["battle_s"] for lv in xs], **style)
    axes[0].set_ylabel("first-try wins (%)")
    axes[0].set_ylim(-5, 105)
    axes[1].set_ylabel("tries to win (mean)")
    axes[1].axhline(3, color="gray", linestyle=":")
    axes[2].set_ylabel("battle length (s)\nmedian of all tries")
    axes[2].set_xlabel("level (19 on: the second round)")
    axes[2].set_xticks(sorted({lv for t in tables.values() for lv in t}))
    for ax in axes:
        ax.grid(alpha=0.3)
        ax.legend(loc="best", ncol=3, fontsize="small")
    fig.suptitle("gatesling campaign: a new save played in order at three skills")
    fig.tight_layout()
    fig.savefig(path, dpi=110)


def run_campaigns(args, jobs):
    skills = args.skills.split(",")
    for s in skills:
        if s not in SKILLS:
            raise SystemExit(f"balance: no skill \"{s}\" (skills: {', '.join(SKILLS)})")
    check = None
    if args.campaign_check:
        level, _, want = args.campaign_check.partition(":")
        if not level.isdigit() or want not in ("first-try", "lost"):
            raise SystemExit(f"balance: --campaign-check wants LEVEL:first-try or LEVEL:lost, not "
                             f"\"{args.campaign_check}\"")
        check = (int(level), want)
        args.campaign_until = check[0]
    workdir = tempfile.mkdtemp(prefix="gatesling-campaign-")
    plan = [(skill, seed) for skill in reversed(skills) for seed in range(1, args.seeds + 1)]
    runs, errors = [], []
    started = time.monotonic()
    try:
        with concurrent.futures.ThreadPoolExecutor(max_workers=jobs) as pool:
            futures = [pool.submit(campaign, args.build, skill, seed, workdir, args.campaign_until,
                                   args.campaign_tries) for skill, seed in plan]
            for i, future in enumerate(concurrent.futures.as_completed(futures), 1):
                r = future.result()
                (errors if "error" in r else runs).append(r)
                if not check:
                    progress(i, len(plan), started)
    finally:
        shutil.rmtree(workdir, ignore_errors=True)
    elapsed = time.monotonic() - started
    for e in errors:
        print(f"balance: {e['error']}", file=sys.stderr)
    if check:
        level, want = check
        lost_by = []
        for run in sorted(runs, key=lambda r: (r["skill"], r["seed"])):
            tries = campaign_levels(run).get(level, [])
            results = " ".join(t["result"] for t in tries) or "not reached"
            print(f"level {level} at {run['skill']} (seed {run['seed']}): {results}")
            if not tries or tries[0]["result"] != "win":
                lost_by.append(run)
        ok = (not lost_by) if want == "first-try" else bool(lost_by)
        print(f"level {level}: {'as expected' if ok else 'expected ' + want}")
        return 0 if ok and not errors else 1
    if args.save_runs:
        with open(args.save_runs, "w") as f:
            json.dump({"campaign": runs, "elapsed": elapsed}, f)
    os.makedirs(args.out, exist_ok=True)
    tables = write_campaign(args.out, runs, skills, args.seeds, args.campaign_until, elapsed, jobs)
    for skill in skills:
        t = tables[skill]
        stuck = [lv for lv in t if t[lv]["tries"] >= 3]
        firsts = ", ".join(f"{lv}:{t[lv]['first_try']:.0%}" for lv in t)
        print(f"{skill}: first-try wins {firsts}; "
              f"stuck (3+ tries on average) at {stuck or 'no level'}")
    print(f"{len(runs)} campaigns in {elapsed:.1f} s; wrote {os.path.join(args.out, 'campaign.md')} and campaign.png")
    return 1 if errors else 0


def progress(done, total, started):
    # In a terminal the bar redraws in place; in a log it is a line every tenth of the way.
    if not sys.stderr.isatty() and done != total and done % max(total // 10, 1) != 0:
        return
    width = 40
    filled = int(width * done / max(total, 1))
    elapsed = time.monotonic() - started
    end = "\n" if done == total or not sys.stderr.isatty() else ""
    sys.stderr.write(f"\r[{'#' * filled}{'.' * (width - filled)}] {done}/{total} runs, {elapsed:5.1f} s{end}")
    sys.stderr.flush()


def run_all(build, jobs, plan, workdir, assets=None, quiet=False, skill="expert"):
    results, errors = [], []
    started = time.monotonic()
    with concurrent.futures.ThreadPoolExecutor(max_workers=jobs) as pool:
        futures = [pool.submit(play, build, level, state, seed, workdir, assets, skill=skill) for level, state, seed in plan]
        for i, future in enumerate(concurrent.futures.as_completed(futures), 1):
            r = future.result()
            (errors if "error" in r else results).append(r)
            if not quiet:
                progress(i, len(plan), started)
    return results, errors, time.monotonic() - started


def summarise(runs):
    wins = [r for r in runs if r["result"] == "win"]
    secs = [r["seconds"] for r in runs]
    minutes = sum(secs) / 60.0
    return {
        "n": len(runs),
        "win_rate": len(wins) / len(runs) if runs else 0.0,
        "median_s": statistics.median(secs) if secs else 0.0,
        "worst_s": max(secs) if secs else 0.0,
        "door": statistics.median([r["door"] for r in runs]) if runs else 0.0,
        "coins_per_min": sum(r["coins"] for r in runs) / minutes if minutes > 0 else 0.0,
        "shots": statistics.median([r["shots"] for r in runs]) if runs else 0.0,
        "lost": statistics.mean([r.get("lost", 0) for r in runs]) if runs else 0.0,
        "results": sorted({r["result"] for r in runs}),
    }


def easier(a, b):
    """Whether level result `b` is clearly easier than `a` (the summaries of one save state).

    "Clearly" means at least WIN_RATE_STEP more wins (two runs in five: one run is within chance),
    or at the same win rate a battle that differs by a third."""
    if abs(b["win_rate"] - a["win_rate"]) >= WIN_RATE_STEP - 1e-9:
        return b["win_rate"] > a["win_rate"]
    if b["win_rate"] == a["win_rate"] == 1.0:  # both won: a clearly shorter battle, the gate no worse off
        return b["median_s"] < 0.75 * a["median_s"] and b["door"] >= a["door"]
    if b["win_rate"] == a["win_rate"] == 0.0:  # both lost: the gate holds clearly longer
        return b["median_s"] > 1.33 * a["median_s"]
    return False


def curve_breaks(table, levels):
    """Levels that break the curve, as (level, reason) pairs."""
    breaks = []
    for state in REPORT_STATES:
        for prev, level in zip(levels, levels[1:]):
            a, b = table.get((prev, state)), table.get((level, state))
            if a and b and easier(a, b):
                breaks.append((level, f"easier than level {prev} at the {state} save state "
                                      f"(win rate {b['win_rate']:.0%} vs {a['win_rate']:.0%}, "
                                      f"median battle {b['median_s']:.0f} s vs {a['median_s']:.0f} s)"))
    for level in levels:
        full = table.get((level, "full"))
        if full and full["win_rate"] < 1.0:
            breaks.append((level, f"the full-upgrade bot loses it ({full['win_rate']:.0%} wins)"))
        idle = table.get((level, "idle"))
        if idle and any(r != "fail" for r in idle["results"]):
            breaks.append((level, f"the idle player does not lose it ({', '.join(idle['results'])})"))
    return breaks


def winning_state(table, level):
    for state in REPORT_STATES:
        s = table.get((level, state))
        if s and s["win_rate"] == 1.0:
            return state
    return None


def write_markdown(path, table, levels, seeds, breaks, elapsed, jobs, runs, cpu):
    lines = ["# Balance report", "",
             f"The autoplay bot played each of the {len(levels)} shipped levels {seeds} times (seeds 1-{seeds}) at "
             f"each save state, headless at a fixed {FIXED_DT} s frame, {jobs} processes in parallel: "
             f"{runs} runs in {elapsed:.0f} s on a shared machine ({cpu:.0f} s of CPU, {cpu / jobs:.0f} s on {jobs} free "
             f"cores). Written by `tools/balance/balance.py`.", "",
             "Save states (prepared with `gatesling-save`, through the game's own save code; the bot buys nothing):", ""]
    for name in REPORT_STATES + ["idle"]:
        s = STATES[name]["save"]
        what = (f"units {s['units']}, hp {s['hp']}, damage {s['damage']} upgrades; {s['open-units']} of 6 launch "
                f"items unlocked")
        if name == "idle":
            what = "the new player's save, and a bot that presses start and never shoots"
        lines.append(f"- **{name}**: {what}")
    lines += ["", "## Summary", ""]
    if breaks:
        lines.append("Levels that break the curve: " + "; ".join(f"**{lv}**: {why}" for lv, why in breaks) + ".")
    else:
        lines.append("No level breaks the curve.")
    lines.append("")
    named = {lv: winning_state(table, lv) for lv in levels}
    lines.append("Lowest save state at which the bot wins every seed: " +
                 ", ".join(f"{lv}: {named[lv] or 'none'}" for lv in levels) + ".")
    lines += ["", "## Levels", "",
              "Units lost: launched units per run that never became fighters (they did not come to rest within "
              "10 s, or came to rest off the walkable ground).", ""]
    for level in levels:
        lines += [f"### Level {level}", "",
                  "| save state | win rate | median battle (s) | worst battle (s) | door health left | coins / min | shots "
                  "| units lost |",
                  "|---|---|---|---|---|---|---|---|"]
        for state in REPORT_STATES + ["idle"]:
            s = table.get((level, state))
            if not s:
                continue
            lines.append(f"| {state} | {s['win_rate']:.0%} | {s['median_s']:.1f} | {s['worst_s']:.1f} | "
                         f"{s['door']:.0%} | {s['coins_per_min']:.1f} | {s['shots']:.0f} | {s['lost']:.1f} |")
        lines.append("")
    with open(path, "w") as f:
        f.write("\n".join(lines))


def write_plot(path, table, levels):
    import matplotlib
    matplotlib.use("Agg")
    import matplotlib.pyplot as plt
    fig, (top, bottom) = plt.subplots(2, 1, figsize=(10, 7), sharex=True)
    colours = {"new": "tab:red", "mid": "tab:orange", "full": "tab:green", "idle": "tab:gray"}
    STYLE = {"new": {"marker": "o"}, "mid": {"marker": "s", "markersize": 9, "linestyle": "--"},
             "full": {"marker": "^", "markersize": 5}, "idle": {"marker": "x"}}
    for state in REPORT_STATES + ["idle"]:
        xs = [lv for lv in levels if (lv, state) in table]
        if not xs:
            continue
        # Distinct marks, so lines that lie on each other (every state at 100 %) stay readable.
        top.plot(xs, [100 * table[(lv, state)]["win_rate"] for lv in xs], label=state, color=colours[state],
                 **STYLE[state])
        med = [table[(lv, state)]["median_s"] for lv in xs]
        worst = [table[(lv, state)]["worst_s"] for lv in xs]
        bottom.plot(xs, med, marker="o", label=f"{state} median", color=colours[state])
        bottom.plot(xs, worst, linestyle=":", color=colours[state])
    top.set_ylabel("win rate (%)")
    top.set_ylim(-5, 105)
    top.legend(loc="lower left", ncol=4)
    top.grid(alpha=0.3)
    bottom.set_ylabel("battle length (s)\nmedian, dotted: worst")
    bottom.set_xlabel("level")
    bottom.set_xticks(levels)
    bottom.grid(alpha=0.3)
    bottom.legend(loc="upper left", ncol=4, fontsize="small")
    fig.suptitle("gatesling balance: the autoplay bot at three save states")
    fig.tight_layout()
    fig.savefig(path, dpi=110)


def debian_python_for_plots():
    """Runs this script again under Debian's python3 when this interpreter cannot plot.

    python3-matplotlib (scripts/packages.txt) installs for /usr/bin/python3; a python3 earlier on
    PATH (a virtual environment, pyenv) may lack it."""
    try:
        import matplotlib  # noqa: F401
        return
    except ImportError:
        pass
    system = "/usr/bin/python3"
    if os.path.realpath(sys.executable) != os.path.realpath(system) and os.access(system, os.X_OK):
        os.execv(system, [system, os.path.abspath(__file__), *sys.argv[1:]])
    raise SystemExit("balance: matplotlib is missing; run scripts/install-deps.sh (python3-matplotlib)")


def main():
    count = shipped_levels()
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--build", default=os.path.join(ROOT, "build"), help="build folder with bin/gatesling")
    ap.add_argument("--levels", default=f"1-{count}", help="levels, 1-based: 1-6,9")
    ap.add_argument("--states", default="new,mid,full,idle", help="save states: " + ",".join(STATES))
    ap.add_argument("--seeds", type=int, default=5, help="runs per level and save state (seeds 1..N)")
    ap.add_argument("--idle-seeds", type=int, default=2, help="runs per level of the idle player")
    ap.add_argument("--jobs", type=int, default=8, help="parallel processes (at most 8)")
    ap.add_argument("--out", default=os.path.join(ROOT, "docs"), help="folder for balance.md and balance.png")
    ap.add_argument("--scheme", choices=["A", "B"], help="play with this control scheme instead of the shipped one")
    ap.add_argument("--skill", choices=SKILLS, default="expert", help="the bot's skill (expert: perfect aim)")
    ap.add_argument("--check", choices=["win", "fail", "fail-once"],
                    help="only check that every run ends so (fail-once: each level is lost on some seed); "
                         "write nothing")
    ap.add_argument("--save-runs", metavar="FILE", help="also keep every run's result in FILE (JSON)")
    ap.add_argument("--load-runs", metavar="FILE", help="write the report from FILE instead of playing")
    ap.add_argument("--campaign", action="store_true", help="play campaigns from a new save instead (see above)")
    ap.add_argument("--skills", default=",".join(SKILLS), help="campaign skills: " + ",".join(SKILLS))
    ap.add_argument("--campaign-until", type=int, default=20, help="a campaign ends once it has won this level")
    ap.add_argument("--campaign-check", metavar="LEVEL:first-try|lost",
                    help="only play campaigns up to LEVEL and check that every seed wins it first try, or that "
                         "some seed loses it at least once; write nothing")
    ap.add_argument("--campaign-tries", type=int, default=80, help="a campaign ends after this many level results")
    args = ap.parse_args()

    if not args.check:
        debian_python_for_plots()
    if args.campaign:
        return run_campaigns(args, max(1, min(args.jobs, 8)))
    levels = parse_levels(args.levels, count)
    states = args.states.split(",")
    for s in states:
        if s not in STATES:
            raise SystemExit(f"balance: no save state \"{s}\" (states: {', '.join(STATES)})")
    jobs = max(1, min(args.jobs, 8))
    for tool in ("gatesling", "gatesling-save"):
        if not os.access(os.path.join(args.build, "bin", tool), os.X_OK):
            raise SystemExit(f"balance: {args.build}/bin/{tool} is missing; build first (scripts/build.sh)")

    workdir = tempfile.mkdtemp(prefix="gatesling-balance-")
    try:
        assets = scheme_assets(args.scheme, workdir)
        plan = [(lv, st, seed) for lv in levels for st in states
                for seed in range(1, (args.idle_seeds if st == "idle" else args.seeds) + 1)]
        # Dearest runs first, so that no long battle starts last and leaves the other processes idle:
        # upgraded armies fill the field with bodies, and later levels bring more waves.
        plan.sort(key=lambda p: -COST[p[1]] * p[0])
        if args.load_runs:
            with open(args.load_runs) as f:
                saved = json.load(f)
            results, errors, elapsed, cpu = saved["results"], [], saved["elapsed"], saved["cpu"]
        else:
            results, errors, elapsed = run_all(args.build, jobs, plan, workdir, assets, quiet=args.check is not None,
                                               skill=args.skill)
            usage = resource.getrusage(resource.RUSAGE_CHILDREN)
            cpu = usage.ru_utime + usage.ru_stime
        if args.save_runs:
            with open(args.save_runs, "w") as f:
                json.dump({"results": results, "elapsed": elapsed, "cpu": cpu}, f)
    finally:
        shutil.rmtree(workdir, ignore_errors=True)
    for e in errors:
        print(f"balance: {e['error']}", file=sys.stderr)

    if args.check == "fail-once":
        won = [lv for lv in levels if all(r["result"] == "win" for r in results if r["level"] == lv)]
        for r in sorted(results, key=lambda r: (r["level"], r["seed"])):
            print(f"level {r['level']} at {r['state']} (seed {r['seed']}, {args.skill}): {r['result']} after "
                  f"{r['seconds']:.1f} s")
        for lv in won:
            print(f"level {lv}: won on every seed at {args.skill} skill, expected a loss on at least one")
        return 0 if not won and not errors else 1
    if args.check:
        wrong = [r for r in results if r["result"] != args.check]
        for r in sorted(wrong, key=lambda r: (r["level"], r["state"], r["seed"])):
            print(f"level {r['level']} at {r['state']} (seed {r['seed']}): {r['result']} after {r['seconds']:.1f} s, "
                  f"expected {args.check}")
        ok = not wrong and not errors
        print(f"{len(results) - len(wrong)}/{len(plan)} runs ended in {args.check}")
        return 0 if ok else 1

    table = {}
    for lv in levels:
        for st in states:
            runs = [r for r in results if r["level"] == lv and r["state"] == st]
            if runs:
                table[(lv, st)] = summarise(runs)
    breaks = curve_breaks(table, levels)
    os.makedirs(args.out, exist_ok=True)
    write_markdown(os.path.join(args.out, "balance.md"), table, levels, args.seeds, breaks, elapsed, jobs,
                   len(results), cpu)
    write_plot(os.path.join(args.out, "balance.png"), table, levels)
    walls = sorted(r["wall"] for r in results)
    game = sum(r["seconds"] for r in results)
    print(f"{len(results)} runs in {elapsed:.1f} s with {jobs} processes; one run takes {statistics.median(walls):.2f} s "
          f"median, {walls[-1]:.2f} s worst (battles {game / len(results):.0f} s of game time on average); "
          f"{cpu:.0f} s of CPU in all, {cpu / jobs:.0f} s on {jobs} free cores")
    print("summary: " + ("; ".join(f"level {lv}: {why}" for lv, why in breaks) if breaks else "no level breaks the curve"))
    print(f"wrote {os.path.join(args.out, 'balance.md')} and balance.png")
    return 1 if errors else 0


if __name__ == "__main__":
    sys.exit(main())
