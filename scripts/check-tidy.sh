#!/usr/bin/env bash
# Runs the .clang-tidy checks on the C++ lines changed since a base commit (scripts/change-base.sh),
# with the compile commands of a build folder. Usage: check-tidy.sh BUILD_DIR [BASE] [JOBS].
set -euo pipefail
cd "$(dirname "$0")/.."
dir="$1"; jobs="${3:-2}"
base=$(scripts/change-base.sh "${2:-}")
tidy_diff=$(command -v clang-tidy-diff-14.py || command -v clang-tidy-diff || true)
[ -n "$tidy_diff" ] || { echo "check-tidy: clang-tidy-diff is missing (scripts/bootstrap.sh installs clang-tidy)" >&2; exit 1; }
[ -f "$dir/compile_commands.json" ] || { echo "check-tidy: no $dir/compile_commands.json (configure the build first)" >&2; exit 1; }
if git diff --quiet "$base" -- '*.cpp'; then
  echo "check-tidy: no C++ sources changed since ${base:0:10}"
  exit 0
fi
# A unity build (CC_UNITY) lists its batch files (Unity/unity_<n>_cxx.cxx) in the compile
# commands, not the sources they include: each source of a batch is given the batch's command.
db=$(mktemp -d)
trap 'rm -rf "$db"' EXIT
python3 - "$dir/compile_commands.json" "$db/compile_commands.json" <<'EOF'
import json, re, sys
entries = []
for e in json.load(open(sys.argv[1])):
    if "/Unity/unity_" in e["file"]:
        for src in re.findall(r'^#include "(.+)"$', open(e["file"]).read(), re.M):
            entries.append(dict(e, file=src, command=e["command"].replace(e["file"], src)))
    else:
        entries.append(e)
json.dump(entries, open(sys.argv[2], "w"), indent=1)
EOF
# The compiler's warnings stay the compiler's: the GCC build already fails on them.
out=$(git diff -U0 "$base" -- '*.cpp' | "$tidy_diff" -p1 -path "$db" -j "$jobs" -quiet \
  -extra-arg=-Wno-error -extra-arg=-Wno-unknown-warning-option 2>&1 || true)
if grep -qE ': (error|warning): ' <<<"$out"; then
  grep -vE '^$|^[0-9]+ warnings( and [0-9]+ errors?)? generated|^Suppressed|^Use -header-filter|NOLINT|^Error while processing' <<<"$out" >&2
  echo "check-tidy: the findings above are on lines changed since ${base:0:10}" >&2
  exit 1
fi
echo "check-tidy: the lines changed since ${base:0:10} pass .clang-tidy"
