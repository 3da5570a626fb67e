// The store against what lies around it: a path that is no regular file, a second copy of the
// game, flipped bytes inside a value, a write-ahead log of another store, an older store, and
// faults that each get their own words (full disk, read-only, locked, missing folder).
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <thread>

#include "PlatformTestSupport.h"
#include "engine/platform/Prefs.h"
#include "engine/platform/StoreFiles.h"

namespace cc {
namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

int CountWithPrefix(const fs::path& dir, const std::string& prefix) {
  int n = 0;
  for (const auto& entry : fs::directory_iterator(dir)) n += entry.path().filename().string().rfind(prefix, 0) == 0;
  return n;
}

// Runs `body` in a child process and gives its exit code, or nullopt when it did not end within
// `seconds` (it is killed then). The child's stderr goes to `log`.
std::optional<int> InChild(const std::function<int()>& body, double seconds, const fs::path& log) {
  const pid_t child = fork();
  if (child == 0) {
    if (!std::freopen(log.c_str(), "w", stderr)) _exit(126);
    _exit(body());
  }
  const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  int status = 0;
  while (std::chrono::steady_clock::now() < until) {
    if (waitpid(child, &status, WNOHANG) == child) return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  kill(child, SIGKILL);
  waitpid(child, &status, 0);
  return std::nullopt;
}

class PrefsSafety : public ::testing::Test {
 protected:
  test::ScratchDir mDir;
  fs::path mFile = mDir / "prefs.sqlite3";
};

// --- a store path that is no regular file -------------------------------------------------------

struct NotAFileCase {
  const char* name;
  const char* suffix;  // of the path that is made odd: the store, its log or its index
  void (*make)(const fs::path&);
};

class PrefsNotAFile : public PrefsSafety, public ::testing::WithParamInterface<NotAFileCase> {};

TEST_P(PrefsNotAFile, open_should_moveItAsideInBoundedTimeAndStartFresh) {
  if (*GetParam().suffix != '\0') Prefs(mFile).SetInt("_Money", 1);
  const fs::path odd = mFile.string() + GetParam().suffix;
  fs::remove(odd);  // a lock file stays when the store closes
  GetParam().make(odd);
  const fs::path log = mDir / "log.txt";
  const auto code = InChild(
      [&] {
        Prefs prefs(mFile);
        prefs.SetInt("_TaskID", 3);
        return prefs.IsPersistent() && prefs.IsDurable("_TaskID") ? 0 : 1;
      },
      10.0, log);
  ASSERT_TRUE(code.has_value()) << "the store never opened";
  EXPECT_EQ(*code, 0) << ReadAll(log);
  if (std::string(GetParam().suffix) != ".lock") {
    EXPECT_NE(ReadAll(log).find("not a store file"), std::string::npos) << ReadAll(log);
  }
  EXPECT_EQ(CountWithPrefix(mDir.Path(), odd.filename().string() + ".damaged-"), 1);
  EXPECT_EQ(Prefs(mFile).GetInt("_TaskID"), 3);
}

void MakeFifo(const fs::path& p) { ASSERT_EQ(mkfifo(p.c_str(), 0644), 0); }
void MakeFolder(const fs::path& p) { fs::create_directory(p); }
void MakeLinkToFifo(const fs::path& p) {
  const fs::path fifo = p.string() + ".target";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
  fs::create_symlink(fifo, p);
}

INSTANTIATE_TEST_SUITE_P(Kinds, PrefsNotAFile,
                         ::testing::Values(NotAFileCase{"StoreIsAFifo", "", MakeFifo},
                                           NotAFileCase{"StoreIsAFolder", "", MakeFolder},
                                           NotAFileCase{"StoreLinksToAFifo", "", MakeLinkToFifo},
                                           NotAFileCase{"LogIsAFifo", "-wal", MakeFifo},
                                           NotAFileCase{"IndexIsAFifo", "-shm", MakeFifo},
                                           NotAFileCase{"LockIsAFifo", ".lock", MakeFifo},
                                           NotAFileCase{"LockIsAFolder", ".lock", MakeFolder}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- two copies of the game on one store --------------------------------------------------------

// The first copy is another process that saves, then waits for a byte on `go` before saving once
// more and ending.
TEST_F(PrefsSafety, secondCopy_should_readButNeverOverwriteWhatTheFirstSaved) {
  int ready[2], go[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(go), 0);
  const pid_t first = fork();
  if (first == 0) {
    Prefs prefs(mFile);
    prefs.SetInt("_TaskID", 2);
    prefs.SetInt("_Money", 500);
    const char ok = prefs.IsDurable("_Money") ? 'y' : 'n';
    if (write(ready[1], &ok, 1) != 1) _exit(2);
    char byte = 0;
    if (read(go[0], &byte, 1) != 1) _exit(2);
    prefs.SetInt("_Money", 700);
    _exit(prefs.IsDurable("_Money") ? 0 : 1);
  }
  char ok = 0;
  ASSERT_EQ(read(ready[0], &ok, 1), 1);
  ASSERT_EQ(ok, 'y');

  ::testing::internal::CaptureStderr();
  {
    Prefs second(mFile);
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(second.HeldByAnotherCopy());
    EXPECT_NE(log.find("another copy of the game"), std::string::npos) << log;
    EXPECT_TRUE(second.SavingFails()) << "the HUD's sign is on from the start";
    EXPECT_EQ(second.GetInt("_TaskID"), 2) << "the saved progress is seen";

    ::testing::internal::CaptureStderr();
    second.SetInt("_Money", 9);
    second.SetInt("_TaskID", 0);
    EXPECT_EQ(second.GetInt("_Money"), 9) << "the copy plays on with its own values";
    EXPECT_FALSE(second.IsDurable("_Money"));
    EXPECT_FALSE(second.Flush());
    EXPECT_EQ(second.Problem(), StoreProblem::OtherCopy);

    // The first copy saves again and ends; the second still never writes.
    ASSERT_EQ(write(go[1], "g", 1), 1);
    int status = 0;
    ASSERT_EQ(waitpid(first, &status, 0), first);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_FALSE(second.Flush());
  }
  const std::string log = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("another copy of the game is using this store"), std::string::npos) << log;
  Prefs after(mFile);
  EXPECT_FALSE(after.HeldByAnotherCopy()) << "the lock ends with the process that held it";
  EXPECT_EQ(after.GetInt("_Money"), 700);
  EXPECT_EQ(after.GetInt("_TaskID"), 2);
}

TEST_F(PrefsSafety, storesOfOneProcess_should_shareTheLock) {
  Prefs game(mFile);
  Prefs reader(mFile);
  EXPECT_FALSE(reader.HeldByAnotherCopy());
  game.SetInt("_Money", 1);
  reader.SetInt("_TaskID", 1);
  EXPECT_TRUE(reader.IsDurable("_TaskID"));
}

// --- checksums ----------------------------------------------------------------------------------

// Every byte flipped inside a long value, one offset at a time on a fresh copy: the value reads as
// it was or as its default (with a message and the store kept aside), never as something else.
TEST_F(PrefsSafety, flippedByteInAValue_should_neverChangeItSilently) {
  std::string value;
  for (int i = 0; value.size() < 30'000; ++i) value += std::to_string(i % 5) + ":" + std::to_string(i % 50) + ";";
  {
    Prefs prefs(mFile);
    prefs.SetInt("_TaskID", 4);
    prefs.SetString("_BackPack", value);
  }
  const std::string pristine = ReadAll(mFile);
  const size_t at = pristine.find(value.substr(0, 200));
  ASSERT_NE(at, std::string::npos) << "the value is not stored in one piece";
  int dropped = 0;
  for (size_t offset : {size_t(0), size_t(1), size_t(7), size_t(100), size_t(150), size_t(199)}) {
    SCOPED_TRACE("offset " + std::to_string(offset));
    std::string bytes = pristine;
    bytes[at + offset] = char(bytes[at + offset] ^ 0x04);
    fs::remove_all(mDir.Path());
    fs::create_directories(mDir.Path());
    std::ofstream(mFile, std::ios::binary) << bytes;

    ::testing::internal::CaptureStderr();
    Prefs prefs(mFile);
    const std::string log = ::testing::internal::GetCapturedStderr();
    const std::string read = prefs.GetString("_BackPack", "default");
    if (read == "default") {
      ++dropped;
      EXPECT_NE(log.find("\"_BackPack\""), std::string::npos) << log;
      EXPECT_FALSE(prefs.LastDamagedCopy().empty());
      EXPECT_EQ(ReadAll(prefs.LastDamagedCopy()), bytes) << "the store as it was is kept";
    } else {
      EXPECT_EQ(read, value) << "changed without a word";
    }
    EXPECT_EQ(prefs.GetInt("_TaskID"), 4) << "the other values stay";
    EXPECT_EQ(log.find(value.substr(0, 20)), std::string::npos) << "no value bytes in messages";
  }
  EXPECT_GT(dropped, 0);
  // Dropped for good: the next start has nothing to say.
  ::testing::internal::CaptureStderr();
  Prefs again(mFile);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

// A store of the version before checksums: its values are kept and get their checksums.
TEST_F(PrefsSafety, storeWithoutChecksums_should_loadAndBeMigrated) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(mFile.c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db,
                         "PRAGMA journal_mode=WAL;"
                         "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value);"
                         "INSERT INTO prefs VALUES('Sensitivity', 2, 2.5), ('_TaskID', 1, 3), ('_Money', 1, 1200),"
                         " ('_BackPack', 3, '0:1;4:2;'), ('nan', 2, NULL);",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(db);

  ::testing::internal::CaptureStderr();
  {
    Prefs prefs(mFile);
    ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(prefs.GetFloat("Sensitivity"), 2.5f);
    EXPECT_EQ(prefs.GetInt("_TaskID"), 3);
    EXPECT_EQ(prefs.GetInt("_Money"), 1200);
    EXPECT_EQ(prefs.GetString("_BackPack"), "0:1;4:2;");
    EXPECT_TRUE(std::isnan(prefs.GetFloat("nan")));
    prefs.SetInt("_Money", 1300);
  }
  EXPECT_NE(StoreFileId(mFile), 0u) << "the store has an id of its own now";
  ::testing::internal::CaptureStderr();
  Prefs reopened(mFile);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(reopened.GetInt("_TaskID"), 3);
  EXPECT_EQ(reopened.GetInt("_Money"), 1300);
}

// --- a write-ahead log that belongs to another store --------------------------------------------

// A process writes and dies without closing, so its log stays beside its file.
void WriteAndDie(const fs::path& file, int money) {
  const pid_t child = fork();
  if (child == 0) {
    Prefs prefs(file);
    prefs.SetInt("_Money", money);
    prefs.SetString("_BackPack", "1:" + std::to_string(money) + ";");
    _exit(0);
  }
  waitpid(child, nullptr, 0);
}

TEST_F(PrefsSafety, logOfAnotherStore_should_beMovedAsideNotApplied) {
  const fs::path other = mDir / "other" / "prefs.sqlite3";
  Prefs(mFile).SetInt("_Money", 100);  // closed cleanly: no log left
  WriteAndDie(other, 999);
  ASSERT_TRUE(fs::exists(other.string() + "-wal"));
  EXPECT_EQ(CheckWriteAheadLog(other), WalVerdict::Ours);
  fs::copy_file(other.string() + "-wal", mFile.string() + "-wal");
  EXPECT_EQ(CheckWriteAheadLog(mFile), WalVerdict::Foreign);

  ::testing::internal::CaptureStderr();
  Prefs prefs(mFile);
  const std::string log = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(prefs.GetInt("_Money"), 100);
  EXPECT_FALSE(prefs.Has("_BackPack"));
  EXPECT_NE(log.find("belongs to another store"), std::string::npos) << log;
  EXPECT_EQ(CountWithPrefix(mDir.Path(), "prefs.sqlite3-wal.foreign-"), 1);

  // Its own log, left by a crash, is applied as always.
  Prefs(other).GetInt("_Money");
  EXPECT_EQ(Prefs(other).GetInt("_Money"), 999);
}

TEST_F(PrefsSafety, ownLogLeftByACrash_should_beApplied) {
  Prefs(mFile).SetInt("_TaskID", 1);
  WriteAndDie(mFile, 250);
  EXPECT_EQ(CheckWriteAheadLog(mFile), WalVerdict::Ours);
  ::testing::internal::CaptureStderr();
  Prefs prefs(mFile);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(prefs.GetInt("_Money"), 250);
  EXPECT_EQ(prefs.GetInt("_TaskID"), 1);
}

// --- faults in their own words ------------------------------------------------------------------

// Runs `body` in a child that sees `dir` as a tiny memory file system (64 kB); nullopt where no
// private mount can be made. The child reports a failed check as text.
std::optional<std::string> InTinyDisk(const fs::path& dir, const std::function<std::string()>& body) {
  int fds[2];
  if (pipe(fds) != 0) return "no pipe";
  const pid_t child = fork();
  if (child == 0) {
    close(fds[0]);
    if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        mount("tmpfs", dir.c_str(), "tmpfs", 0, "size=64k") != 0) {
      _exit(77);
    }
    const std::string failure = body();
    if (write(fds[1], failure.data(), failure.size()) < 0) _exit(2);
    _exit(failure.empty() ? 0 : 1);
  }
  close(fds[1]);
  std::string out;
  char buffer[256];
  for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) out.append(buffer, size_t(n));
  close(fds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  if (WIFEXITED(status) && WEXITSTATUS(status) == 77) return std::nullopt;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return out.empty() ? "the child died" : out;
  return std::string();
}

// Fills the file system of `dir` to the last byte.
void FillDisk(const fs::path& dir) {
  std::ofstream filler(dir / "filler", std::ios::binary);
  const std::string block(512, 'f');
  for (int i = 0; i < 100'000 && filler.write(block.data(), block.size()); ++i) filler.flush();
}

TEST_F(PrefsSafety, fullDisk_should_beCalledAFullDisk) {
  const auto result = InTinyDisk(mDir.Path(), [&]() -> std::string {
    // While playing: the store is open and working when the disk fills up.
    {
      Prefs prefs(mFile);
      prefs.SetInt("_Money", 1);
      FillDisk(mDir.Path());
      ::testing::internal::CaptureStderr();
      prefs.SetString("_BackPack", std::string(20'000, '1'));
      const std::string log = ::testing::internal::GetCapturedStderr();
      if (prefs.Problem() != StoreProblem::DiskFull) return "while playing: " + log;
      if (log.find("the disk is full") == std::string::npos || log.find("read-only") != std::string::npos) {
        return "while playing, the message: " + log;
      }
      ::testing::internal::CaptureStderr();
    }
    ::testing::internal::GetCapturedStderr();
    // At start-up: a fresh store on a full disk.
    ::testing::internal::CaptureStderr();
    Prefs fresh(mDir / "fresh.sqlite3");
    fresh.SetInt("_Money", 2);
    const std::string log = ::testing::internal::GetCapturedStderr();
    if (fresh.Problem() != StoreProblem::DiskFull || log.find("read-only") != std::string::npos) {
      return "at start-up: " + log;
    }
    return "";
  });
  if (!result) GTEST_SKIP() << "no private mount can be made here";
  EXPECT_EQ(*result, "");
}

TEST_F(PrefsSafety, lockedAndMissingFolder_should_sayWhich) {
  PrefsSettings settings;
  settings.busyTimeoutMs = 0;
  {
    Prefs prefs(mFile, settings);
    sqlite3* locker = nullptr;
    ASSERT_EQ(sqlite3_open(mFile.c_str(), &locker), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(locker, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    ::testing::internal::CaptureStderr();
    prefs.SetInt("_Money", 3);
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(prefs.Problem(), StoreProblem::Locked);
    EXPECT_NE(log.find("another program holds the store's lock"), std::string::npos) << log;
    sqlite3_exec(locker, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(locker);
    ::testing::internal::CaptureStderr();
  }
  ::testing::internal::GetCapturedStderr();

  std::ofstream(mDir / "blocker") << "a file where the folder should be";
  ::testing::internal::CaptureStderr();
  {
    Prefs prefs(mDir / "blocker" / "prefs.sqlite3");
    prefs.SetInt("_Money", 3);
    EXPECT_EQ(prefs.Problem(), StoreProblem::MissingFolder);
  }
  const std::string log = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("folder is missing"), std::string::npos) << log;
  EXPECT_EQ(log.find("read-only"), std::string::npos) << log;
}

// The store's folder is removed while the game plays: the next write makes it again with every
// value, or, where it cannot be made, says the folder is missing and keeps the values waiting.
TEST_F(PrefsSafety, folderRemovedDuringPlay_should_beMadeAgainWithEveryValue) {
  const fs::path dir = mDir / "data";
  const fs::path file = dir / "prefs.sqlite3";
  ::testing::internal::CaptureStderr();
  {
    Prefs prefs(file);
    prefs.SetInt("_TaskID", 3);
    prefs.SetString("_BackPack", "0:1;");
    fs::remove_all(dir);
    prefs.SetInt("_Money", 40);
    EXPECT_TRUE(prefs.IsDurable("_Money"));
    EXPECT_EQ(Prefs(file).GetInt("_TaskID"), 3) << "the earlier values are in the new file too";

    fs::remove_all(dir);
    std::ofstream(dir) << "a file where the folder was";
    prefs.SetInt("_Money", 50);
    EXPECT_EQ(prefs.Problem(), StoreProblem::MissingFolder);
    EXPECT_TRUE(prefs.SavingFails());
    EXPECT_EQ(prefs.GetInt("_TaskID"), 3);
    fs::remove(dir);
    EXPECT_TRUE(prefs.Flush());
  }
  const std::string log = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("was removed during play"), std::string::npos) << log;
  EXPECT_NE(log.find("its folder is missing"), std::string::npos) << log;
  Prefs reopened(file);
  EXPECT_EQ(reopened.GetInt("_Money"), 50);
  EXPECT_EQ(reopened.GetInt("_TaskID"), 3);
  EXPECT_EQ(reopened.GetString("_BackPack"), "0:1;");
}

}  // namespace
}  // namespace cc
