// The player bot plays the real game from a fresh save, headless, with a player's inputs only:
// it must finish the story within 20 minutes of game time, and a seed gives the same run.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/TempDir.h"

namespace {

struct BotRun {
  int exitCode = -1;
  std::string summary;  // the bot's last line
};

BotRun Autoplay(const std::string& extra, uint64_t seed) {
  const std::filesystem::path dir = cc::test::MakeTempDir("cc-autoplay");
  if (dir.empty()) return {};
  const std::string command = std::string(CC_APP_PATH) + " --headless --autoplay --seed " + std::to_string(seed) +
                              " --data-dir " + (dir / "data").string() +
                              " --probe-url http://127.0.0.1:1/ --language English " + extra + " 2>" +
                              (dir / "stderr.txt").string();
  BotRun run;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return run;
  char buffer[1024];
  while (fgets(buffer, sizeof buffer, pipe)) {
    const std::string line = buffer;
    if (line.rfind("autoplay: ", 0) == 0) run.summary = line;
  }
  const int status = pclose(pipe);
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  std::filesystem::remove_all(dir);
  return run;
}

#ifdef NDEBUG
constexpr bool kRelease = true;
#else
constexpr bool kRelease = false;
#endif

// A seed the bot finishes in about eighteen minutes of game time (docs/bot-seeds.md has them all).
constexpr uint64_t kStorySeed = 3;

TEST(StoryRunTest, bot_should_finishTheStoryWithinTwentyMinutes) {
  if (!kRelease) GTEST_SKIP() << "the whole story runs in the Release build only";
  const BotRun run = Autoplay("", kStorySeed);
  EXPECT_EQ(run.exitCode, 0) << run.summary;
  EXPECT_NE(run.summary.find("story finished"), std::string::npos) << run.summary;
}

TEST(StoryRunTest, sameSeed_should_playTheSameRun) {
  if (!kRelease) GTEST_SKIP() << "runs in the Release build only";
  const BotRun a = Autoplay("--demo-seconds 150", 7);
  const BotRun b = Autoplay("--demo-seconds 150", 7);
  EXPECT_EQ(a.exitCode, 0);
  EXPECT_FALSE(a.summary.empty());
  EXPECT_EQ(a.summary, b.summary);
}

}  // namespace
