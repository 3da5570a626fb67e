#!/usr/bin/env bash
# Runs the whole suite of one build folder. Window tests run under a private Xvfb display.
set -euo pipefail
dir="$1"; jobs="${2:-2}"
if [ -z "${DISPLAY:-}" ] && command -v Xvfb >/dev/null 2>&1; then
  exec scripts/with-xvfb.sh ctest --test-dir "$dir" --output-on-failure -j "$jobs"
fi
exec ctest --test-dir "$dir" --output-on-failure -j "$jobs"
