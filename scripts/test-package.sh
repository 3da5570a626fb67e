#!/usr/bin/env bash
# Checks the Debian package of a build folder (made by `make package`): unpacks it into a scratch
# root, as dpkg would install it, and starts the game from there, far from the source tree:
# --version, then a few seconds of the bot playing headless. Usage: test-package.sh BUILD_DIR
set -euo pipefail
dir="$1"
deb=$(ls "$dir"/closedcity_*.deb 2>/dev/null | head -n 1)
[ -n "$deb" ] || { echo "test-package: no closedcity_*.deb in $dir (run make package)" >&2; exit 1; }
deb=$(realpath "$deb")

root=$(mktemp -d "${TMPDIR:-/tmp}/closedcity-package-XXXXXX")
trap 'rm -rf "$root"' EXIT
fail() { echo "test-package: $*" >&2; exit 1; }

depends=$(dpkg-deb -f "$deb" Depends)
for lib in libsdl2 libbullet libopenal libcurl; do
  grep -q "$lib" <<<"$depends" || fail "Depends lacks $lib: $depends"
done
dpkg-deb -x "$deb" "$root"
for f in usr/bin/closedcity usr/share/closedcity/content/scenes/build.json \
         usr/share/applications/closedcity.desktop usr/share/icons/hicolor/256x256/apps/closedcity.png; do
  [ -e "$root/$f" ] || fail "the package lacks /$f"
done
grep -q '^Exec=closedcity$' "$root/usr/share/applications/closedcity.desktop" || fail "the desktop entry does not start closedcity"
file_type=$(head -c 8 "$root/usr/share/icons/hicolor/256x256/apps/closedcity.png" | od -An -tx1 | tr -d ' \n')
[ "$file_type" = "89504e470d0a1a0a" ] || fail "the icon is not a PNG"

# Started by name from the PATH, in an empty folder, with no content variable set.
export PATH="$root/usr/bin:$PATH"
unset CC_CONTENT_DIR
cd "$root"
version=$(closedcity --version)
[ "$version" = "closedcity $(dpkg-deb -f "$deb" Version)" ] || fail "--version printed '$version'"
# Twelve seconds take the bot through the menus into the city.
closedcity --headless --autoplay --demo-seconds 12 --seed 12 --data-dir "$root/data" \
  --probe-url http://127.0.0.1:1/ --language English >"$root/stdout.txt" 2>"$root/stderr.txt" ||
  { cat "$root/stderr.txt" >&2; fail "the headless autoplay failed"; }
grep -q 'autoplay: t=.* screen: Map0' "$root/stdout.txt" "$root/stderr.txt" ||
  { cat "$root/stdout.txt" "$root/stderr.txt" >&2; fail "the bot did not reach the city"; }
echo "test-package: $(basename "$deb") runs from a scratch root: $version; $(tail -n 1 "$root/stdout.txt")"
