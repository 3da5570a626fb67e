#!/usr/bin/env bash
# Checks that the C++ lines changed since a base commit (scripts/change-base.sh) follow
# .clang-format; the rest of the tree is left as it is. Usage: check-format.sh [BASE].
# To fix: git clang-format BASE.
set -euo pipefail
cd "$(dirname "$0")/.."
base=$(scripts/change-base.sh "${1:-}")
formatter=$(command -v git-clang-format || command -v git-clang-format-14 || true)
[ -n "$formatter" ] || { echo "check-format: git-clang-format is missing (scripts/bootstrap.sh installs it)" >&2; exit 1; }
out=$("$formatter" --diff --extensions cpp,h "$base" -- engine game app tests bench 2>&1 || true)
case "$out" in
  "" | *"no modified files to format"* | *"did not modify any files"*)
    echo "check-format: the lines changed since ${base:0:10} follow .clang-format" ;;
  *)
    echo "$out"
    echo "check-format: the lines above, changed since ${base:0:10}, do not follow .clang-format; run: git clang-format ${base:0:10}" >&2
    exit 1 ;;
esac
