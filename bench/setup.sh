#!/usr/bin/env bash
# Installs what the benchmarks need beside the project's own build: Bison,
# byacc, hyperfine and GNU time from Debian, and Jison, Chevrotain, Peggy, moo and
# Lezer's generator from npm
# (devDependencies of bench/ only). Safe to run again; installs only what is
# missing. Run as root for the Debian packages.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"

need=()
command -v bison >/dev/null 2>&1 || need+=(bison)
command -v byacc >/dev/null 2>&1 || need+=(byacc)
command -v hyperfine >/dev/null 2>&1 || need+=(hyperfine)
[ -x /usr/bin/time ] || need+=(time)
command -v cmake >/dev/null 2>&1 || need+=(cmake)
command -v node >/dev/null 2>&1 || need+=(nodejs)
command -v npm >/dev/null 2>&1 || need+=(npm)
if [ ${#need[@]} -gt 0 ]; then
  echo "setup: installing ${need[*]}" >&2
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${need[@]}" >/dev/null
fi

if [ ! -d "$here/node_modules/jison" ] || [ ! -d "$here/node_modules/chevrotain" ] || [ ! -d "$here/node_modules/peggy" ] ||
   [ ! -d "$here/node_modules/moo" ] || [ ! -d "$here/node_modules/@lezer/generator" ]; then
  echo "setup: npm install in bench/" >&2
  (cd "$here" && npm install --no-audit --no-fund --silent)
fi
