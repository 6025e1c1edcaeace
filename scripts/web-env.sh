# Sourced by the web build scripts: makes Debian's emscripten usable whatever Node.js the machine has.
# Debian's emscripten loads its JavaScript tools' modules (acorn...) from Debian's Node.js module
# folder; a Node.js from elsewhere does not search it, so it is named here.
export EMSCRIPTEN_ROOT=${EMSCRIPTEN_ROOT:-/usr/share/emscripten}
if [[ -d /usr/share/nodejs ]]; then
  case ":${NODE_PATH:-}:" in
    *:/usr/share/nodejs:*) ;;
    *) export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH} ;;
  esac
fi
command -v emcc >/dev/null || { echo "web build: emcc not found (Debian package emscripten)" >&2; return 1; }
