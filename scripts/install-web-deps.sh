#!/usr/bin/env bash
# Installs what the web build needs and builds its libraries, once per machine:
#   - Debian's emscripten (and the Debian packages of scripts/packages.txt);
#   - SDL2, Bullet, Recast/Detour/DetourCrowd and Dear ImGui compiled with emcc from Debian's own
#     source packages, at the versions the native build links, into a cache folder outside the
#     repository: $GATESLING_WEB_CACHE (default ~/.cache/gatesling-web).
# The source packages come through a private apt source list and state folder under the cache, so
# the machine's apt configuration is left as it was. Quick and offline when everything is built.
# Prints the cache's prefix folder (include/, lib/) on its last line.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
cache=${GATESLING_WEB_CACHE:-$HOME/.cache/gatesling-web}
prefix=$cache/prefix
jobs=${GATESLING_JOBS:-$(nproc)}

# Pinned to the versions of the -dev packages the native build uses (Debian 12).
declare -A version=(
  [libsdl2]=2.26.5+dfsg-1
  [bullet]=3.24+dfsg-2
  [recastnavigation]=1.5.1+git20210215.e75adf8-1
  [imgui]=1.86+ds-1
)
order=(libsdl2 bullet recastnavigation imgui)
# stb is header-only in Debian too: its implementations are compiled from the installed headers
# (libstb-dev of scripts/packages.txt), and the header-only libraries are linked into the prefix.
stb_version=$(dpkg-query -W -f='${Version}' libstb-dev 2>/dev/null || echo none)

log() { echo "install-web-deps: $*" >&2; }

sudo=()
[[ $(id -u) -ne 0 ]] && sudo=(sudo)

# apt/dpkg may be busy with another install: wait and retry instead of failing.
apt_retry() {
  local i
  for i in $(seq 1 30); do
    if "$@"; then return 0; fi
    log "apt busy or failed (try $i), retrying in 10 s"
    sleep 10
  done
  return 1
}

# --- Debian packages -------------------------------------------------------------------------------
need=()
for pkg in emscripten dpkg-dev python3-fonttools xz-utils; do
  [[ "$(dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null || true)" == "install ok installed" ]] || need+=("$pkg")
