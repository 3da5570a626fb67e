// The game is killed (SIGKILL) while the player bot plays, a few times around each stage change,
// every stage from 0 to 5, each started from a save prepared at that stage so the run stays short.
// After each kill the store must open clean (SQLite's integrity check, no damaged value, no foreign
// log) and hold at least every stage the game announced before the kill (a phone briefing the bot
// read: the stage is saved before its briefing shows). CC_PLAY_KILLS (kills per stage, default 3)
// and CC_PLAY_KILL_SEED change the run; scripts/play-kill-test.sh runs a longer one.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <random>
#include <string>

#include "engine/platform/Prefs.h"
#include "support/TempDir.h"

namespace {
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

uint64_t EnvNumber(const char* name, uint64_t fallback) {
  const char* v = std::getenv(name);
  return v && *v ? std::strtoull(v, nullptr, 10) : fallback;
}

// The saves a player has on reaching each stage, and a bot seed that plays that stage through.
struct PreparedStage {
  int stage;
  int money;
  const char* backPack;
  uint64_t botSeed;
};
constexpr PreparedStage kStages[] = {
    {0, 0, "", 12},           // a fresh store
    {1, 900, "0:1;", 12},     // one delivery short of the money
    {2, 1000, "0:1;", 3},     // the shopping
    {3, 800, "0:1;1:2;4:2;", 12},
    {4, 800, "0:1;1:1;4:2;", 12},
    {5, 800, "0:1;1:1;", 12},  // the story is over: the bot ends at once
};

void Prepare(const fs::path& dir, const PreparedStage& p) {
  fs::remove_all(dir);
  fs::create_directories(dir);
  if (p.stage == 0) return;
  cc::Prefs prefs(dir / "prefs.sqlite3");
  prefs.SetInt("_TaskID", p.stage);
  prefs.SetInt("_Money", p.money);
  prefs.SetString("_BackPack", p.backPack);
}

/// The game under --autoplay, headless, its stderr read line by line.
class BotGame {
 public:
  BotGame(const fs::path& dataDir, uint64_t seed) {
    int fds[2];
    if (pipe(fds) != 0) return;
    mPid = fork();
    if (mPid == 0) {
      const int null = open("/dev/null", O_RDWR);
      dup2(null, STDIN_FILENO);
      dup2(null, STDOUT_FILENO);
      dup2(fds[1], STDERR_FILENO);
      close(fds[0]);
      const std::string seedText = std::to_string(seed);
      execl(CC_APP_PATH, CC_APP_PATH, "--headless", "--autoplay", "--seed", seedText.c_str(), "--data-dir",
            dataDir.c_str(), "--probe-url", "http://127.0.0.1:1/", "--language", "English", static_cast<char*>(nullptr));
      _exit(127);
    }
    close(fds[1]);
    mErr = fds[0];
  }
  ~BotGame() {
    Kill();
    if (mErr >= 0) close(mErr);
  }
  BotGame(const BotGame&) = delete;
  BotGame& operator=(const BotGame&) = delete;

  /// Reads lines until `done` holds (true) or `seconds` pass or the game ends (false).
  bool ReadUntil(const std::function<bool()>& done, double seconds) {
    const auto until = Clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
      if (left <= 0 || !ReadSome(int(left))) return done();
    }
    return true;
  }
  /// Kills the game and reads what it wrote before it died.
  void Kill() {
    if (mPid <= 0) return;
    ::kill(mPid, SIGKILL);
    waitpid(mPid, nullptr, 0);
    mPid = -1;
    while (ReadSome(1000)) {
    }
  }
  /// The highest stage announced so far, -1 before the first.
  int Announced() const { return mAnnounced; }
  std::string Tail() const { return mText.size() > 3000 ? mText.substr(mText.size() - 3000) : mText; }

