// Every scene of the game opened as the first of the process (as `--scene NAME` does, without the
// start-up scene before it), from the repository's content: its labels show texts in every
// language, since the text table is filled whatever scene comes first, and only once.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "engine/audio/AudioSystem.h"
#include "engine/content/Content.h"
#include "engine/core/World.h"
#include "engine/platform/AppServices.h"
#include "engine/platform/Paths.h"
#include "engine/ui/Text.h"
#include "game/player/PlayerFixture.h"
#include "Scripts/Perevod.h"
#include "support/TempDir.h"

namespace flow_test {
namespace {

struct FirstScene {
  const char* scene;
  const char* language;
};

class FirstSceneTest : public ::testing::TestWithParam<FirstScene> {
 protected:
  void SetUp() override {
    cc::AudioSystem::SetHeadless(true);
    player_test::ResetPlayerGlobals();
    mDir = cc::test::MakeTempDir("cc-first");
    ASSERT_FALSE(mDir.empty());
    cc::Paths::SetDataDirOverride(mDir);
    cc::Content::SetRoot(CC_SOURCE_CONTENT_DIR);
    cc::Content::ClearCache();
    Perevod::_T.clear();  // as at process start
  }
  void TearDown() override {
    mWorld.reset();
    cc::AppServices::SetLanguageOverride("");
    cc::Paths::SetDataDirOverride({});
    std::error_code ec;
    std::filesystem::remove_all(mDir, ec);
    player_test::ResetPlayerGlobals();
  }
  std::filesystem::path mDir;
  std::unique_ptr<cc::World> mWorld;
};

TEST_P(FirstSceneTest, sceneOpenedFirst_should_fillTheTextTableOnceAndShowNoEmptyLabel) {
  const FirstScene c = GetParam();
  cc::AppServices::SetLanguageOverride(c.language);
  mWorld = std::make_unique<cc::World>();
  cc::Content::Install(*mWorld);
  ASSERT_TRUE(mWorld->LoadSceneImmediately(c.scene));
  for (int i = 0; i < 30; ++i) mWorld->Frame(1.0f / 60.0f);

  int labels = 0;
  for (cc::ui::Text* text : mWorld->FindObjectsOfType<cc::ui::Text>()) {
    if (!text->Object().ActiveInHierarchy()) continue;
    ++labels;
    EXPECT_FALSE(text->text.empty()) << c.scene << ": " << text->Object().Name() << " under "
                                     << (text->GetTransform().Parent() ? text->GetTransform().Parent()->Object().Name() : "");
  }
  EXPECT_GT(labels, 0);
  ASSERT_EQ(Perevod::_T.size(), size_t(Perevod::kEntriesPerStart)) << "filled once";
  EXPECT_EQ(Perevod::_T[12], std::string(Perevod::TextsOf(c.language)->at(12)));
}

INSTANTIATE_TEST_SUITE_P(Scenes, FirstSceneTest,
                         ::testing::Values(FirstScene{"Main", "English"},
                                           FirstScene{"Main", "German"}, FirstScene{"Task", "English"},
                                           FirstScene{"Task", "Arabic"}, FirstScene{"Task", "Japanese"},
                                           FirstScene{"Map0", "English"}, FirstScene{"Map0", "Russian"}),
                         [](const ::testing::TestParamInfo<FirstScene>& i) {
                           return std::string(i.param.scene) + i.param.language;
                         });

// Through the start-up scene and on, the later scenes' copies leave the table as it was filled.
TEST_F(FirstSceneTest, laterScenes_should_leaveTheTableTheStartUpSceneFilled) {
  cc::AppServices::SetLanguageOverride("French");
  mWorld = std::make_unique<cc::World>();
  cc::Content::Install(*mWorld);
  for (const char* scene : {"Policy", "Main", "Task"}) {
    ASSERT_TRUE(mWorld->LoadSceneImmediately(scene));
    for (int i = 0; i < 3; ++i) mWorld->Frame(1.0f / 60.0f);
    EXPECT_EQ(Perevod::_T.size(), size_t(Perevod::kEntriesPerStart)) << scene;
  }
  EXPECT_EQ(Perevod::_T[12], "Démarrer");
}

}  // namespace
}  // namespace flow_test
