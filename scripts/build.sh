#!/usr/bin/env bash
# Configures (once) and builds the project.
#   scripts/build.sh [BUILD_DIR] [extra cmake -D options...]
# BUILD_DIR defaults to build/. Release with assertions; ccache when present.
# GATESLING_SANITIZE=address,undefined in the environment builds with those sanitizers.
# GATESLING_JOBS=N limits the parallel compile jobs (default: every core).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${1:-$root/build}
shift || true

args=(-G Ninja -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DGATESLING_ASSERTS=ON)
if command -v ccache >/dev/null; then
  args+=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
[[ -n "${GATESLING_SANITIZE:-}" ]] && args+=("-DGATESLING_SANITIZE=${GATESLING_SANITIZE}")

if [[ ! -f "$build/build.ninja" || -n "${GATESLING_SANITIZE:-}" || $# -gt 0 ]]; then
  cmake "${args[@]}" "$@" >/dev/null
fi
cmake --build "$build" --parallel "${GATESLING_JOBS:-$(nproc)}" ${GATESLING_TARGETS:+--target $GATESLING_TARGETS}
