#!/usr/bin/env bash
# Checks the npm package as a user gets it: builds the WebAssembly program
# and the tarball, runs the memory region's check under Node, installs the
# tarball offline into a fresh project, and there compares the package's
# command and API with the native program on every output case, runs the
# API, plugin and declaration tests, and lints the package.
# Usage: bash npm/ci.sh [NATIVE_VESK]   (default build/vesk, built if missing)
set -euo pipefail
cd "$(dirname "$0")/.."
root="$(pwd)"

native="${1:-$root/build/vesk}"
if [ ! -x "$native" ]; then
  echo "== npm: building the native program for the comparison"
  cmake -S . -B build-npm-native -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
  cmake --build build-npm-native -j"$(nproc)" >/dev/null
  native="$root/build-npm-native/vesk"
fi

if ! command -v emcmake >/dev/null 2>&1; then
  echo "== npm: installing emscripten"
  (apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq emscripten node-acorn) >/dev/null
fi

echo "== npm: WebAssembly build and tarball"
rm -f npm/vesk-*.tgz
VESK_JOBS="$(nproc)" bash npm/build.sh --pack
tarball="$(ls "$root"/npm/vesk-*.tgz)"
# The region on each module's allocator: emmalloc (lean), dlmalloc (full).
for module in lean full; do node "${VESK_WASM_BUILD:-$root/build-wasm}/$module/vesk_region_check.js"; done

echo "== npm: the tests' own tools"
(cd npm/test && npm ci --no-audit --no-fund --silent)

project="$(mktemp -d "${TMPDIR:-/tmp}/vesk-npm-project-XXXXXX")"
trap 'rm -rf "$project"' EXIT
echo '{ "name": "vesk-user", "private": true }' >"$project/package.json"
(cd "$project" && npm install --offline --no-audit --no-fund --silent "$tarball")

echo "== npm: what the package asks of an installation"
node -e '
const p = require(process.argv[1] + "/node_modules/vesk/package.json");
const bad = [];
for (const f of ["dependencies", "peerDependencies", "optionalDependencies", "bundleDependencies"])
  if (p[f] && Object.keys(p[f]).length) bad.push(f);
for (const s of ["preinstall", "install", "postinstall", "prepare"]) if (p.scripts && p.scripts[s]) bad.push("scripts." + s);
if (!p.engines || !p.engines.node) bad.push("no engines.node");
if (bad.length) { console.error("package.json: " + bad.join(", ")); process.exit(1); }
' "$project"

echo "== npm: npx vesk, from the project and from a folder below it"
mkdir -p "$project/src/grammars"
cp npm/test/app/calc.y "$project/src/grammars/calc.y"
[ "$(cd "$project" && npx --offline vesk -x)" = "Vesk version 1.0" ]
(cd "$project/src/grammars" && npx --offline vesk -q calc.y && node -e '
const Calc = require("./calc.js");
const p = new Calc();
p.parse(Calc.NUM, 6); p.parse(Calc.TIMES); p.parse(Calc.NUM, 7);
if (p.parse(0) !== 42) process.exit(1);')
rm -rf "$project/src"

echo "== npm: the package against the native program"
node npm/test/compare.js "$native" "$project"

echo "== npm: API, the two builds, plugins and declarations"
VESK_PROJECT="$project" node --test npm/test/api.test.js npm/test/lean.test.js npm/test/plugins.test.js npm/test/types.test.js

echo "== npm: package linters"
(cd npm/test && ./node_modules/.bin/publint "$project/node_modules/vesk" && ./node_modules/.bin/attw "$tarball")