 private:
  bool ReadSome(int timeoutMs) {
    if (mErr < 0) return false;
    pollfd p{mErr, POLLIN, 0};
    if (poll(&p, 1, timeoutMs) <= 0) return mPid > 0 && timeoutMs > 0 ? true : false;
    char buffer[4096];
    const ssize_t n = read(mErr, buffer, sizeof buffer);
    if (n <= 0) return false;
    for (ssize_t i = 0; i < n; ++i) {
      mText += buffer[i];
      if (buffer[i] != '\n') continue;
      const size_t line = mText.rfind('\n', mText.size() - 2);
      const std::string last = mText.substr(line == std::string::npos ? 0 : line + 1);
      const std::string mark = "reads the phone: stage ";
      if (const size_t at = last.find(mark); at != std::string::npos) {
        mAnnounced = std::max(mAnnounced, std::atoi(last.c_str() + at + mark.size()));
      }
    }
    return true;
  }

  pid_t mPid = -1;
  int mErr = -1;
  int mAnnounced = -1;
  std::string mText;
};

std::string Integrity(const fs::path& file) {
  sqlite3* db = nullptr;
  std::string verdict = "cannot open";
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW) {
      verdict = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    }
    sqlite3_finalize(st);
  }
  sqlite3_close(db);
  return verdict;
}

// The store after a kill opens as the next start would open it: clean, and no announced stage lost.
void CheckStore(const fs::path& dir, int announced, const std::string& log) {
  const fs::path file = dir / "prefs.sqlite3";
  if (fs::exists(file)) {
    EXPECT_EQ(Integrity(file), "ok");
  }
  ::testing::internal::CaptureStderr();
  cc::Prefs prefs(file);
  const std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(said, "") << "the store did not open clean";
  EXPECT_TRUE(prefs.LastDamagedCopy().empty());
  EXPECT_FALSE(prefs.HeldByAnotherCopy()) << "the killed game's lock outlived it";
  EXPECT_GE(prefs.GetInt("_TaskID", 0), announced) << "an announced stage was lost\n" << log;
}

#ifdef NDEBUG
constexpr bool kRelease = true;
#else
constexpr bool kRelease = false;
#endif

TEST(PlayKillTest, killedWhilePlaying_should_keepEveryAnnouncedStageAndAWholeStore) {
  if (!kRelease) GTEST_SKIP() << "the bot plays in the Release build only";
  signal(SIGPIPE, SIG_IGN);
  const uint64_t killsPerStage = std::max<uint64_t>(1, EnvNumber("CC_PLAY_KILLS", 3));
  const uint64_t seed = EnvNumber("CC_PLAY_KILL_SEED", 23);
  std::mt19937_64 random(seed);
  const fs::path root = cc::test::MakeTempDir("cc-play-kill");
  ASSERT_FALSE(root.empty());
  const fs::path dir = root / "data";
  auto delay = [&](int maxMs) { return std::uniform_int_distribution<int>(0, maxMs)(random) / 1000.0; };

  for (const PreparedStage& p : kStages) {
    const int next = std::min(p.stage + 1, 5);
    int kept = p.stage;  // the stage the store must hold at least
    for (uint64_t kill = 0; kill < killsPerStage; ++kill) {
      SCOPED_TRACE("seed " + std::to_string(seed) + ", stage " + std::to_string(p.stage) + ", kill " + std::to_string(kill));
      // Every third run starts again from the prepared save, to be killed just after the stage
      // changes; the others play on the store the last kill left, killed soon after the start.
      const bool atTheChange = kill % 3 == 1;
      if (kill == 0 || atTheChange) {
        Prepare(dir, p);
        kept = p.stage;
      }
      BotGame game(dir, p.botSeed);
      const int awaited = atTheChange ? next : kept;
      ASSERT_TRUE(game.ReadUntil([&] { return game.Announced() >= awaited; }, 120.0))
          << "stage " << awaited << " was never announced\n" << game.Tail();
      // A short moment later: right at the save of the change, or a little into the play.
      const double wait = atTheChange ? delay(40) : delay(400);
      game.ReadUntil([] { return false; }, wait);
      game.Kill();
      kept = std::max(kept, game.Announced());
      CheckStore(dir, kept, game.Tail());
      if (::testing::Test::HasFailure()) return;
    }
  }
  fs::remove_all(root);
}

}  // namespace
