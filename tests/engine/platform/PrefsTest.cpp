#include "engine/platform/Prefs.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <fstream>
#include <iterator>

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
// the session still reads what it wrote; once the lock is gone writes reach the file again.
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

  ASSERT_EQ(sqlite3_exec(locker, "ROLLBACK", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(locker);
  prefs.SetInt("_TaskID", 3);
  prefs.Close();

  Prefs reopened(mFile);
  EXPECT_EQ(reopened.GetInt("_TaskID"), 3);
  EXPECT_FALSE(reopened.Has("_BackPack"));  // its write never reached the file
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

}  // namespace
}  // namespace cc
