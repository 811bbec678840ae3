#!/usr/bin/env bash
# The generator benchmark, one command:
#
#   bash bench/gen/run.sh [--runs N] [--quick] [--jison-timeout S] [--tools vesk,byacc,...]
#
# Installs the peers (bench/setup.sh), builds vesk in Release (build-bench/,
# or uses $VESK), writes the synthetic grammars with bench/gen/synth.js into
# bench/out/gen/, and runs bench/gen/measure.js on the real grammars (c99,
# Go, PostgreSQL) and on them. --quick uses fewer runs and skips the largest
# synthetic grammar. Any other argument is passed on to measure.js.
set -euo pipefail
bench="$(cd "$(dirname "$0")/.." && pwd)"
root="$(cd "$bench/.." && pwd)"
shared="$root/../shared/grammars"

bash "$bench/setup.sh"

if [ -z "${VESK:-}" ]; then
  cmake -S "$root" -B "$root/build-bench" -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$root/build-bench" -j8 --target vesk >/dev/null
  VESK="$root/build-bench/vesk"
fi

quick=0
args=()
for a in "$@"; do
  if [ "$a" = "--quick" ]; then quick=1; else args+=("$a"); fi
done

# Synthetic grammars: rules and terminals asked of synth.js (it writes a few
# more rules than asked). Bison's format of each is also read by byacc and
# Jison.
sizes="500:100 1000:200 2000:300 3000:500 6000:800"
[ $quick = 1 ] && sizes="500:100 1000:200 3000:500" && args=(--runs 3 --jison-timeout 120 ${args[@]+"${args[@]}"})
out="$bench/out/gen"
mkdir -p "$out"
# The real grammars: ANSI C, Go 1.4 and PostgreSQL's SQL.
grammars=()
for g in c99 go postgres; do grammars+=("$g=$shared/$g.y,$shared/$g.bison.y"); done
for s in $sizes; do
  r=${s%:*}; t=${s#*:}
  name="synth-$r-$t"
  node "$bench/gen/synth.js" --rules "$r" --terminals "$t" --seed 1 --out "$out/$name" >/dev/null
  grammars+=("$name=$out/$name.y,$out/$name.bison.y")
done

node "$bench/gen/measure.js" --vesk "$VESK" --json "$out/results.json" ${args[@]+"${args[@]}"} "${grammars[@]}"