done
if [[ ${#need[@]} -gt 0 ]]; then
  log "installing ${need[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt_retry "${sudo[@]}" apt-get update -qq
  apt_retry "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${need[@]}"
fi

# shellcheck source=scripts/web-env.sh
source "$here/web-env.sh"

stamp() { echo "$prefix/.built-$1-${version[$1]}"; }
build_headers() {
  mkdir -p "$prefix/include" "$prefix/lib" "$cache/src/stb"
  local dir
  for dir in glm nlohmann stb; do
    [[ -d /usr/include/$dir ]] || { log "missing /usr/include/$dir (run scripts/install-deps.sh)"; exit 1; }
    ln -sfn "/usr/include/$dir" "$prefix/include/$dir"
  done
  local objs=() part
  for part in image image_write truetype; do
    printf '#define STB_%s_IMPLEMENTATION\n#include <stb_%s.h>\n' "${part^^}" "$part" >"$cache/src/stb/stb_$part.c"
    emcc -O2 -I/usr/include/stb -c "$cache/src/stb/stb_$part.c" -o "$cache/src/stb/stb_$part.o"
    objs+=("$cache/src/stb/stb_$part.o")
  done
  rm -f "$prefix/lib/libstb.a"
  emar rcs "$prefix/lib/libstb.a" "${objs[@]}"
}
if [[ ! -f "$prefix/.built-headers-$stb_version" ]]; then
  log "linking header-only libraries, compiling stb $stb_version"
  build_headers
  touch "$prefix/.built-headers-$stb_version"
fi

missing=()
for src in "${order[@]}"; do [[ -f "$(stamp "$src")" ]] || missing+=("$src"); done
if [[ ${#missing[@]} -eq 0 ]]; then
  echo "$prefix"
  exit 0
fi

# --- source packages through a private apt state ---------------------------------------------------
apt_dir=$cache/apt
mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial" "$cache/src" "$prefix"
cat >"$apt_dir/sources.list" <<'EOF'
deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian bookworm main
EOF
apt_opts=(-o "Dir::Etc::SourceList=$apt_dir/sources.list" -o Dir::Etc::SourceParts=/nonexistent
          -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache" -o APT::Sandbox::User=root)
have_sources=1
for src in "${missing[@]}"; do
  ls "$cache/src/${src}_${version[$src]}.dsc" >/dev/null 2>&1 || have_sources=0
done
if [[ $have_sources -eq 0 ]]; then
  log "fetching source packages: ${missing[*]}"
  apt_retry apt-get "${apt_opts[@]}" -qq update
  want=()
  for src in "${missing[@]}"; do want+=("$src=${version[$src]}"); done
  (cd "$cache/src" && apt_retry apt-get "${apt_opts[@]}" -qq source --download-only "${want[@]}")
fi

unpack() {  # unpack SRC -> prints the unpacked folder (Debian's patches applied)
  local src=$1 dir=$cache/src/$1
  rm -rf "$dir"
  dpkg-source --no-check -x "$cache/src/${src}_${version[$src]}.dsc" "$dir" >/dev/null
  echo "$dir"
}

common_cmake=(-G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix"
              -DCMAKE_TOOLCHAIN_FILE="$EMSCRIPTEN_ROOT/cmake/Modules/Platform/Emscripten.cmake"
              -DCMAKE_C_FLAGS="-O2 -fwasm-exceptions" -DCMAKE_CXX_FLAGS="-O2 -fwasm-exceptions"
              -DBUILD_SHARED_LIBS=OFF)

build_libsdl2() {
  local dir; dir=$(unpack libsdl2)
  cmake -S "$dir" -B "$dir/build" "${common_cmake[@]}" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF \
    -DSDL_THREADS=OFF -DSDL_PTHREADS=OFF -DSDL2_DISABLE_SDL2MAIN=ON >/dev/null
  cmake --build "$dir/build" --parallel "$jobs" >/dev/null
  cmake --install "$dir/build" >/dev/null
}

build_bullet() {
  local dir; dir=$(unpack bullet)
  cmake -S "$dir" -B "$dir/build" "${common_cmake[@]}" -DBUILD_BULLET2_DEMOS=OFF -DBUILD_CPU_DEMOS=OFF \
    -DBUILD_OPENGL3_DEMOS=OFF -DBUILD_EXTRAS=OFF -DBUILD_UNIT_TESTS=OFF -DBUILD_PYBULLET=OFF \
    -DUSE_GRAPHICAL_BENCHMARK=OFF -DUSE_DOUBLE_PRECISION=OFF -DBUILD_ENET=OFF -DBUILD_CLSOCKET=OFF \
    -DINSTALL_LIBS=ON >/dev/null
  cmake --build "$dir/build" --parallel "$jobs" \
    --target BulletSoftBody BulletDynamics BulletCollision LinearMath >/dev/null
  mkdir -p "$prefix/lib" "$prefix/include/bullet"
  cp "$dir"/build/src/*/lib*.a "$prefix/lib/"
  (cd "$dir/src" && find . -name '*.h' -exec cp --parents {} "$prefix/include/bullet/" \;)
}

build_recastnavigation() {
  local dir; dir=$(unpack recastnavigation)
  cmake -S "$dir" -B "$dir/build" "${common_cmake[@]}" -DRECASTNAVIGATION_DEMO=OFF \
    -DRECASTNAVIGATION_TESTS=OFF -DRECASTNAVIGATION_EXAMPLES=OFF >/dev/null
  cmake --build "$dir/build" --parallel "$jobs" >/dev/null
  cmake --install "$dir/build" >/dev/null
}

build_imgui() {
  local dir; dir=$(unpack imgui)
  local out=$dir/build
  mkdir -p "$out" "$prefix/include/imgui/backends" "$prefix/lib"
  local flags=(-O2 -fwasm-exceptions -I"$dir" -I"$prefix/include/SDL2" -DIMGUI_IMPL_OPENGL_ES3)
  local objs=()
  for f in imgui imgui_draw imgui_tables imgui_widgets backends/imgui_impl_opengl3 backends/imgui_impl_sdl \
           misc/cpp/imgui_stdlib; do
    em++ "${flags[@]}" -c "$dir/$f.cpp" -o "$out/$(basename "$f").o"
    objs+=("$out/$(basename "$f").o")
  done
  rm -f "$prefix/lib/libimgui.a"
  emar rcs "$prefix/lib/libimgui.a" "${objs[@]}"
  cp "$dir"/*.h "$dir/misc/cpp/imgui_stdlib.h" "$prefix/include/imgui/"
  cp "$dir"/backends/imgui_impl_opengl3*.h "$dir"/backends/imgui_impl_sdl.h "$prefix/include/imgui/backends/"
}

for src in "${missing[@]}"; do
  log "building $src ${version[$src]} with emcc"
  "build_$src"
  touch "$(stamp "$src")"
done
echo "$prefix"
