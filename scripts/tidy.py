#!/usr/bin/env python3
"""Runs clang-tidy (the checks of .clang-tidy) over the project's own sources in parallel.

    scripts/tidy.py [--build DIR] [--jobs N] [--no-cache] [--changed] [FILE...]

Reads DIR/compile_commands.json (default build/) and checks every translation unit under engine/,
client/, shared/, tools/, bench/ and tests/, or only the FILEs given. Each finding is printed once
(a header's finding shows up in every file that includes it) and the exit status is 1 when there
is any.

--changed checks only the translation units that read a file changed since the branch left the
main line (the merge base with origin/main, else main; on the main line itself, what its last
commit brought in; $GATESLING_TIDY_BASE names another commit), uncommitted and untracked files
included. That is the whole of what can have changed: every other file reads the same bytes as in
a commit that was checked clean. A change to .clang-tidy or to this script, or no base to compare
with, checks everything; a change of compile flags alone (a CMake option) is not seen by it.

A file that came out clean is remembered in a cache: $GATESLING_CACHE_DIR/tidy when that is set
(empty: no cache), else $XDG_CACHE_HOME/gatesling/tidy, else ~/.cache/gatesling/tidy. The key is
the bytes of the file and of every header it includes, its compile command, .clang-tidy and the
clang-tidy version, so any change to what the check reads runs it again. Entries unused for 30
days are removed.

Which headers a file includes comes from the build's own dependency records (ninja -t deps), so
the build must have compiled it; a file the build has not compiled is always checked.
"""
import argparse
import concurrent.futures
import hashlib
import json
import os
import re
import shlex
import subprocess
import sys
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
FOLDERS = ("engine", "client", "shared", "tools", "bench", "tests")
DIAGNOSTIC = re.compile(r"^(/[^:]+):(\d+):(\d+): (warning|error): ")
KEEP_DAYS = 30


def cache_dir():
    env = os.environ.get("GATESLING_CACHE_DIR")
    if env is not None:
        return Path(env) / "tidy" if env else None
    xdg = os.environ.get("XDG_CACHE_HOME")
    if xdg:
        return Path(xdg) / "gatesling" / "tidy"
    home = os.environ.get("HOME")
    return Path(home) / ".cache" / "gatesling" / "tidy" if home else None


def command_args(entry):
    if "arguments" in entry:
        return list(entry["arguments"])
    return shlex.split(entry["command"])


def compiler_args(entry):
    """The compile command without the launcher, output and dependency-file options."""
    args = command_args(entry)
    while args and Path(args[0]).name in ("ccache", "sccache"):
        args = args[1:]
    out, skip = [], False
    for arg in args[1:]:
        if skip:
            skip = False
            continue
        if arg in ("-o", "-MF", "-MT", "-MQ"):
            skip = True
            continue
        if arg in ("-MD", "-MMD", "-c") or arg.startswith(("-MF", "-MT", "-o")):
            continue
        out.append(arg)
    return out


class Hasher:
    """Hashes file contents once per run."""

    def __init__(self):
        self.files = {}

    def file(self, path):
        digest = self.files.get(path)
        if digest is None:
            try:
                digest = hashlib.sha256(Path(path).read_bytes()).hexdigest()
            except OSError:
                digest = "missing"
            self.files[path] = digest
        return digest


def build_dependencies(build):
    """Source file -> every file its compilation read, from the build's dependency records."""
    proc = subprocess.run(["ninja", "-C", str(build), "-t", "deps"], capture_output=True, text=True)
    deps, current = {}, None
    for line in proc.stdout.splitlines():
        if not line.strip():
            current = None
        elif not line.startswith(" "):
            current = [] if "(VALID)" in line else None
        elif current is not None:
            path = str((build / line.strip()).resolve())
            if not current:
                deps.setdefault(path, set())
                current = deps[path]
            current.add(path)
    return deps


def git(*args):
    proc = subprocess.run(["git", "-C", str(ROOT), *args], capture_output=True, text=True)
    return proc.stdout.strip() if proc.returncode == 0 else None


def base_commit():
    """The commit whose files are known to be checked clean, or None."""
    env = os.environ.get("GATESLING_TIDY_BASE")
    if env:
        return git("rev-parse", "--verify", "-q", env + "^{commit}")
    head = git("rev-parse", "HEAD")
    for ref in ("origin/main", "main"):
        if git("rev-parse", "--verify", "-q", ref + "^{commit}") is None:
            continue
        base = git("merge-base", "HEAD", ref)
        if base and base != head:
            return base
        return git("rev-parse", "--verify", "-q", "HEAD^")  # on the main line: its last commit's changes
    return None


