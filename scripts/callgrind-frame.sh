#!/bin/sh
# Instructions per headless frame of "Map0" (engine) and of its bare-library peer, counted by
# callgrind over the same N frames after the same warm-up (fixed seed and frame time, so the count
# is the same from run to run; compare it between commits).
#   scripts/callgrind-frame.sh [BUILD_DIR] [FRAMES] [CASE]
# CASE: empty (default: the map with its traffic, people, antagonist and loose props switched off),
# walkers (the same with 16 agents crossing it) or populated (the map at its caps: 6 moving cars,
# 9 people, the antagonist).
set -eu
build=${1:-build/release}
frames=${2:-200}
case=${3:-empty}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
valgrind --tool=callgrind --collect-atstart=no --callgrind-out-file="$out/cg.%p" \
  "$build/bench/bench_peer" --callgrind --frames "$frames" --case "$case" >"$out/log" 2>&1 || { cat "$out/log"; exit 1; }
total() { sed -n 's/^totals: *\([0-9]*\).*/\1/p' "$1"; }
engine=$(total "$(ls "$out"/cg.*.1)")
bare=$(total "$(ls "$out"/cg.*.2)")
grep -v '^==' "$out/log" | grep -v '^$' || true
awk -v e="$engine" -v b="$bare" -v n="$frames" 'BEGIN {
  printf "instructions per frame (%d frames): engine %d, bare %d, ratio %.2f\n", n, e / n, b / n, e / b }'
