// Content paths stay inside the content folder: a template or scene path with "..", an absolute
// path or a link that leads out of the folder builds nothing and is refused with the path as the
// content names it; messages never show the machine's paths or the bytes of a file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/content/Content.h"
#include "support/TempContent.h"
#include "support/TestWorld.h"

namespace cc::test {
namespace {
namespace fs = std::filesystem;

constexpr const char* kSecret = "root:x:0:0:SECRET-BYTES";

class ContentPaths : public ::testing::Test, public WorldFixture {
 protected:
  void SetUp() override {
    Content::Install(world);
    mContent.Write("scenes/Home.json", R"({"objects": []})");
    mContent.WriteTemplate("Props/Box", R"({"name": "Box"})");
    // Beside the content folder: a template and a scene that must never be built, a file that
    // must never be shown.
    const fs::path outside = mContent.Dir() / "outside";
    fs::create_directories(outside);
    std::ofstream(outside / "evil.json") << R"({"name": "Evil"})";
    std::ofstream(outside / "scene.json") << R"({"objects": [{"name": "Evil"}]})";
    std::ofstream(outside / "secret.json") << kSecret;
    fs::create_directory_symlink(outside, Root() / "templates" / "Linked");
    fs::create_directory_symlink(outside, Root() / "scenes" / "Linked");
    // A link that stays inside is fine.
    fs::create_directory_symlink(Root() / "templates" / "Props", Root() / "templates" / "Alias");
    Content::ClearCache();
  }
  fs::path Root() const { return mContent.Dir() / "content"; }

  // Every message of the last build names `path` as given, and shows no machine path and no bytes.
  void ExpectRefusalMessages(const std::string& path, bool pathIsTheMachines = false) {
    std::string all;
    for (const auto& e : Content::LastErrors()) all += e + "\n";
    EXPECT_NE(all.find("'" + path + "'"), std::string::npos) << all;
    if (!pathIsTheMachines) {
      EXPECT_EQ(all.find(mContent.Dir().string()), std::string::npos) << all;
    }
    EXPECT_EQ(all.find("SECRET"), std::string::npos) << all;
  }

  TempContent mContent{"cc-content-paths"};
};

class TemplatePaths : public ContentPaths, public ::testing::WithParamInterface<const char*> {};

TEST_P(TemplatePaths, pathOutOfTheFolder_should_buildNothing) {
  const std::string path = std::string(GetParam()) == "ABSOLUTE" ? (mContent.Dir() / "outside" / "evil").string()
                                                                  : GetParam();
  const bool absolute = path.front() == '/';
  EXPECT_FALSE(Content::TemplateExists(path));

  testing::internal::CaptureStderr();
  EXPECT_EQ(Content::Instantiate(world, path), nullptr);
  ExpectRefusalMessages(path, absolute);

  mContent.Write("scenes/Entry.json", R"({"objects": [{"name": "Good"}, {"template": ")" + path + R"("}]})");
  EXPECT_FALSE(world.LoadSceneImmediately("Entry"));
  testing::internal::GetCapturedStderr();
  ExpectRefusalMessages(path, absolute);
  EXPECT_NE(world.FindByName("Good"), nullptr) << "the rest of the scene is built";
  EXPECT_EQ(world.FindByName("Evil"), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Cases, TemplatePaths,
                         ::testing::Values("../../outside/evil", "Props/../../../outside/evil", "ABSOLUTE",
                                           "Linked/evil", "../../outside/secret", "Linked/secret", "./Props/Box",
                                           "Props//Box", ""));

TEST_F(ContentPaths, linkInsideTheFolder_should_beFollowed) {
  EXPECT_TRUE(Content::TemplateExists("Alias/Box"));
  SceneObject* box = Content::Instantiate(world, "Alias/Box");
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->Name(), "Box");
}

TEST_F(ContentPaths, scenePathOutOfTheFolder_should_buildNothing) {
  for (const std::string name : {"../../outside/scene", "Linked/scene", "../scenes/Home"}) {
    SCOPED_TRACE(name);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(Content::BuildScene(world, name));
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(world.FindByName("Evil"), nullptr);
    ASSERT_FALSE(Content::LastErrors().empty());
    const std::string& msg = Content::LastErrors().front();
    EXPECT_NE(msg.find("scenes/" + name + ".json"), std::string::npos) << msg;
    EXPECT_NE(msg.find("refused"), std::string::npos) << msg;
    EXPECT_EQ(msg.find(mContent.Dir().string()), std::string::npos) << msg;
  }
}

// A file inside the folder that is not JSON: its content path and the place, not its bytes.
TEST_F(ContentPaths, fileThatIsNoJson_should_beNamedWithoutItsBytes) {
  mContent.WriteTemplate("Props/Text", kSecret);
  testing::internal::CaptureStderr();
  EXPECT_EQ(Content::Instantiate(world, "Props/Text"), nullptr);
  const std::string log = testing::internal::GetCapturedStderr();
  ASSERT_FALSE(Content::LastErrors().empty());
  std::string all;
  for (const auto& e : Content::LastErrors()) all += e + "\n";
  EXPECT_NE(all.find("templates/Props/Text.json: malformed JSON at line 1, column 1"), std::string::npos) << all;
  EXPECT_EQ(all.find("root:"), std::string::npos) << all;
  EXPECT_EQ(log.find("root:"), std::string::npos) << log;
  EXPECT_EQ(all.find(mContent.Dir().string()), std::string::npos) << all;
}

TEST(ContentPathCheck, malformedPaths_should_beRefusedWithoutTheFileSystem) {
  for (const std::string bad : {"", "/etc/passwd", "a/../b", "..", "a/./b", "a//b", "a/", "a\\b", "a\nb"}) {
    EXPECT_NE(Content::CheckPath(bad), "") << bad;
  }
  for (const std::string good : {"templates/UI/Message.json", "scenes/Map0.json", "a..b/c", ".hidden/x"}) {
    EXPECT_EQ(Content::CheckPath(good), "") << good;
  }
}

}  // namespace
}  // namespace cc::test