def changed_files(base):
    diff = git("diff", "--name-only", "-z", base)
    untracked = git("ls-files", "--others", "--exclude-standard", "-z")
    if diff is None or untracked is None:
        return None
    names = [n for n in (diff + "\0" + untracked).split("\0") if n]
    return {str((ROOT / n).resolve()) for n in names}


def cache_key(entry, deps, hasher, config):
    if not deps:
        return None
    h = hashlib.sha256(config.encode())
    h.update(json.dumps([entry["directory"], entry["file"], compiler_args(entry)]).encode())
    for dep in sorted(deps):
        h.update(f"\n{dep}\n{hasher.file(dep)}".encode())
    return h.hexdigest()


def run_tidy(build, source):
    proc = subprocess.run(["clang-tidy", "-p", str(build), "--quiet", "--warnings-as-errors=*", source],
                          capture_output=True, text=True)
    return proc.returncode, proc.stdout, proc.stderr


def split_diagnostics(text):
    """The output as a list of diagnostics, each its first line followed by its notes and snippets."""
    blocks, current = [], []
    for line in text.splitlines():
        if DIAGNOSTIC.match(line):
            if current:
                blocks.append(current)
            current = [line]
        elif current:
            current.append(line)
    if current:
        blocks.append(current)
    return blocks


def prune(cache):
    limit = time.time() - KEEP_DAYS * 86400
    for entry in cache.iterdir():
        try:
            if entry.stat().st_mtime < limit:
                entry.unlink()
        except OSError:
            pass


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default=str(ROOT / "build"))
    parser.add_argument("--jobs", type=int, default=int(os.environ.get("GATESLING_JOBS", os.cpu_count() or 1)))
    parser.add_argument("--no-cache", action="store_true")
    parser.add_argument("--changed", action="store_true")
    parser.add_argument("files", nargs="*")
    opts = parser.parse_args()

    build = Path(opts.build).resolve()
    db_path = build / "compile_commands.json"
    if not db_path.is_file():
        sys.exit(f"tidy: {db_path} is missing: configure the build first (scripts/build.sh {build})")
    entries = json.loads(db_path.read_text())
    roots = tuple(str(ROOT / f) + os.sep for f in FOLDERS)
    wanted = {str(Path(f).resolve()) for f in opts.files}
    selected, seen = [], set()
    for entry in entries:
        source = str((Path(entry["directory"]) / entry["file"]).resolve())
        if not source.startswith(roots) or source.startswith(str(build) + os.sep) or source in seen:
            continue
        if wanted and source not in wanted:
            continue
        seen.add(source)
        selected.append(dict(entry, file=source))
    missing = wanted - seen
    if missing:
        sys.exit("tidy: not in the build's compile commands: " + ", ".join(sorted(missing)))
    deps = build_dependencies(build)

    scope = ""
    if opts.changed:
        base = base_commit()
        changed = changed_files(base) if base else None
        always = {str(ROOT / ".clang-tidy"), str(Path(__file__).resolve())}
        if changed is None:
            scope = " (no commit to compare with: all of them)"
        elif changed & always:
            scope = " (the checks changed: all of them)"
        else:
            total = len(selected)
            selected = [e for e in selected if not deps.get(e["file"]) or deps[e["file"]] & changed]
            scope = f" of {total} (those reading a file changed since {base[:12]})"

    version = subprocess.run(["clang-tidy", "--version"], capture_output=True, text=True).stdout
    config = version + (ROOT / ".clang-tidy").read_text()
    cache = None if opts.no_cache else cache_dir()
    if cache:
        cache.mkdir(parents=True, exist_ok=True)
    hasher = Hasher()

    def check(entry):
        key = cache_key(entry, deps.get(entry["file"]), hasher, config) if cache else None
        if key and (cache / key).exists():
            os.utime(cache / key)
            return entry["file"], 0, "", "", True
        rc, out, err = run_tidy(build, entry["file"])
        if rc == 0 and key:
            (cache / key).touch()
        return entry["file"], rc, out, err, False

    print(f"tidy: checking {len(selected)} files{scope} with {opts.jobs} jobs", flush=True)
    start = time.monotonic()
    findings, failed, hits = {}, [], 0
    with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, opts.jobs)) as pool:
        for source, rc, out, err, hit in pool.map(check, selected):
            hits += hit
            blocks = split_diagnostics(out)
            for block in blocks:
                findings.setdefault(block[0], block)
            if rc != 0 and not blocks:
                failed.append((source, err.strip() or out.strip()))
    for block in findings.values():
        print("\n".join(block))
    for source, message in failed:
        print(f"tidy: clang-tidy failed on {source}:\n{message}")
    if cache:
        prune(cache)
    took = time.monotonic() - start
    print(f"tidy: {len(selected)} files ({hits} unchanged since a clean check), {len(findings)} findings, "
          f"{took:.0f} s")
    return 1 if findings or failed else 0


if __name__ == "__main__":
    sys.exit(main())
