// Police in the real city ("Map0" from the repository's content) shooting the player down: once
// dead, nobody keeps shooting, so the HUD's life points and the death panel show the same number.
#include <gtest/gtest.h>

#include "engine/content/Content.h"
#include "engine/ui/Text.h"
#include "game/player/Map0World.h"
#include "Scripts/Bots/People.h"
#include "Scripts/Game/Heart.h"
#include "Scripts/Game/PanelDead.h"
#include "Scripts/ObjectsGL.h"

namespace people_test {
namespace {

using cc::Vec3;

class Map0Police : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { sLoaded = player_test::Map0World::Load(30); }
  static void TearDownTestSuite() { player_test::Map0World::Unload(); }
  void SetUp() override { ASSERT_TRUE(sLoaded) << "Map0 did not build; see the messages above"; }
  static cc::World& W() { return player_test::Map0World::W(); }
  static void Wait(float seconds) {
    for (int i = 0; i < int(seconds * 60.0f + 0.5f); ++i) W().Frame(1.0f / 60.0f);
  }
  static inline bool sLoaded = false;
};

TEST_F(Map0Police, playerShotDead_should_beLeftAloneAndTheHudAgreeWithTheDeathPanel) {
  cc::SceneObject* player = ObjectsGL::_Player.Get();
  ASSERT_NE(player, nullptr);
  const Vec3 at = player->GetTransform().Position();
  std::vector<cc::Ref<People>> police;
  for (float side : {-1.0f, 1.0f}) {
    cc::SceneObject* o = cc::Content::Instantiate(W(), "Peoples/People3", at + Vec3(side * 3.0f, 0.0f, 5.0f));
    ASSERT_NE(o, nullptr);
    People* officer = o->GetComponent<People>();
    ASSERT_EQ(officer->_TypePeople, TypePeople::Police);
    officer->_ShootingForMe = player;  // as a shot at them, or shooting near them, does
    officer->_DontDestory = true;
    police.emplace_back(officer);
  }
  for (int i = 0; i < 60 * 20 && ObjectsGL::_Lifes > 0; ++i) W().Frame(1.0f / 60.0f);
  ASSERT_LE(ObjectsGL::_Lifes, 0) << "the police never shot the player down";
  Wait(8.0f);  // the death camera, then the panel, then long enough for many more shots

  for (const cc::Ref<People>& officer : police) {
    ASSERT_TRUE(officer);
    EXPECT_FALSE(officer->_ShootingForMe) << "a dead player is no target";
  }
  auto panels = W().FindObjectsOfType<PanelDead>();
  ASSERT_EQ(panels.size(), 1u);
  auto hearts = W().FindObjectsOfType<Heart>(true);
  ASSERT_EQ(hearts.size(), 1u);
  const std::string shown = hearts.front()->_TextHeart->text;
  EXPECT_EQ(panels.front()->_IntLifes->text, shown);
  EXPECT_GT(std::stoi(shown), -2 * 34) << "shots after death";
}

}  // namespace
}  // namespace people_test
