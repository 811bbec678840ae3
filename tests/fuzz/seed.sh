#!/usr/bin/env bash
# Fills a seed corpus for the fuzz target: the golden and example grammars,
# the project's copy of the C grammar, the grammars of the differential test and the
# target's own seeds, each once as it is and a few of them with an option
# line (see note [options in the input] in fuzz_vesk.cc).
# Usage: seed.sh OUTDIR
set -euo pipefail
out=${1:?usage: seed.sh OUTDIR}
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
mkdir -p "$out"

add() {  # add FILE [OPTION-LINE]
  local f=$1 opts=${2:-} name
  if [ -n "$opts" ]; then
    name=$( (printf '//!%s\n' "$opts"; cat "$f") | sha1sum | cut -c1-16)
    (printf '//!%s\n' "$opts"; cat "$f") > "$out/$name"
  else
    name=$(sha1sum < "$f" | cut -c1-16)
    cp "$f" "$out/$name"
  fi
}

shopt -s nullglob
grammars=( "$root"/tests/golden/*/*.y "$root"/examples/*/*.y "$root"/examples/*.y
           "$root"/tests/grammars/*.y "$root"/tests/diff/grammars/*.y "$here"/seeds/*.y )
n=0
for g in "${grammars[@]}"; do
  case $g in *.bison.y) continue ;; esac
  add "$g"
  n=$((n + 1))
done
# Every option once, on the target's own seeds (small, and they use every
# kind of declaration).
for g in "$here"/seeds/*.y; do
  for o in b c e g l p q r s t M u cr gs bpq ep eq; do add "$g" "$o"; n=$((n + 1)); done
done
# The grammars with a messages file, the file carried in the input (note [a
# messages file in the input] in fuzz_vesk.cc): as they are, without default
# reductions (states without a message) and updated.
tmp=$(mktemp)
trap 'rm -f "$tmp"' EXIT
for g in "${grammars[@]}"; do
  m=$(sed -n 's/^%error_messages "\(.*\)".*/\1/p' "$g" | head -1)
  [ -n "$m" ] && [ -f "$(dirname "$g")/$m" ] || continue
  { sed 's/^%error_messages ".*"/%error_messages "g.messages"/' "$g"
    printf '//!messages\n'; cat "$(dirname "$g")/$m"; } > "$tmp"
  for o in "" c u; do add "$tmp" "$o"; n=$((n + 1)); done
done
echo "seed.sh: $n seeds in $out"
