#!/bin/sh
# Runs every benchmark executable of a build: bench/run.sh [build folder] (default: build).
# Ends with one table of the figures the benchmarks report for it: each work, our figure, the
# anchor's figure from the same run, the ratio and the goal.
set -eu
BUILD_DIR=${1:-$(dirname "$0")/../build}
BENCH_DIR=$BUILD_DIR/bench
rows=$(mktemp)
trap 'rm -f "$rows"' EXIT
status=0
for bench in "$BENCH_DIR"/bench_*; do
    [ -f "$bench" ] && [ -x "$bench" ] || continue
    echo "== $(basename "$bench")"
    output=$(mktemp)
    "$bench" >"$output" 2>&1 || status=1
    grep -v '^TABLE|' "$output" || true
    grep '^TABLE|' "$output" >>"$rows" || true
    rm -f "$output"
done
echo
echo "== summary (load average: $(cut -d' ' -f1-3 /proc/loadavg))"
awk -F'|' '
    BEGIN { printf "%-58s %14s %14s %8s  %s\n", "work", "ours", "anchor", "ratio", "goal" }
    { printf "%-58s %14s %14s %8s  %s\n", $2, $3, $4, $5, $6 }
' "$rows"
exit $status
