#!/usr/bin/env bash
# Builds the web version of the game into build-web/ (a static folder any web host serves):
#   gatesling.js, gatesling.wasm, gatesling.data and every file of web/ (the page).
#   scripts/build-web.sh [OUT_DIR]
# Installs the toolchain and builds the web libraries first when missing
# (scripts/install-web-deps.sh). The CMake build folder is .build-web/ beside the output.
# GATESLING_JOBS=N limits the parallel compile jobs.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
out=${1:-$root/build-web}
mkdir -p "$out"
out=$(cd "$out" && pwd)
work=$(dirname "$out")/.$(basename "$out")
jobs=${GATESLING_JOBS:-$(nproc)}

prefix=$("$root/scripts/install-web-deps.sh" | tail -n 1)
# shellcheck source=scripts/web-env.sh
source "$root/scripts/web-env.sh"

# The data package: assets/ at /assets, and the default font cut down to the glyphs the game can
# show at its own path (engine/ui/Text.h).
data=$work/data
python3 "$root/tools/web/stage_data.py" --assets "$root/assets" --source "$root" --out "$data"

args=(-G Ninja -S "$root" -B "$work/cmake" -DCMAKE_BUILD_TYPE=Release -DGATESLING_ASSERTS=OFF
      -DCMAKE_TOOLCHAIN_FILE="$EMSCRIPTEN_ROOT/cmake/Modules/Platform/Emscripten.cmake"
      -DGATESLING_WEB_PREFIX="$prefix" -DGATESLING_WEB_DATA="$data"
      -DCMAKE_CXX_FLAGS_RELEASE="-O3 -DNDEBUG" -DCMAKE_C_FLAGS_RELEASE="-O3 -DNDEBUG")
if command -v ccache >/dev/null; then
  args+=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
[[ -f "$work/cmake/build.ninja" && -f "$work/cmake/CMakeCache.txt" ]] || cmake "${args[@]}" >/dev/null
cmake --build "$work/cmake" --parallel "$jobs" --target gatesling

for f in gatesling.js gatesling.wasm gatesling.data; do
  cp "$work/cmake/bin/$f" "$out/$f"
done
[[ -d "$root/web" ]] && cp -r "$root/web/." "$out/"
# The build id the page and its service worker compare, so a folder put on any host carries it.
python3 "$root/scripts/web-stamp.py" "$out" >/dev/null
echo "build-web: $out"
