#!/usr/bin/env bash
# Builds the fuzz target with clang in its own build directory and fuzzes the
# generator for SECONDS seconds on JOBS workers (default: all cores).
# Exits 0 when no finding was made, 1 on a finding (crash, sanitizer report,
# leak, hang or out-of-memory; the input is saved under
# build-fuzz/artifacts/, which each run empties first), 2 when the target
# could not be built or run. The corpus grows in build-fuzz/corpus.
#
# Usage: tests/fuzz/run.sh SECONDS [JOBS]
# Environment: VESK_FUZZ_BUILD (build directory, default build-fuzz at the
# root), VESK_FUZZ_LEAK_EVERY (see fuzz_vesk.cc), CXX (default clang++).
# A saved input is replayed with: build-fuzz/vesk_fuzz FILE
set -uo pipefail
secs=${1:?usage: run.sh SECONDS [JOBS]}
jobs=${2:-$(nproc)}
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=${VESK_FUZZ_BUILD:-$root/build-fuzz}
cxx=${CXX:-clang++}
case $cxx in *clang*) ;; *) cxx=clang++ ;; esac

if ! command -v "$cxx" >/dev/null 2>&1; then
  echo "run.sh: $cxx not found: the fuzz target needs clang with libFuzzer" >&2
  exit 2
fi
cmake -S "$here" -B "$build" -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null \
  && cmake --build "$build" -j"$(nproc)" >"$build/build.log" 2>&1
if [ $? -ne 0 ]; then
  tail -40 "$build/build.log" >&2
  echo "run.sh: building the fuzz target failed" >&2
  exit 2
fi

rm -rf "$build/seeds" "$build/artifacts"
bash "$here/seed.sh" "$build/seeds" || exit 2
mkdir -p "$build/corpus" "$build/artifacts"
log=$build/fuzz.log
if [ -d /dev/shm ] && [ -w /dev/shm ]; then work=$(mktemp -d /dev/shm/vesk-fuzz-run.XXXXXX); else work=$build/work; fi
export VESK_FUZZ_WORK=$work

# Fork mode runs the workers as separate processes and sums their counts;
# a crash, a timeout or an out-of-memory in any of them ends the run. A
# run is slow only when it is a hang (-report_slow_units, 10 s by default,
# would save as a finding any input that takes a tenth of a second
# natively: -e on a large grammar spends its budget, about 1 s natively
# and up to 40 s in this instrumented build, by design).
(cd "$build" && ./vesk_fuzz -fork="$jobs" -ignore_crashes=0 -ignore_timeouts=0 \
    -ignore_ooms=0 -max_total_time="$secs" -timeout=60 -report_slow_units=60 -rss_limit_mb=4096 \
    -dict="$here/vesk.dict" -artifact_prefix="$build/artifacts/" \
    -print_final_stats=1 corpus seeds) >"$log" 2>&1
status=$?
# Replays below leave their directories in $work: it goes at the end.
trap 'rm -rf "$work"' EXIT

# The fork mode's own status lines read "#N: cov: ..."; a crashing job's log,
# copied in below them, has lines "#N\t..." that count that job alone.
execs=$(grep -o '^#[0-9]*: cov' "$log" | tail -1 | tr -dc '0-9')
# Fork mode skips seeds that crash while it loads them, leaving only their
# artifact: every artifact is a finding, and its report comes from a replay.
artifacts=$(ls -1 "$build/artifacts")
if [ $status -ne 0 ] || [ -n "$artifacts" ]; then
  for a in $artifacts; do
    echo "== $build/artifacts/$a" >&2
    # The target's own findings are framed; a sanitizer's report is shown
    # from its first line.
    (cd "$build" && ./vesk_fuzz "artifacts/$a" 2>&1 \
      | sed -n '/==== vesk_fuzz: finding\|==[0-9]*==ERROR\|runtime error\|ALARM/,$p' | head -80) >&2
  done
  if [ -z "$artifacts" ] && grep -q 'run interrupted' "$log"; then
    echo "run.sh: interrupted after ${execs:-0} executions, no finding until then" >&2
    exit 1
  fi
  [ -z "$artifacts" ] && tail -60 "$log" >&2
  echo "run.sh: FINDING after ${execs:-0} executions (fuzzer exit $status)" >&2
  echo "replay with: $build/vesk_fuzz $build/artifacts/<file>" >&2
  exit 1
fi
echo "run.sh: ${execs:-0} executions in $secs s on $jobs workers, no finding"
