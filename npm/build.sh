#!/usr/bin/env bash
# Builds the npm package's WebAssembly program with Debian's emscripten into
# build-wasm/ and copies it with the driver templates into npm/dist/; then
# `npm pack` in npm/ makes the tarball. Usage: bash npm/build.sh [--pack]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/.." && pwd)"
build="${VESK_WASM_BUILD:-$root/build-wasm}"

command -v emcmake >/dev/null 2>&1 || { echo "build.sh: emscripten is not installed (apt-get install emscripten)" >&2; exit 1; }
# emscripten's own tools need acorn, which Debian installs where this Node
# does not look.
if [ -z "${NODE_PATH:-}" ] && command -v dpkg >/dev/null 2>&1; then
  acorn="$(dpkg -L node-acorn 2>/dev/null | grep -m1 '/acorn/package.json$' || true)"
  [ -n "$acorn" ] && export NODE_PATH="$(dirname "$(dirname "$acorn")")"
fi

# No -flto: this emscripten miscompiles the generator with it.
emcmake cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" -j"${VESK_JOBS:-4}" >/dev/null

rm -rf "$here/dist"
mkdir -p "$here/dist"
cp "$build/vesk.js" "$here/dist/vesk-wasm.js"
cp "$build/vesk.wasm" "$here/dist/vesk.wasm"
cp "$build/vesk_full.js" "$here/dist/vesk-full-wasm.js"
cp "$build/vesk_full.wasm" "$here/dist/vesk-full.wasm"
cp "$build/veskpar.js" "$build/veskpar-esm.js" "$here/dist/"
cp "$root/docs/guide.md" "$here/guide.md"
echo "build.sh: npm/dist/ holds vesk.wasm ($(wc -c <"$here/dist/vesk.wasm") bytes), vesk-full.wasm ($(wc -c <"$here/dist/vesk-full.wasm") bytes) and the templates"

if [ "${1:-}" = "--pack" ]; then
  (cd "$here" && npm pack --silent)
fi
