#!/usr/bin/env bash
# The map frame in WebAssembly beside the native one: bench_peer (bench/bench_peer.cpp) built for
# the desktop (build/release) and for node (build/web, `cmake --build build/web --target
# bench_peer`), run one after the other in interleaved runs. Each run prints the median CPU time
# per engine frame of its rounds (and the bare library peer's); this prints, per case, the median
# of the runs for both builds and the ratio wasm / native. `make bench-web` builds both and runs it.
#
#   scripts/bench-wasm.sh                 3 runs of each, cases "empty" and "populated"
#   RUNS=5 FRAMES=4000 ROUNDS=5 CASES=empty scripts/bench-wasm.sh
#   NATIVE=path/bench_peer WASM=path/bench_peer.js scripts/bench-wasm.sh   other builds
set -euo pipefail

ROOT="$(cd "$(dirname "$0")/.." && pwd)"
NATIVE="${NATIVE:-${ROOT}/build/release/bench/bench_peer}"
WASM="${WASM:-${ROOT}/build/web/bench/bench_peer.js}"
RUNS="${RUNS:-3}"
FRAMES="${FRAMES:-2000}"
ROUNDS="${ROUNDS:-5}"
CASES="${CASES:-empty populated}"
NODE="${NODE:-node}"

[ -x "${NATIVE}" ] || { echo "bench-wasm: no ${NATIVE}: cmake --build build/release --target bench_peer" >&2; exit 1; }
[ -f "${WASM}" ] || { echo "bench-wasm: no ${WASM}: cmake --build build/web --target bench_peer" >&2; exit 1; }

# The wasm build reads the content folder and keeps its navmesh cache in host folders (web/bench/pre.js).
export CC_CONTENT_DIR="${ROOT}/content"
export CC_BENCH_TMP_DIR="${CC_BENCH_TMP_DIR:-$(dirname "${WASM}")/tmp}"

OUT="$(mktemp -d)"
trap 'rm -rf "${OUT}"' EXIT

# One run of one build on one case: appends "build case engine_us bare_us" to the results.
run() {
  local build="$1" c="$2" log="${OUT}/$1-$2.log"
  if [ "${build}" = native ]; then
    "${NATIVE}" --case "${c}" --frames "${FRAMES}" --rounds "${ROUNDS}" >"${log}" 2>&1
  else
    "${NODE}" "${WASM}" --case "${c}" --frames "${FRAMES}" --rounds "${ROUNDS}" >"${log}" 2>&1
  fi || { echo "bench-wasm: the ${build} run of '${c}' failed:" >&2; tail -20 "${log}" >&2; exit 1; }
  # The last line of the table: name..., engine us, bare us, ratio.
  tail -1 "${log}" | awk -v b="${build}" -v c="${c}" '{ print b, c, $(NF-2), $(NF-1) }' >>"${OUT}/results"
  tail -1 "${log}" | awk -v b="${build}" -v c="${c}" -v r="$3" '{ printf "run %d %-6s %-10s engine %8.1f us  bare %8.1f us\n", r, b, c, $(NF-2), $(NF-1) }'
}

echo "bench-wasm: ${RUNS} interleaved runs, ${ROUNDS} rounds x ${FRAMES} frames each (CPU time per frame, median)"
for ((i = 1; i <= RUNS; i++)); do
  for c in ${CASES}; do
    run native "${c}" "${i}"
    run wasm "${c}" "${i}"
  done
done

python3 - "${OUT}/results" <<'EOF'
import statistics, sys
rows = [l.split() for l in open(sys.argv[1])]
cases = list(dict.fromkeys(r[1] for r in rows))
med = lambda b, c, k: statistics.median(float(r[k]) for r in rows if r[0] == b and r[1] == c)
print(f"\n{'case':<12}{'native us':>12}{'wasm us':>12}{'wasm/native':>13}{'bare native':>13}{'bare wasm':>11}{'ratio':>8}")
for c in cases:
    n, w = med("native", c, 2), med("wasm", c, 2)
    bn, bw = med("native", c, 3), med("wasm", c, 3)
    print(f"{c:<12}{n:>12.1f}{w:>12.1f}{w / n:>12.2f}x{bn:>13.1f}{bw:>11.1f}{bw / bn:>7.2f}x")
EOF
