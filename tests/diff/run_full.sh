#!/usr/bin/env bash
# The full differential run: 100,000 sequences for every grammar (the C
# grammar, the hand-written ones, 40 random ones and the synthetic ones).
# Usage: tests/diff/run_full.sh PATH/TO/vesk [COUNT]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
vesk=${1:?usage: run_full.sh PATH/TO/vesk [COUNT]}
exec node "$here/diff.js" --vesk "$vesk" --count "${2:-100000}"
