#include "engine/platform/Prefs.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cmath>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <optional>

#include "PlatformTestSupport.h"

namespace cc {
namespace {

std::string ReadAll(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class PrefsFile : public ::testing::Test {
 protected:
  test::ScratchDir mDir;
  std::filesystem::path mFile = mDir / "prefs.sqlite3";
};

TEST(Prefs, missingKey_should_readAsDefaultOfEachType) {
  Prefs prefs;
  EXPECT_EQ(prefs.GetInt("Sensitivity"), 0);
  EXPECT_EQ(prefs.GetInt("_TaskID", 3), 3);
  EXPECT_FLOAT_EQ(prefs.GetFloat("Sensitivity", 1.0f), 1.0f);
  EXPECT_EQ(prefs.GetString("_BackPack"), "");
  EXPECT_EQ(prefs.GetString("_BackPack", "0:1;"), "0:1;");
  EXPECT_FALSE(prefs.Has("_Money"));
  EXPECT_EQ(prefs.TypeOf("_Money"), PrefType::None);
}

// Each row writes one type, then reads the key with every getter: only the matching one sees it.
struct TypeCase {
  const char* name;
  PrefType type;
  void (*write)(Prefs&);
};

class PrefsTypes : public ::testing::TestWithParam<TypeCase> {};

TEST_P(PrefsTypes, getterOfAnotherType_should_returnItsDefault) {
  Prefs prefs;
  GetParam().write(prefs);
  const PrefType type = GetParam().type;
  EXPECT_EQ(prefs.TypeOf("k"), type);
  EXPECT_TRUE(prefs.Has("k"));
  EXPECT_EQ(prefs.GetInt("k", 5) == 5, type != PrefType::Int);
  EXPECT_EQ(prefs.GetFloat("k", 5.5f) == 5.5f, type != PrefType::Float);
  EXPECT_EQ(prefs.GetString("k", "dflt") == "dflt", type != PrefType::String);
}

INSTANTIATE_TEST_SUITE_P(
    AllTypes, PrefsTypes,
    ::testing::Values(TypeCase{"Int", PrefType::Int, [](Prefs& p) { p.SetInt("k", 7); }},
                      TypeCase{"Float", PrefType::Float, [](Prefs& p) { p.SetFloat("k", 0.1f); }},
                      TypeCase{"String", PrefType::String, [](Prefs& p) { p.SetString("k", "7"); }},
                      // A later write of another type replaces the type as well as the value.
                      TypeCase{"FloatOverInt", PrefType::Float,
                               [](Prefs& p) {
                                 p.SetInt("k", 7);
                                 p.SetFloat("k", 2.0f);
                               }},
                      TypeCase{"IntOverString", PrefType::Int,
                               [](Prefs& p) {
                                 p.SetString("k", "x");
                                 p.SetInt("k", 1);
                               }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Prefs, deleteAndEmptyString_should_beTellApart) {
  Prefs prefs;
  prefs.SetString("_BackPack", "");
  EXPECT_TRUE(prefs.Has("_BackPack"));
  EXPECT_EQ(prefs.GetString("_BackPack", "dflt"), "");
  prefs.Delete("_BackPack");
  EXPECT_FALSE(prefs.Has("_BackPack"));
  EXPECT_EQ(prefs.GetString("_BackPack", "dflt"), "dflt");
  prefs.Delete("never-written");  // no effect, no message
}

// The writer is killed right after its sets (no close, no destructor), as in a crash: the values
// must already be in the file.
TEST_F(PrefsFile, valuesWrittenByAProcessThatDies_should_beReadAfterRestart) {
  const pid_t child = fork();
  ASSERT_NE(child, -1);
  if (child == 0) {
    Prefs prefs(mFile);
    prefs.SetFloat("Sensitivity", 0.1f);
    prefs.SetInt("_TaskID", 4);
    prefs.SetInt("_Money", INT_MIN);
    prefs.SetInt("_Money", INT_MAX);
    prefs.SetString("_BackPack", "0:1;4:2;");
    prefs.SetString("utf8", "Тест 錢不夠 ;:'\"");
    _exit(prefs.IsPersistent() ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

  Prefs prefs(mFile);
  ASSERT_TRUE(prefs.IsPersistent());
  EXPECT_EQ(prefs.GetFloat("Sensitivity", 1.0f), 0.1f);  // exact: a float survives the round trip
  EXPECT_EQ(prefs.GetInt("_TaskID"), 4);
  EXPECT_EQ(prefs.GetInt("_Money"), INT_MAX);
  EXPECT_EQ(prefs.GetString("_BackPack"), "0:1;4:2;");
  EXPECT_EQ(prefs.GetString("utf8"), "Тест 錢不夠 ;:'\"");
  EXPECT_EQ(prefs.TypeOf("Sensitivity"), PrefType::Float);
}

TEST_F(PrefsFile, reopenedStore_should_keepDeletesAndUseWriteAheadLog) {
  {
    Prefs prefs(mFile);
    prefs.SetInt("a", 1);
    prefs.SetInt("b", 2);
    prefs.Delete("a");
  }
  Prefs prefs(mFile);
  EXPECT_FALSE(prefs.Has("a"));
  EXPECT_EQ(prefs.GetInt("b"), 2);

  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(mFile.c_str(), &db), SQLITE_OK);
  std::string mode;
  sqlite3_exec(
      db, "PRAGMA journal_mode", [](void* out, int, char** values, char**) {
        *static_cast<std::string*>(out) = values[0];
        return 0;
      },
      &mode, nullptr);
  sqlite3_close(db);
  EXPECT_EQ(mode, "wal");
}

// Each commit appends its pages to the write-ahead log, so the log's growth counts the commits
// (and their syncs): setting the value the file holds commits nothing, and a batch of writes
// commits once, as much as a single write does, durable when the batch ends.
TEST_F(PrefsFile, unchangedValues_should_commitNothingAndABatchOnce) {
  const std::filesystem::path wal = mFile.string() + "-wal";
  Prefs prefs(mFile);
  prefs.SetInt("_Money", 100);
  const auto logSize = [&] { return std::filesystem::file_size(wal); };
  const auto afterFirst = logSize();
  prefs.SetInt("_Money", 100);
  prefs.SetString("_BackPack", "");
  const auto afterBlank = logSize();
  prefs.SetString("_BackPack", "");
  prefs.SetInt("_Money", 100);
  EXPECT_EQ(logSize(), afterBlank) << "unchanged values were committed again";
  EXPECT_TRUE(prefs.IsDurable("_Money"));
  const auto oneCommit = afterBlank - afterFirst;
  ASSERT_GT(oneCommit, 0u);

  {
    Prefs::Batch together(prefs);
    prefs.SetInt("_Money", 250);
    prefs.SetInt("_TaskID", 3);
    {
      Prefs::Batch inner(prefs);
      prefs.SetFloat("Sensitivity", 2.5f);
      prefs.Delete("_BackPack");
    }
    EXPECT_EQ(prefs.GetInt("_Money"), 250);  // the session sees its writes at once
    EXPECT_FALSE(prefs.IsDurable("_TaskID"));
    EXPECT_FALSE(prefs.IsDurable("Sensitivity")) << "an inner batch must not commit";
    EXPECT_EQ(logSize(), afterBlank);
  }
  EXPECT_EQ(logSize(), afterBlank + oneCommit) << "a batch must commit once";
  for (const char* key : {"_Money", "_TaskID", "Sensitivity", "_BackPack"}) EXPECT_TRUE(prefs.IsDurable(key)) << key;
  prefs.Close();

  Prefs reopened(mFile);
  EXPECT_EQ(reopened.GetInt("_Money"), 250);
  EXPECT_EQ(reopened.GetInt("_TaskID"), 3);
  EXPECT_FLOAT_EQ(reopened.GetFloat("Sensitivity"), 2.5f);
  EXPECT_FALSE(reopened.Has("_BackPack"));
  // A value changed back to what the file held before the session is written like any change.
  reopened.SetInt("_Money", 100);
  reopened.Close();
  EXPECT_EQ(Prefs(mFile).GetInt("_Money"), 100);
}

// A damaged file is kept aside byte for byte and a fresh, working store takes its place.
struct DamageCase {
  const char* name;
  void (*damage)(const std::filesystem::path& file);
};

class PrefsDamaged : public PrefsFile, public ::testing::WithParamInterface<DamageCase> {};

TEST_P(PrefsDamaged, open_should_moveFileAsideAndStartFresh) {
  GetParam().damage(mFile);
  const std::string original = ReadAll(mFile);

  ::testing::internal::CaptureStderr();
  Prefs prefs(mFile);
  const std::string log = ::testing::internal::GetCapturedStderr();

  EXPECT_NE(log.find("damaged"), std::string::npos) << log;
  ASSERT_TRUE(prefs.IsPersistent());
  const std::filesystem::path copy = prefs.LastDamagedCopy();
  ASSERT_FALSE(copy.empty());
  EXPECT_EQ(copy.parent_path(), mFile.parent_path());
  EXPECT_EQ(copy.filename().string().rfind("prefs.sqlite3.damaged-", 0), 0u) << copy;
  EXPECT_EQ(ReadAll(copy), original);
  EXPECT_FALSE(prefs.Has("key0"));

  prefs.SetInt("_Money", 250);
  prefs.Close();
  Prefs reopened(mFile);
  EXPECT_TRUE(reopened.LastDamagedCopy().empty());
  EXPECT_EQ(reopened.GetInt("_Money"), 250);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, PrefsDamaged,
    ::testing::Values(DamageCase{"NotADatabase",
                                 [](const std::filesystem::path& file) {
                                   std::ofstream(file) << "Sensitivity=1.0\nthis is not a database, just text\n"
                                                       << std::string(5000, 'x');
                                 }},
                      DamageCase{"CorruptedPages",
                                 [](const std::filesystem::path& file) {
                                   {
                                     Prefs prefs(file);
                                     for (int i = 0; i < 300; ++i) {
                                       prefs.SetString("key" + std::to_string(i), std::string(100, 'v'));
                                     }
                                   }
                                   // The header page stays valid; the b-tree pages behind it are wrecked.
                                   std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
                                   f.seekp(4096);
                                   const std::string junk(8192, '\xA5');
                                   f.write(junk.data(), static_cast<std::streamsize>(junk.size()));
                                 }}),
    [](const auto& info) { return std::string(info.param.name); });

// Another connection holds the write lock, so every write fails: one message, no exception, and
// the session still reads what it wrote; once the lock is gone the next write saves every value
// that waited, and a second message says so.
TEST_F(PrefsFile, failedWrites_should_beReportedOnceAndPlayGoOn) {
  PrefsSettings settings;
  settings.busyTimeoutMs = 0;
  Prefs prefs(mFile, settings);
  prefs.SetInt("_TaskID", 1);

  sqlite3* locker = nullptr;
  ASSERT_EQ(sqlite3_open(mFile.c_str(), &locker), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(locker, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);

  ::testing::internal::CaptureStderr();
  prefs.SetInt("_TaskID", 2);
  prefs.SetString("_BackPack", "1:2;");
  const std::string log = ::testing::internal::GetCapturedStderr();

  EXPECT_TRUE(prefs.WriteFailed());
  const size_t first = log.find("could not be saved");
  ASSERT_NE(first, std::string::npos) << log;
  EXPECT_EQ(log.find("could not be saved", first + 1), std::string::npos) << log;
  EXPECT_EQ(prefs.GetInt("_TaskID"), 2);
  EXPECT_EQ(prefs.GetString("_BackPack"), "1:2;");

  EXPECT_TRUE(prefs.SavingFails());
  EXPECT_FALSE(prefs.IsDurable("_BackPack"));

  ASSERT_EQ(sqlite3_exec(locker, "ROLLBACK", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(locker);
  ::testing::internal::CaptureStderr();
  prefs.SetInt("_Money", 3);
  const std::string recovered = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(recovered.find("saving works again"), std::string::npos) << recovered;
  EXPECT_FALSE(prefs.SavingFails());
  EXPECT_TRUE(prefs.IsDurable("_BackPack"));

  // Read from another connection while the writer is still open: the values are in the file.
  Prefs reader(mFile);
  EXPECT_EQ(reader.GetInt("_TaskID"), 2);
  EXPECT_EQ(reader.GetString("_BackPack"), "1:2;");
  EXPECT_EQ(reader.GetInt("_Money"), 3);
}

TEST_F(PrefsFile, unopenableFile_should_fallBackToMemoryWithAMessage) {
  std::ofstream(mDir / "blocker") << "a file where a folder should be";
  const std::filesystem::path file = mDir / "blocker" / "prefs.sqlite3";

  ::testing::internal::CaptureStderr();
  Prefs prefs;
  const bool opened = prefs.Open(file);
  const std::string log = ::testing::internal::GetCapturedStderr();

  EXPECT_FALSE(opened);
  EXPECT_FALSE(prefs.IsPersistent());
  EXPECT_NE(log.find("blocker"), std::string::npos) << log;
  prefs.SetFloat("Sensitivity", 2.5f);
  EXPECT_EQ(prefs.GetFloat("Sensitivity"), 2.5f);
}

TEST_F(PrefsFile, instance_should_beInMemoryUntilOpenDefault) {
  Prefs& prefs = Prefs::Instance();
  EXPECT_EQ(&prefs, &Prefs::Instance());
  EXPECT_FALSE(prefs.IsPersistent());
  prefs.SetInt("_Money", 10);
  EXPECT_EQ(prefs.GetInt("_Money"), 10);

  ASSERT_TRUE(Prefs::OpenDefault(mFile));
  EXPECT_EQ(prefs.File(), mFile);
  EXPECT_FALSE(prefs.Has("_Money"));  // the memory values are not carried into the file
  prefs.SetInt("_Money", 20);
  prefs.Close();
  EXPECT_FALSE(prefs.IsPersistent());
  EXPECT_EQ(Prefs(mFile).GetInt("_Money"), 20);
}

// The store's own connection commits with a full sync: asked of that connection, since a second
// connection has its own setting.
TEST_F(PrefsFile, storeConnection_should_commitWithAFullSync) {
  Prefs prefs(mFile);
  EXPECT_EQ(prefs.SynchronousLevel(), 2);
  prefs.SetInt("_Money", 1);
  EXPECT_TRUE(prefs.IsDurable("_Money"));
  EXPECT_FALSE(prefs.SavingFails());

  Prefs memory;
  memory.SetInt("_Money", 1);
  EXPECT_FALSE(memory.IsDurable("_Money")) << "nothing in memory is durable";
  EXPECT_FALSE(memory.SavingFails()) << "a store without a file has nothing to fail at";
}

// SQLite keeps a NaN as NULL; it must read back as the NaN it was, not as 0.
TEST_F(PrefsFile, storedNaN_should_readBackAsNaN) {
  Prefs(mFile).SetFloat("Sensitivity", std::numeric_limits<float>::quiet_NaN());
  Prefs prefs(mFile);
  EXPECT_EQ(prefs.TypeOf("Sensitivity"), PrefType::Float);
  EXPECT_TRUE(std::isnan(prefs.GetFloat("Sensitivity", 1.0f)));
}

// Holds the write lock of a store file from a second connection, as another process would.
class WriteLock {
 public:
  explicit WriteLock(const std::filesystem::path& file) {
    sqlite3_open(file.c_str(), &mDb);
    Take();
  }
  ~WriteLock() {
    Release();
    sqlite3_close(mDb);
  }
  WriteLock(const WriteLock&) = delete;
  WriteLock& operator=(const WriteLock&) = delete;
  void Take() { mHeld = sqlite3_exec(mDb, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) == SQLITE_OK; }
  void Release() {
    if (mHeld) sqlite3_exec(mDb, "ROLLBACK", nullptr, nullptr, nullptr);
    mHeld = false;
  }
  bool Held() const { return mHeld; }

 private:
  sqlite3* mDb = nullptr;
  bool mHeld = false;
};

// Values that could not be saved are written by Update() once the retry time has passed, with no
// further write, and by the destructor at exit; a delete waits and is retried the same way.
TEST_F(PrefsFile, unsavedValues_should_beRetriedByUpdateAndAtExit) {
  PrefsSettings settings;
  settings.busyTimeoutMs = 0;
  settings.retrySeconds = 0.0;
  Prefs(mFile).SetInt("gone", 1);
  ::testing::internal::CaptureStderr();
  {
    Prefs prefs(mFile, settings);
    WriteLock lock(mFile);
    ASSERT_TRUE(lock.Held());
    prefs.SetInt("_Money", 7);
    prefs.Delete("gone");
    prefs.Update();
    EXPECT_TRUE(prefs.SavingFails());
    EXPECT_EQ(prefs.UnsavedCount(), 2u);
    EXPECT_EQ(prefs.GetInt("_Money"), 7);
    EXPECT_FALSE(prefs.Has("gone"));

    lock.Release();
    prefs.Update();
    EXPECT_FALSE(prefs.SavingFails());
    EXPECT_TRUE(prefs.IsDurable("_Money"));

    lock.Take();
    ASSERT_TRUE(lock.Held());
    prefs.SetInt("_TaskID", 5);
    EXPECT_FALSE(prefs.IsDurable("_TaskID"));
    lock.Release();
  }  // the store ends here, as at exit
  ::testing::internal::GetCapturedStderr();
  Prefs reopened(mFile);
  EXPECT_EQ(reopened.GetInt("_Money"), 7);
  EXPECT_EQ(reopened.GetInt("_TaskID"), 5);
  EXPECT_FALSE(reopened.Has("gone"));
}

TEST_F(PrefsFile, update_should_waitForTheRetryTime) {
  PrefsSettings settings;
  settings.busyTimeoutMs = 0;
  settings.retrySeconds = 3600.0;
  Prefs prefs(mFile, settings);
  WriteLock lock(mFile);
  ::testing::internal::CaptureStderr();
  prefs.SetInt("_Money", 7);
  ::testing::internal::GetCapturedStderr();
  lock.Release();
  prefs.Update();
  EXPECT_TRUE(prefs.SavingFails()) << "retried before its time";
  EXPECT_TRUE(prefs.Flush());
  EXPECT_FALSE(prefs.SavingFails());
}

// A store whose folder cannot be made keeps the session's values and writes them once it can.
TEST_F(PrefsFile, unopenedFile_should_beOpenedAndWrittenOnceItCanBe) {
  std::ofstream(mDir / "blocker") << "a file where a folder should be";
  const std::filesystem::path file = mDir / "blocker" / "prefs.sqlite3";
  ::testing::internal::CaptureStderr();
  Prefs prefs;
  EXPECT_FALSE(prefs.Open(file));
  prefs.SetInt("_TaskID", 2);
  EXPECT_TRUE(prefs.SavingFails());
  EXPECT_EQ(prefs.GetInt("_TaskID"), 2);
  EXPECT_FALSE(prefs.Flush());
  std::filesystem::remove(mDir / "blocker");
  EXPECT_TRUE(prefs.Flush());
  ::testing::internal::GetCapturedStderr();
  EXPECT_TRUE(prefs.IsPersistent());
  EXPECT_FALSE(prefs.SavingFails());
  EXPECT_EQ(Prefs(file).GetInt("_TaskID"), 2);
}

// Runs `body` in a child process that sees `dir` as a read-only mount (root or not, as with a
// read-only medium). The child reports a failed check as text; an empty result means it passed.
// nullopt: this system lets no process make a private mount, and the case cannot be run.
std::optional<std::string> InReadOnlyMount(const std::filesystem::path& dir,
                                           const std::function<std::string(const std::function<bool(bool)>&)>& body) {
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return "no pipe";
  const pid_t child = fork();
  if (child == -1) return "no fork";
  if (child == 0) {
    close(pipeFds[0]);
    const bool isolated = unshare(CLONE_NEWNS) == 0 && mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
                          mount(dir.c_str(), dir.c_str(), nullptr, MS_BIND, nullptr) == 0;
    // `writable(false)` makes the folder read-only, `writable(true)` writable again.
    auto writable = [&](bool on) {
      const unsigned long flags = MS_REMOUNT | MS_BIND | (on ? 0 : MS_RDONLY);
      return mount(nullptr, dir.c_str(), nullptr, flags, nullptr) == 0;
    };
    if (!isolated || !writable(false)) _exit(77);
    const std::string failure = body(writable);
    if (write(pipeFds[1], failure.data(), failure.size()) < 0) _exit(2);
    _exit(failure.empty() ? 0 : 1);
  }
  close(pipeFds[1]);
  std::string out;
  char buffer[256];
  for (ssize_t n; (n = read(pipeFds[0], buffer, sizeof buffer)) > 0;) out.append(buffer, size_t(n));
  close(pipeFds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  if (WIFEXITED(status) && WEXITSTATUS(status) == 77) return std::nullopt;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return out.empty() ? "the child died" : out;
  return std::string();
}

// A store on a read-only folder still shows its saved progress; new values wait in memory, the HUD
// is told, and they are written as soon as the folder can be written again.
TEST_F(PrefsFile, readOnlyStore_should_loadProgressAndWriteOnceItCan) {
  {
    Prefs prefs(mFile);
    prefs.SetFloat("Sensitivity", 2.5f);
    prefs.SetInt("_Money", 40);
  }
  const auto result = InReadOnlyMount(mDir.Path(), [&](const std::function<bool(bool)>& writable) -> std::string {
    ::testing::internal::CaptureStderr();
    Prefs prefs(mFile);
    const std::string log = ::testing::internal::GetCapturedStderr();
    if (!prefs.IsPersistent() || !prefs.IsReadOnly()) return "not opened read-only: " + log;
    if (prefs.GetFloat("Sensitivity") != 2.5f || prefs.GetInt("_Money") != 40) return "saved progress hidden";
    if (log.find("cannot be written") == std::string::npos) return "no message: " + log;
    ::testing::internal::CaptureStderr();
    prefs.SetInt("_Money", 41);
    ::testing::internal::GetCapturedStderr();
    if (prefs.GetInt("_Money") != 41) return "the new value is not seen";
    if (!prefs.SavingFails() || prefs.IsDurable("_Money")) return "the failure is not told";
    if (!prefs.IsDurable("Sensitivity")) return "a value in the file counts as unsaved";
    if (!writable(true)) return "could not remount";
    ::testing::internal::CaptureStderr();
    const bool flushed = prefs.Flush();
    ::testing::internal::GetCapturedStderr();
    if (!flushed || prefs.IsReadOnly() || prefs.SavingFails()) return "not written once writable";
    return "";
  });
  if (!result) GTEST_SKIP() << "no private read-only mount can be made here";
  EXPECT_EQ(*result, "");
  Prefs reopened(mFile);
  EXPECT_EQ(reopened.GetInt("_Money"), 41);
  EXPECT_EQ(reopened.GetFloat("Sensitivity"), 2.5f);
}

}  // namespace
}  // namespace cc
