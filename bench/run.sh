#!/bin/sh
# Runs every benchmark executable of a build: bench/run.sh [build folder] (default: build).
set -eu
BUILD_DIR=${1:-$(dirname "$0")/../build}
BENCH_DIR=$BUILD_DIR/bench
status=0
for bench in "$BENCH_DIR"/bench_*; do
    [ -f "$bench" ] && [ -x "$bench" ] || continue
    echo "== $(basename "$bench")"
    "$bench" || status=1
done
exit $status
