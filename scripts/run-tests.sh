#!/usr/bin/env bash
# Runs the suite of one build folder; further arguments go to ctest (-LE 'slow|window', -R Name).
# Window tests run under a private Xvfb display.
set -euo pipefail
dir="$1"; jobs="${2:-2}"; shift $(( $# < 2 ? $# : 2 ))
if [ -z "${DISPLAY:-}" ] && command -v Xvfb >/dev/null 2>&1; then
  exec scripts/with-xvfb.sh ctest --test-dir "$dir" --output-on-failure -j "$jobs" "$@"
fi
exec ctest --test-dir "$dir" --output-on-failure -j "$jobs" "$@"
