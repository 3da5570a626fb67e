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
# The compiler's warnings stay the compiler's: the GCC build already fails on them.
out=$(git diff -U0 "$base" -- '*.cpp' | "$tidy_diff" -p1 -path "$dir" -j "$jobs" -quiet \
  -extra-arg=-Wno-error -extra-arg=-Wno-unknown-warning-option 2>&1 || true)
if grep -qE ': (error|warning): ' <<<"$out"; then
  grep -vE '^$|^[0-9]+ warnings( and [0-9]+ errors?)? generated|^Suppressed|^Use -header-filter|NOLINT|^Error while processing' <<<"$out" >&2
  echo "check-tidy: the findings above are on lines changed since ${base:0:10}" >&2
  exit 1
fi
echo "check-tidy: the lines changed since ${base:0:10} pass .clang-tidy"
