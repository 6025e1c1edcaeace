#!/usr/bin/env bash
# The browser tests of the web build (tests/web/*.test.mjs): installs Debian's chromium and the test
# libraries (playwright-core, into tests/web/node_modules, kept between runs), builds the web variant
# with scripts/build-web.sh and runs node's test runner against it in headless chromium.
#   GATESLING_SKIP_WEB=1       skips all of it
#   GATESLING_WEB_BUILD=DIR    tests an existing build folder instead of building build-web/
set -uo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"

if [[ -n "${GATESLING_SKIP_WEB:-}" ]]; then
  echo "== browser tests skipped (GATESLING_SKIP_WEB is set)"
  exit 0
fi
fail() { echo "browser tests (tests/web): $*" >&2; exit 1; }

sudo=()
[[ $(id -u) -ne 0 ]] && sudo=(sudo)
apt_retry() {  # dpkg may be busy with another install: wait for it
  local i
  for i in $(seq 1 30); do
    "$@" && return 0
    echo "test-web: apt busy or failed (try $i), retrying in 10 s" >&2
    sleep 10
  done
  return 1
}
need=()
command -v chromium >/dev/null || need+=(chromium)
command -v node >/dev/null || need+=(nodejs)
command -v npm >/dev/null || need+=(npm)
if [[ ${#need[@]} -gt 0 ]]; then
  echo "== installing ${need[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt_retry "${sudo[@]}" apt-get update -qq || fail "apt-get update failed"
  apt_retry "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${need[@]}" || fail "cannot install ${need[*]}"
fi

# playwright-core, once per lock file.
lock_sum=$(sha256sum tests/web/package-lock.json | cut -d' ' -f1)
if [[ "$(cat tests/web/node_modules/.gatesling-lock 2>/dev/null)" != "$lock_sum" ]]; then
  echo "== installing the browser test libraries (npm ci in tests/web)"
  (cd tests/web && npm ci --no-audit --no-fund --loglevel=error) || fail "npm ci failed"
  echo "$lock_sum" >tests/web/node_modules/.gatesling-lock
fi

if [[ -z "${GATESLING_WEB_BUILD:-}" ]]; then
  echo "== web build (scripts/build-web.sh)"
  [[ -x scripts/build-web.sh ]] || fail "scripts/build-web.sh is missing"
  scripts/build-web.sh || fail "the web build failed"
  export GATESLING_WEB_BUILD=$root/build-web
fi
build=$GATESLING_WEB_BUILD
for f in index.html game.js sw.js gatesling.js gatesling.wasm gatesling.data; do
  [[ -f "$build/$f" ]] || fail "$build/$f is missing: the build folder is not a web build with the page"
done
python3 scripts/web-stamp.py "$build" >/dev/null || fail "cannot write $build/version.json"

echo "== browser tests (tests/web, chromium $(chromium --version 2>/dev/null | awk '{print $2}'))"
node --test --test-concurrency=1 tests/web/*.test.mjs
rc=$?
if [[ $rc -ne 0 ]]; then
  echo "browser tests (tests/web) FAILED (exit $rc): see the 'not ok' lines above" >&2
  echo "  rerun one: GATESLING_WEB_BUILD=$build node --test --test-name-pattern='NAME' tests/web/FILE.test.mjs" >&2
  echo "  screenshots of a run: GATESLING_WEB_SHOTS=/tmp/shots; skip them all: GATESLING_SKIP_WEB=1" >&2
fi
exit $rc
