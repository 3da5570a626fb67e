#!/usr/bin/env bash
# The long kill run while the bot plays: for every stage from 0 to 5 the game starts from a save
# prepared at that stage and is SIGKILLed KILLS times (default 30) around the stage change; after
# each kill the store must open clean and hold every stage the game announced.
# Usage: scripts/play-kill-test.sh [KILLS_PER_STAGE] [SEED] [BUILD_DIR] (a Release build)
set -euo pipefail
kills="${1:-30}"
seed="${2:-$(date +%s)}"
dir="${3:-build/release}"
test_bin="$dir/tests/test_game_reliability"
if [ ! -x "$test_bin" ]; then
  echo "no $test_bin: build first (cmake --build $dir)" >&2
  exit 2
fi
echo "play kill test: $kills kills per stage, seed $seed"
CC_PLAY_KILLS="$kills" CC_PLAY_KILL_SEED="$seed" exec "$test_bin" --gtest_filter='PlayKillTest.*'
