#!/usr/bin/env bash
# Writes the web build's fonts into OUT (default build/web/fonts): the desktop's Noto faces, cut down
# with HarfBuzz's hb-subset (Debian's libharfbuzz-bin) to the characters the game can show, so the
# page downloads a few megabytes instead of the full CJK collections. One face per file, at the
# names engine/text/FontLibrary.cpp looks for on the web.
#
# The character set: every character written in game/, content/ and engine/ (the game's texts in
# all its languages), plus whole blocks for Latin, Cyrillic, Greek and Arabic, and the common
# punctuation, so numbers and names drawn at run time still find their glyphs.
set -euo pipefail

ROOT="$(cd "$(dirname "$0")/.." && pwd)"
OUT="${1:-${ROOT}/build/web/fonts}"
command -v hb-subset >/dev/null || { echo "web-fonts: no hb-subset; run scripts/bootstrap-web.sh" >&2; exit 1; }

tmp="$(mktemp -d)"
trap 'rm -rf "${tmp}"' EXIT
find "${ROOT}/game" "${ROOT}/content" "${ROOT}/engine" -type f \( -name '*.cpp' -o -name '*.h' -o -name '*.json' \) \
  -print0 | xargs -0 cat > "${tmp}/text.txt"
# Blocks kept whole in every face (code points in hexadecimal).
BLOCKS="20-7E,A0-24F,370-3FF,400-52F,600-6FF,750-77F,8A0-8FF,FB50-FDFF,FE70-FEFF,2000-206F,20A0-20CF,2100-218F,2190-21FF,2200-22FF,25A0-25FF,2600-26FF,3000-303F,FF00-FFEF"

# The texts' characters once each, on one line, for the check below.
python3 -c 'import sys; t = open(sys.argv[1], encoding="utf-8", errors="ignore").read(); print("".join(sorted(set(c for c in t if ord(c) > 32))))' \
  "${tmp}/text.txt" > "${tmp}/chars.txt"
mkdir -p "${OUT}"
noto=/usr/share/fonts/truetype/noto
cjk=/usr/share/fonts/opentype/noto
# output file : source file : face index in the collection
FACES=(
  "NotoSans-Regular.ttf:${noto}/NotoSans-Regular.ttf:0"
  "NotoSans-Bold.ttf:${noto}/NotoSans-Bold.ttf:0"
  "NotoSansArabic-Regular.ttf:${noto}/NotoSansArabic-Regular.ttf:0"
  "NotoSansArabic-Bold.ttf:${noto}/NotoSansArabic-Bold.ttf:0"
  "NotoSansCJKtc-Regular.otf:${cjk}/NotoSansCJK-Regular.ttc:3"
  "NotoSansCJKtc-Bold.otf:${cjk}/NotoSansCJK-Bold.ttc:3"
  "NotoSansCJKjp-Regular.otf:${cjk}/NotoSansCJK-Regular.ttc:0"
  "NotoSansCJKjp-Bold.otf:${cjk}/NotoSansCJK-Bold.ttc:0"
  "NotoSansCJKkr-Regular.otf:${cjk}/NotoSansCJK-Regular.ttc:1"
  "NotoSansCJKkr-Bold.otf:${cjk}/NotoSansCJK-Bold.ttc:1"
)
for entry in "${FACES[@]}"; do
  IFS=: read -r name src index <<< "${entry}"
  if [ ! -f "${src}" ]; then
    echo "web-fonts: ${src} is missing (packages fonts-noto-core fonts-noto-cjk); skipping ${name}" >&2
    continue
  fi
  # The blocks are added to the text's characters ("--unicodes=" would replace them). Every layout
  # feature is kept: Arabic joining and the CJK regional forms depend on them.
  hb-subset --face-index="${index}" --text-file="${tmp}/text.txt" --unicodes+="${BLOCKS}" \
    --layout-features='*' --output-file="${OUT}/${name}.tmp" "${src}"
  # Every character of the game's texts that the full face draws, the cut-down face draws too.
  missing() { hb-shape --face-index="$2" --no-glyph-names --no-positions --no-clusters \
                --text-file="${tmp}/chars.txt" "$1" | grep -o '[[|]0[]|]' | wc -l; }
  if [ "$(missing "${src}" "${index}")" != "$(missing "${OUT}/${name}.tmp" 0)" ]; then
    echo "web-fonts: ${name} lost characters of the game's texts" >&2
    exit 1
  fi
  mv "${OUT}/${name}.tmp" "${OUT}/${name}"
done
