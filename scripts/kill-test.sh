#!/usr/bin/env bash
# The long kill run: the game is SIGKILLed 1000 times (or $1 times) at seeded moments while it
# saves every key; after each kill the store must pass SQLite's integrity check and hold every
# write acknowledged before the kill. Usage: scripts/kill-test.sh [KILLS] [SEED] [BUILD_DIR]
set -euo pipefail
kills="${1:-1000}"
seed="${2:-$(date +%s)}"
dir="${3:-build/release}"
test_bin="$dir/tests/test_game_reliability"
if [ ! -x "$test_bin" ]; then
  echo "no $test_bin: build first (cmake --build $dir)" >&2
  exit 2
fi
echo "kill test: $kills kills, seed $seed"
CC_KILL_COUNT="$kills" CC_KILL_SEED="$seed" exec "$test_bin" --gtest_filter='KillTest.*'
