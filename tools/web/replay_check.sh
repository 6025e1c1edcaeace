#!/usr/bin/env bash
# Checks that the web build replays its own recording exactly: records a bot run in Node.js with
# --state-hash, replays the recording with the same options and compares the two hashes.
#   tools/web/replay_check.sh [BUILD_WEB_DIR] [LEVELS]
# Needs Node.js; BUILD_WEB_DIR defaults to build-web/ (scripts/build-web.sh makes it).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
dir=$(cd "${1:-$root/build-web}" && pwd)
levels=${2:-1}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/record" "$work/replay"
source "$root/scripts/web-env.sh"
run() {  # Node.js 20 needs --no-experimental-fetch for emscripten's output; host files are under /host
  (cd "$dir" && node --no-experimental-fetch gatesling.js --headless --fixed-dt 0.02 --seed 7 "$@" 2>&1)
}
recorded=$(run --autoplay --autoplay-levels "$levels" --record "/host$work/run.jsonl" --state-hash \
               --data-dir "/host$work/record" | grep '^state-hash: ') || { echo "replay_check: the recording run failed" >&2; exit 1; }
frames=${recorded##*frames=}
replayed=$(run --input "/host$work/run.jsonl" --frames "$frames" --state-hash --data-dir "/host$work/replay" |
           grep '^state-hash: ') || { echo "replay_check: the replay run failed" >&2; exit 1; }
echo "recorded: $recorded"
echo "replayed: $replayed"
[[ "$recorded" == "$replayed" ]] || { echo "replay_check: the replay differs" >&2; exit 1; }
