#!/usr/bin/env bash
# Prints the commit the style checks compare with: $1, else $CC_CHECK_BASE, else where HEAD left
# main (origin/main or main). A branch is so checked on what it changes, main itself on the
# changes not yet committed.
set -euo pipefail
base="${1:-${CC_CHECK_BASE:-}}"
if [ -z "$base" ]; then
  for ref in origin/main main; do
    if git rev-parse -q --verify "$ref^{commit}" >/dev/null; then base=$(git merge-base HEAD "$ref"); break; fi
  done
fi
git rev-parse --verify "${base:-HEAD}^{commit}"
