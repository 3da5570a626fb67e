// The driver's `spawn` builds templates of the content folder only: a path that leaves it builds
// nothing, and what the game says names no machine path and shows no file bytes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "support/DriverProcess.h"
#include "support/TempDir.h"

namespace {
namespace fs = std::filesystem;

TEST(SpawnPath, pathOutOfTheContentFolder_should_buildNothing) {
  const fs::path dir = cc::test::MakeTempDir("cc-spawn");
  ASSERT_FALSE(dir.empty());
  fs::create_directories(dir / "content" / "scenes");
  fs::create_directories(dir / "content" / "templates");
  fs::create_directories(dir / "outside");
  std::ofstream(dir / "content" / "scenes" / "Home.json") << R"({"objects": []})";
  std::ofstream(dir / "content" / "scenes" / "build.json") << R"(["Home"])";
  std::ofstream(dir / "content" / "templates" / "Crate.json") << R"({"name": "Crate"})";
  // From content/templates, "../../outside/evil" plus ".json" resolves to this very file, so a
  // refusal cannot be mistaken for a missing template.
  std::ofstream(dir / "outside" / "evil.json") << R"({"name": "Evil"})";
  // This text is not JSON, so a parser message that quotes its input would carry the word SECRET
  // into the log.
  std::ofstream(dir / "outside" / "text.json") << "root:x:0:0:SECRET";
  {
    // The process lives in this inner block, so it has ended before its log is read below.
    cc::test::DriverProcess game((dir / "data").string(), (dir / "log.txt").string(),
                                 {"--content-dir", (dir / "content").string()});
    ASSERT_TRUE(game.Running());
    // A plain name must still build; without this, a `spawn` that refuses everything would pass
    // the loop below.
    EXPECT_EQ(game.Send("spawn Crate")["ok"], true);
    // The last path carries a position too, so the form with coordinates is held to the same rule.
    for (const char* path : {"../../outside/evil", "../../outside/text", "../../outside/evil 0 0 0"}) {
      const auto answer = game.Send(std::string("spawn ") + path);
      EXPECT_EQ(answer["ok"], false) << path << ": " << answer.dump();
    }
    EXPECT_EQ(game.Send("find name=Evil")["objects"].size(), 0u);
  }
  std::ifstream in(dir / "log.txt");
  const std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(log.find("SECRET"), std::string::npos) << log;
  EXPECT_EQ(log.find((dir / "outside").string()), std::string::npos) << log;
  fs::remove_all(dir);
}

}  // namespace
