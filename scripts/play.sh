#!/usr/bin/env bash
# Starts the game in a window, or the headless demo when there is no display to open one on.
set -euo pipefail
exe="$1"; shift || true
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display found (DISPLAY and WAYLAND_DISPLAY are unset): running the headless demo instead." >&2
  exec "$exe" --headless --demo "$@"
fi
exec "$exe" "$@"
