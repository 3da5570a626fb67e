#!/bin/sh
# Instructions and L1 data-cache misses per headless frame of "Map0" (engine) and of its
# bare-library peer, counted by callgrind's cache simulation over the same N frames after the same
# warm-up (fixed seed and frame time, so the counts are the same from run to run; compare them
# between commits).
#   scripts/callgrind-frame.sh [BUILD_DIR] [FRAMES] [CASE]
# CASE: empty (default: the map with its traffic, people and antagonist switched off, the loose
# props kept), walkers (the same with 16 agents crossing it) or populated (the map at its caps:
# 6 moving cars, 9 people, the antagonist).
set -eu
build=${1:-build/release}
frames=${2:-200}
case=${3:-empty}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
valgrind --tool=callgrind --cache-sim=yes --collect-atstart=no --callgrind-out-file="$out/cg.%p" \
  "$build/bench/bench_peer" --callgrind --frames "$frames" --case "$case" >"$out/log" 2>&1 || { cat "$out/log"; exit 1; }
# "events: Ir Dr Dw I1mr D1mr D1mw ILmr DLmr DLmw" and "totals: ..." in the same order.
count() {
  awk -v want="$2" '/^events:/ { for (i = 2; i <= NF; ++i) col[$i] = i - 1 }
    /^totals:/ { n = split(want, w, "+"); s = 0; for (k = 1; k <= n; ++k) s += $(col[w[k]] + 1); print s }' "$1"
}
e=$(ls "$out"/cg.*.1)
b=$(ls "$out"/cg.*.2)
grep -v '^==' "$out/log" | grep -v '^$' || true
awk -v ei="$(count "$e" Ir)" -v bi="$(count "$b" Ir)" -v em="$(count "$e" D1mr+D1mw)" -v bm="$(count "$b" D1mr+D1mw)" -v n="$frames" 'BEGIN {
  printf "instructions per frame (%d frames): engine %d, bare %d, ratio %.2f\n", n, ei / n, bi / n, ei / bi
  printf "L1 data misses per frame: engine %d, bare %d, ratio %.2f\n", em / n, bm / n, em / bm }'
