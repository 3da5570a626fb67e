// Two copies of the game on one store: the second says so, keeps its saves in memory (its
// `prefs set` answers are not durable) and never overwrites what the first saved.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/platform/Prefs.h"
#include "support/DriverProcess.h"
#include "support/TempDir.h"

namespace {
namespace fs = std::filesystem;

std::string ReadAll(const fs::path& file) {
  std::ifstream in(file);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(TwoCopies, secondCopy_should_notOverwriteWhatTheFirstAcknowledged) {
  const fs::path dir = cc::test::MakeTempDir("cc-two");
  ASSERT_FALSE(dir.empty());
  {
    cc::test::DriverProcess first((dir / "data").string(), (dir / "first.log").string());
    auto answer = first.Send("prefs set _Money int 500");
    ASSERT_EQ(answer["durable"], true) << answer.dump();
    {
      cc::test::DriverProcess second((dir / "data").string(), (dir / "second.log").string());
      EXPECT_EQ(second.Send("prefs get _Money")["value"], 500) << "the second copy sees the saved progress";
      answer = second.Send("prefs set _Money int 7");
      EXPECT_EQ(answer["ok"], true);
      EXPECT_EQ(answer["durable"], false) << answer.dump();
      EXPECT_EQ(second.Send("prefs get _Money")["value"], 7) << "it plays on with its own value";
      answer = first.Send("prefs set _TaskID int 3");
      EXPECT_EQ(answer["durable"], true) << answer.dump();
    }  // the second copy ends first, then the first
  }
  const std::string said = ReadAll(dir / "second.log");
  EXPECT_NE(said.find("another copy of the game is using the store"), std::string::npos) << said;
  EXPECT_EQ(ReadAll(dir / "first.log").find("another copy"), std::string::npos);
  cc::Prefs store(dir / "data" / "prefs.sqlite3");
  EXPECT_EQ(store.GetInt("_Money"), 500);
  EXPECT_EQ(store.GetInt("_TaskID"), 3);
  fs::remove_all(dir);
}

}  // namespace
