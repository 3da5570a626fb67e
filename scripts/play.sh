#!/usr/bin/env bash
# Starts the game in a window, or, when there is no display to open one on, lets the player bot
# play the story headless from a fresh save (your own saved progress is not touched).
set -euo pipefail
exe="$1"; shift || true
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display found (DISPLAY and WAYLAND_DISPLAY are unset): the player bot plays the story headless instead," >&2
  echo "from a fresh save, printing the goals it sets and the stages it reaches (--demo runs the scripted demo)." >&2
  exec "$exe" --headless --autoplay "$@"
fi
exec "$exe" "$@"
