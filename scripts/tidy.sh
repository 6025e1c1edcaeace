#!/usr/bin/env bash
# Runs clang-tidy (the checks of .clang-tidy) over the project's own code; fails on any finding.
#   scripts/tidy.sh [BUILD_DIR] [--changed] [--no-cache] [FILE...]
# BUILD_DIR (default build/) must be built (scripts/build.sh): its compile_commands.json names the
# files and their flags, its dependency records the headers each reads. Files that came out clean
# before and whose sources, headers and flags are unchanged are not checked again; --changed checks
# only what reads a file changed since the branch left main (scripts/tidy.py tells the details).
# GATESLING_JOBS=N limits the parallel clang-tidy runs (default: every core).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$root/build
if [[ $# -gt 0 && -d "$1" ]]; then
  build=$1
  shift
fi
"$root/scripts/install-deps.sh"
exec python3 "$root/scripts/tidy.py" --build "$build" "$@"
