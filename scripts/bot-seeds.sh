#!/bin/sh
# Plays the story with the player bot for a range of seeds at one or more frame times and prints a
# table: finished or not, game time to each stage, deaths. The check of the bot's goals (how many
# seeds finish within 20 minutes of game time), not a timed test.
#   scripts/bot-seeds.sh [-j JOBS] [-b BUILD_DIR] [-s FIRST-LAST] [-d "DT ..."] [-o TABLE.md] [-r LOGS]
# JOBS at most 4 (a shared machine); default seeds 1-40 at 1/60 s; DT as fractions or seconds
# ("1/30 1/60 1/120"). Each run's full log is kept in a temporary folder named at the end; -r LOGS
# prints the table of such a folder again without playing (runs not played are left out).
set -eu
# One run (called by the script itself through xargs): --run APP LOGS DT SEED.
if [ "${1:-}" = --run ]; then
  app=$2 logs=$3 dt=$4 seed=$5
  seconds=$(awk -v f="$dt" 'BEGIN { n = split(f, p, "/"); printf "%.9f", n == 2 ? p[1] / p[2] : f }')
  name=$(echo "$dt" | tr / _)-$seed
  "$app" --headless --autoplay --seed "$seed" --dt "$seconds" --data-dir "$logs/$name.data" \
    --probe-url http://127.0.0.1:1/ --language English >"$logs/$name.out" 2>"$logs/$name.err" || true
  rm -rf "$logs/$name.data"
  exit 0
fi
jobs=4
build=build/release
seeds=1-40
dts=1/60
table=
reuse=
while getopts j:b:s:d:o:r: opt; do
  case $opt in
    j) jobs=$OPTARG ;;
    b) build=$OPTARG ;;
    s) seeds=$OPTARG ;;
    d) dts=$OPTARG ;;
    o) table=$OPTARG ;;
    r) reuse=$OPTARG ;;
    *) sed -n '2,7p' "$0"; exit 2 ;;
  esac
done
[ "$jobs" -gt 4 ] && jobs=4
app=$build/app/closedcity
[ -x "$app" ] || { echo "no $app: build first" >&2; exit 2; }
first=${seeds%-*}
last=${seeds#*-}
if [ -n "$reuse" ]; then logs=$reuse; else logs=$(mktemp -d "${TMPDIR:-/tmp}/bot-seeds-XXXXXX"); fi

[ -n "$reuse" ] || for dt in $dts; do
  seed=$first
  while [ "$seed" -le "$last" ]; do
    echo "$dt $seed"
    seed=$((seed + 1))
  done
done | xargs -P "$jobs" -n 2 "$0" --run "$app" "$logs"

report() {
  for dt in $dts; do
    echo
    echo "### Frame time $dt s"
    echo
    echo "| seed | finished | game time s | stage 1 | stage 2 | stage 3 | stage 4 | story end | deaths | walked m | driven m | searching |"
    echo "|---:|:---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|"
    seed=$first
    while [ "$seed" -le "$last" ]; do
      name=$(echo "$dt" | tr / _)-$seed
      grep '^autoplay: frames' "$logs/$name.out" | tail -1 | awk -v seed="$seed" '{
        line = $0
        match(line, /game time [0-9.]+/); t = substr(line, RSTART + 10, RLENGTH - 10)
        match(line, /deaths [0-9]+/); d = substr(line, RSTART + 7, RLENGTH - 7)
        match(line, /stages at \[[^]]*\]/); st = substr(line, RSTART + 11, RLENGTH - 12); split(st, s, " ")
        match(line, /walked [0-9]+/); w = substr(line, RSTART + 7, RLENGTH - 7)
        match(line, /driven [0-9]+/); v = substr(line, RSTART + 7, RLENGTH - 7)
        match(line, /searching [0-9]+%/); q = substr(line, RSTART + 10, RLENGTH - 10)
        fin = index(line, "story finished") ? "yes" : "no"
        printf "| %d | %s | %.0f | %s | %s | %s | %s | %s | %s | %s | %s | %s |\n", seed, fin, t, s[2], s[3], s[4], s[5], s[6], d, w, v, q
      }'
      seed=$((seed + 1))
    done
    # Finished runs and their median game time.
    seed=$first
    while [ "$seed" -le "$last" ]; do
      name=$(echo "$dt" | tr / _)-$seed
      grep '^autoplay: frames' "$logs/$name.out" | grep 'story finished' | sed 's/.*game time \([0-9.]*\) s.*/\1/'
      seed=$((seed + 1))
    done | sort -n | awk -v n="$(cat "$logs"/$(echo "$dt" | tr / _)-*.out 2>/dev/null | grep -c '^autoplay: frames')" -v dt="$dt" '{ t[NR] = $1 } END {
      m = NR == 0 ? 0 : (NR % 2 ? t[(NR + 1) / 2] : (t[NR / 2] + t[NR / 2 + 1]) / 2)
      printf "\n%d of %d finished at %s s; median game time of the finished runs %.0f s\n", NR, n, dt, m }'
  done
}
if [ -n "$table" ]; then report | tee "$table"; else report; fi
echo "logs: $logs" >&2
