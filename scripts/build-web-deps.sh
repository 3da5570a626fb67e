#!/usr/bin/env bash
# Builds the third-party libraries of the web build with emscripten (after scripts/bootstrap-web.sh
# fetched their sources), each once per version, into build/web-deps/<lib>-<version>/install.
# Writes build/web-deps/prefixes.cmake, which the web CMake build reads to find them.
# JOBS (default 4) is the total number of compile jobs across all libraries.
set -euo pipefail

ROOT="$(cd "$(dirname "$0")/.." && pwd)"
OUT="${ROOT}/build/web-deps"
JOBS="${JOBS:-4}"

# Same library list and versions as scripts/bootstrap-web.sh.
LIBS=(
  SDL2:sdl2:libsdl2-dev
  BULLET:bullet:libbullet-dev
  RECAST:recast:librecast-dev
  ZLIB:zlib:zlib1g-dev
  LIBPNG:libpng:libpng-dev
  FREETYPE:freetype:libfreetype-dev
  HARFBUZZ:harfbuzz:libharfbuzz-dev
  FRIBIDI:fribidi:libfribidi-dev
  SQLITE:sqlite:libsqlite3-dev
)

command -v emcmake >/dev/null || { echo "build-web-deps: no emscripten; run scripts/bootstrap-web.sh" >&2; exit 1; }
# Newer node versions bring their own fetch(), which this emscripten's loader takes for a browser;
# configure checks that run compiled programs under node need the file-system loader.
if node --no-experimental-fetch -e 0 >/dev/null 2>&1; then
  export NODE_OPTIONS="${NODE_OPTIONS:+${NODE_OPTIONS} }--no-experimental-fetch"
fi

vars=()
missing=()
prefixes=()
for entry in "${LIBS[@]}"; do
  IFS=: read -r var lib dev <<< "${entry}"
  sver="$(dpkg-query -W -f='${source:Version}' "${dev}")"
  src="${OUT}/src/${lib}-${sver#*:}"
  if [ -f "${src}/.fetched" ]; then
    vars+=("${var}_SRC=${src}")
    prefixes+=("${OUT}/${lib}-${sver#*:}/install")
  else
    missing+=("${lib}")
  fi
done

mkdir -p "${OUT}"
{
  echo "# Written by scripts/build-web-deps.sh: install prefixes of the web libraries (built when"
  echo "# their folder holds .built)."
  echo "set(CC_WEB_PREFIXES"
  for p in "${prefixes[@]}"; do echo "  \"${p}\""; done
  echo ")"
} > "${OUT}/prefixes.cmake"

start=$(date +%s)
make --no-print-directory -f "${ROOT}/scripts/web-deps.mk" -j "${JOBS}" OUT="${OUT}" "${vars[@]}"
echo "build-web-deps: done in $(( $(date +%s) - start )) s" >&2


if [ ${#missing[@]} -gt 0 ]; then
  echo "build-web-deps: no sources for: ${missing[*]} (scripts/bootstrap-web.sh could not fetch them)" >&2
  exit 1
fi
