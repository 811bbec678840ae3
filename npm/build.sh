#!/usr/bin/env bash
# Builds the npm package's two WebAssembly modules with Debian's emscripten
# into build-wasm/ (or $VESK_WASM_BUILD) and copies them with the driver
# templates into npm/dist/; then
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

# The two modules (CMakeLists.txt, VESK_WASM_MODULE), each in a build of
# its own: build/lean and build/full.
# No -flto: this emscripten miscompiles the generator with it.
for module in lean full; do
  emcmake cmake -S "$root" -B "$build/$module" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
    -DVESK_WASM_MODULE="$module" >/dev/null
  cmake --build "$build/$module" -j"${VESK_JOBS:-4}" >/dev/null
done

rm -rf "$here/dist"
mkdir -p "$here/dist"
cp "$build/lean/vesk.js" "$here/dist/vesk-wasm.js"
cp "$build/lean/vesk.wasm" "$here/dist/vesk.wasm"
cp "$build/full/vesk.js" "$here/dist/vesk-full-wasm.js"
cp "$build/full/vesk.wasm" "$here/dist/vesk-full.wasm"
cp "$build/lean/veskpar.js" "$build/lean/veskpar-esm.js" "$here/dist/"
cp "$root/docs/guide.md" "$here/guide.md"
echo "build.sh: npm/dist/ holds vesk.wasm ($(wc -c <"$here/dist/vesk.wasm") bytes), vesk-full.wasm ($(wc -c <"$here/dist/vesk-full.wasm") bytes) and the templates"

if [ "${1:-}" = "--pack" ]; then
  (cd "$here" && npm pack --silent)
fi
