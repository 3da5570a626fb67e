#!/usr/bin/env bash
# Browser test of the web build (tests/web/run.mjs): installs Debian's chromium and the test's one
# npm package (playwright-core, which drives the installed chromium and downloads no browser of its
# own) when missing, then plays build/web (or the folder given) in a portrait and a landscape phone.
set -euo pipefail

ROOT="$(cd "$(dirname "$0")/.." && pwd)"
WEB_DIR="$(cd "${1:-${ROOT}/build/web}" && pwd)"
[ -f "${WEB_DIR}/closedcity.wasm" ] || { echo "test-web: no ${WEB_DIR}/closedcity.wasm: run make web first" >&2; exit 1; }

if ! command -v chromium >/dev/null 2>&1; then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  echo "test-web: installing chromium" >&2
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends chromium
fi
cd "${ROOT}/tests/web"
if [ ! -d node_modules/playwright-core ]; then
  PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --no-audit --no-fund
fi
exec node run.mjs "${WEB_DIR}"
