// The game is killed (SIGKILL) at seeded moments while it writes every saved key through the
// driver: after each kill the store opens, passes SQLite's integrity check and holds every write
// that was acknowledged as durable before the kill. A short run here; scripts/kill-test.sh runs a
// thousand kills (CC_KILL_COUNT, CC_KILL_SEED).
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

#include "support/TempDir.h"

namespace {

using Json = nlohmann::json;

uint64_t EnvNumber(const char* name, uint64_t fallback) {
  const char* v = std::getenv(name);
  return v && *v ? std::strtoull(v, nullptr, 10) : fallback;
}

/// The game with its driver on pipes.
class GameProcess {
 public:
  /// Its stderr goes to `log` (overwritten).
  GameProcess(const std::filesystem::path& dataDir, const std::filesystem::path& log) {
    int toChild[2], fromChild[2];
    if (pipe(toChild) != 0 || pipe(fromChild) != 0) return;
    mPid = fork();
    if (mPid == 0) {
      dup2(toChild[0], STDIN_FILENO);
      dup2(fromChild[1], STDOUT_FILENO);
      if (!std::freopen(log.c_str(), "w", stderr)) std::freopen("/dev/null", "w", stderr);
      for (int fd : {toChild[0], toChild[1], fromChild[0], fromChild[1]}) close(fd);
      execl(CC_APP_PATH, CC_APP_PATH, "--headless", "--driver", "--data-dir", dataDir.c_str(), "--probe-url",
            "http://127.0.0.1:1/", static_cast<char*>(nullptr));
      _exit(127);
    }
    close(toChild[0]);
    close(fromChild[1]);
    mIn = fdopen(toChild[1], "w");
    mOut = fdopen(fromChild[0], "r");
  }
  ~GameProcess() {
    Kill();
    if (mIn) std::fclose(mIn);
    if (mOut) std::fclose(mOut);
  }
  GameProcess(const GameProcess&) = delete;
  GameProcess& operator=(const GameProcess&) = delete;

  bool Running() const { return mPid > 0 && mIn && mOut; }
  bool Send(const std::string& line) {
    if (std::fputs((line + "\n").c_str(), mIn) < 0) return false;
    return std::fflush(mIn) == 0;
  }
  /// The next answer line, or nullopt when the game ended.
  std::optional<Json> Answer() {
    std::string line;
    for (int c; (c = std::fgetc(mOut)) != EOF;) {
      if (c == '\n') return Json::parse(line, nullptr, false);
      line += char(c);
    }
    return std::nullopt;
  }
  void Kill() {
    if (mPid <= 0) return;
    ::kill(mPid, SIGKILL);
    int status = 0;
    waitpid(mPid, &status, 0);
    mPid = -1;
  }

 private:
  pid_t mPid = -1;
  FILE* mIn = nullptr;
  FILE* mOut = nullptr;
};

std::string Tail(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return text.size() > 2000 ? text.substr(text.size() - 2000) : text;
}

/// What the store file holds under `key` as the driver would answer it, or nullopt when missing.
struct StoreCheck {
  std::string integrity;
  std::map<std::string, Json> values;
};

StoreCheck ReadStore(const std::filesystem::path& file) {
  StoreCheck out;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
    out.integrity = std::string("cannot open: ") + sqlite3_errmsg(db);
    sqlite3_close(db);
    return out;
  }
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW) {
    out.integrity = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
  } else {
    out.integrity = std::string("no verdict: ") + sqlite3_errmsg(db);
  }
  sqlite3_finalize(st);
  if (sqlite3_prepare_v2(db, "SELECT key, type, value FROM prefs", -1, &st, nullptr) == SQLITE_OK) {
    while (sqlite3_step(st) == SQLITE_ROW) {
      const std::string key = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
      switch (sqlite3_column_int(st, 1)) {
        case 1: out.values[key] = sqlite3_column_int(st, 2); break;
        case 2: out.values[key] = sqlite3_column_double(st, 2); break;
        default: {
          const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, 2));
          out.values[key] = std::string(text ? text : "", size_t(sqlite3_column_bytes(st, 2)));
        }
      }
    }
  }
  sqlite3_finalize(st);
  sqlite3_close(db);
  return out;
}

