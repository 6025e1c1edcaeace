#!/usr/bin/env bash
# The played battles natively and in headless chromium, back to back, as one table (milliseconds
# per frame, physics, allocations, draw calls; web / native):
#   scripts/bench-web.sh [RUNS]          (3 runs of each side by default; the median is shown)
# Builds what is missing: the native build (scripts/build.sh into build/, or GATESLING_BUILD=DIR)
# and the web build (scripts/build-web.sh, or GATESLING_WEB_BUILD=DIR for an existing one). The
# browser side needs chromium and tests/web's libraries, as scripts/test-web.sh installs them.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
runs=${1:-3}
fail() { echo "bench-web: $*" >&2; exit 1; }

build=${GATESLING_BUILD:-$root/build}
if [[ ! -x "$build/bin/bench_battle" ]]; then
  echo "== native build ($build)"
  scripts/build.sh "$build" >/dev/null || fail "the native build failed"
else
  cmake --build "$build" --target bench_battle >/dev/null || fail "bench_battle does not build"
fi
[[ -x "$build/bin/bench_battle" ]] || fail "$build/bin/bench_battle is missing (GATESLING_BENCH off?)"

if [[ -z "${GATESLING_WEB_BUILD:-}" ]]; then
  echo "== web build (scripts/build-web.sh)"
  scripts/build-web.sh >/dev/null || fail "the web build failed"
  export GATESLING_WEB_BUILD=$root/build-web
fi

command -v chromium >/dev/null || fail "chromium is missing: scripts/test-web.sh installs it"
if [[ ! -d tests/web/node_modules/playwright-core ]]; then
  echo "== installing the browser test libraries (npm ci in tests/web)"
  (cd tests/web && npm ci --no-audit --no-fund --loglevel=error) || fail "npm ci failed"
fi

node tests/web/bench-web.mjs --native "$build/bin/bench_battle" --runs "$runs"
