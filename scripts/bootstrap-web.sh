#!/usr/bin/env bash
# Prepares the web build: installs Debian's emscripten (and hb-subset, which cuts the fonts down) and
# fetches the Debian source packages of the third-party libraries the game links, at exactly the
# versions the desktop build uses.
# The desktop bootstrap (scripts/bootstrap.sh) is unchanged; this one runs it first.
#
# Sources land in build/web-deps/src/<lib>-<version>/ and are fetched only when missing.
# Turning on source packages edits only the `Types:` line of apt's existing deb822 entries (or adds
# the deb-src twin of existing sources.list lines); no address is taken from this repo.
set -euo pipefail

ROOT="$(cd "$(dirname "$0")/.." && pwd)"
SRC_DIR="${ROOT}/build/web-deps/src"

# Library name in our build -> the -dev package the desktop build uses.
LIBS=(
  sdl2:libsdl2-dev
  bullet:libbullet-dev
  recast:librecast-dev
  zlib:zlib1g-dev
  libpng:libpng-dev
  freetype:libfreetype-dev
  harfbuzz:libharfbuzz-dev
  fribidi:libfribidi-dev
  sqlite:libsqlite3-dev
)

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  if command -v sudo >/dev/null 2>&1; then SUDO="sudo"; else
    echo "bootstrap-web: needs root or sudo to install packages" >&2
    exit 1
  fi
fi
export DEBIAN_FRONTEND=noninteractive

"${ROOT}/scripts/bootstrap.sh"

need=()
for p in emscripten dpkg-dev libharfbuzz-bin; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || need+=("$p")
done
if [ ${#need[@]} -gt 0 ]; then
  echo "bootstrap-web: installing ${need[*]}" >&2
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${need[@]}"
fi

# Source version of a -dev package, as installed (binNMU suffixes stripped by dpkg's source:Version).
src_of() { dpkg-query -W -f='${source:Package} ${source:Version}\n' "$1"; }

enable_deb_src() {
  local changed=0 f
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -e "$f" ] || continue
    if grep -qE '^Types:' "$f" && grep -E '^Types:' "$f" | grep -qv 'deb-src'; then
      $SUDO sed -i -E '/^Types:/{/deb-src/!s/$/ deb-src/}' "$f"
      changed=1
    fi
  done
  if [ -f /etc/apt/sources.list ] && grep -qE '^deb ' /etc/apt/sources.list; then
    local twins
    twins="$(grep -E '^deb ' /etc/apt/sources.list | sed 's/^deb /deb-src /')"
    while IFS= read -r line; do
      grep -qxF "$line" /etc/apt/sources.list || { echo "$line" | $SUDO tee -a /etc/apt/sources.list >/dev/null; changed=1; }
    done <<< "$twins"
  fi
  if [ "$changed" -eq 1 ] || ! ls /var/lib/apt/lists/*_Sources* >/dev/null 2>&1; then
    $SUDO apt-get update -qq
  fi
}

# Collect what is missing first, so apt's source lists are only touched when something is needed.
todo=()
for entry in "${LIBS[@]}"; do
  lib="${entry%%:*}"; dev="${entry#*:}"
  read -r spkg sver < <(src_of "$dev")
  upver="${sver#*:}"            # drop the epoch
  dir="${SRC_DIR}/${lib}-${upver}"
  [ -f "${dir}/.fetched" ] || todo+=("${lib}|${spkg}|${sver}|${dir}")
done

failed=()
if [ ${#todo[@]} -gt 0 ]; then
  enable_deb_src
  mkdir -p "${SRC_DIR}"
  for item in "${todo[@]}"; do
    IFS='|' read -r lib spkg sver dir <<< "${item}"
    echo "bootstrap-web: fetching ${spkg} ${sver}" >&2
    work="$(mktemp -d "${SRC_DIR}/.fetch.XXXXXX")"
    # A security update may have replaced the installed Debian revision in the archive; then take
    # the newest fetchable revision of the same upstream version (the directory keeps the desktop's).
    candidates=("${sver}")
    if ! apt-cache showsrc "${spkg}" 2>/dev/null | grep -qxF "Version: ${sver}"; then
      up="${sver%-*}"
      mapfile -t candidates < <(apt-cache showsrc "${spkg}" 2>/dev/null | sed -n 's/^Version: //p' \
        | grep -F "${up}-" | sort -Vr || true)
    fi
    want=""
    for v in "${candidates[@]}"; do
      [ -n "$v" ] || continue
      if (cd "${work}" && apt-get source -qq "${spkg}=${v}" >/dev/null 2>&1); then want="$v"; break; fi
      rm -rf "${work:?}"/*
    done
    if [ -z "${want}" ]; then
      echo "bootstrap-web: could not fetch ${spkg} ${sver} (nor a revision of it) from apt's sources" >&2
      failed+=("${spkg}=${sver}")
      rm -rf "${work}"
      continue
    fi
    [ "${want}" = "${sver}" ] || echo "bootstrap-web: ${spkg} ${sver} is gone from the archive, using ${want}" >&2
    tree="$(find "${work}" -mindepth 1 -maxdepth 1 -type d | head -n1)"
    rm -rf "${dir}"
    mv "${tree}" "${dir}"
    rm -rf "${work}"
    echo "${spkg} ${want}" > "${dir}/.fetched"
  done
fi
if [ ${#failed[@]} -gt 0 ]; then
  echo "bootstrap-web: missing sources: ${failed[*]}" >&2
  exit 1
fi
echo "bootstrap-web: sources ready in ${SRC_DIR}" >&2