/// One write of a saved key as the game makes it: key, type word and value text.
struct Write {
  std::string key, type, value;
};

Write RandomWrite(std::mt19937_64& random) {
  auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
  switch (pick(4)) {
    case 0: {
      char text[16];
      std::snprintf(text, sizeof text, "%.1f", 0.1 + 0.1 * pick(100));
      return {"Sensitivity", "float", text};
    }
    case 1: return {"_TaskID", "int", std::to_string(pick(7))};
    case 2: return {"_Money", "int", std::to_string(pick(1'000'000))};
    default: {
      // Mostly a few items; now and then a large text, so a kill can land inside a long write.
      std::string backPack;
      const int pieces = pick(8) == 0 ? 20'000 : pick(6);
      for (int i = 0; i < pieces; ++i) backPack += std::to_string(pick(5)) + ":" + std::to_string(pick(50)) + ";";
      return {"_BackPack", "string", backPack};
    }
  }
}

TEST(KillTest, killedWhileSaving_should_keepEveryAcknowledgedWriteAndAWholeStore) {
  // A game that dies early must fail the test, not end it with SIGPIPE.
  signal(SIGPIPE, SIG_IGN);
  const uint64_t kills = EnvNumber("CC_KILL_COUNT", 6);
  const uint64_t seed = EnvNumber("CC_KILL_SEED", 17);
  const std::filesystem::path dir = cc::test::MakeTempDir("cc-kill");
  ASSERT_FALSE(dir.empty());
  const std::filesystem::path file = dir / "prefs.sqlite3";
  std::mt19937_64 random(seed);
  std::map<std::string, Json> acknowledged;  // the last durable answer per key

  for (uint64_t kill = 0; kill < kills; ++kill) {
    SCOPED_TRACE("seed " + std::to_string(seed) + ", kill " + std::to_string(kill));
    GameProcess game(dir, dir / "stderr.log");
    ASSERT_TRUE(game.Running());
    ASSERT_TRUE(game.Send("scene"));
    const auto ready = game.Answer();
    ASSERT_TRUE(ready && ready->is_object() && (*ready)["ok"] == true) << "the game did not start: " << Tail(dir / "stderr.log");

    // A seeded number of acknowledged writes, then one more in flight when the kill comes.
    const int writes = std::uniform_int_distribution<int>(0, 30)(random);
    std::optional<Write> inFlight;
    for (int i = 0; i <= writes; ++i) {
      const Write w = RandomWrite(random);
      ASSERT_TRUE(game.Send("prefs set " + w.key + " " + w.type + " " + w.value));
      if (i == writes) {
        inFlight = w;
        std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(0, 3000)(random)));
        break;
      }
      const auto answer = game.Answer();
      ASSERT_TRUE(answer && answer->is_object()) << "no answer to a write: " << Tail(dir / "stderr.log");
      ASSERT_EQ((*answer)["ok"], true) << answer->dump();
      ASSERT_EQ((*answer)["durable"], true) << "the store could not save: " << answer->dump();
      acknowledged[w.key] = (*answer)["value"];
    }
    game.Kill();

    const StoreCheck store = ReadStore(file);
    ASSERT_EQ(store.integrity, "ok");
    for (const auto& [key, value] : acknowledged) {
      const auto it = store.values.find(key);
      ASSERT_NE(it, store.values.end()) << key << " acknowledged, then lost";
      if (it->second == value) continue;
      // The write in flight may or may not have landed; nothing else may differ.
      ASSERT_TRUE(inFlight && inFlight->key == key) << key << ": stored " << it->second.dump().substr(0, 80)
                                                     << ", acknowledged " << value.dump().substr(0, 80);
      acknowledged[key] = it->second;  // what is there now is what the next run must keep
    }
    if (inFlight && store.values.count(inFlight->key)) acknowledged[inFlight->key] = store.values.at(inFlight->key);
  }
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}

}  // namespace
