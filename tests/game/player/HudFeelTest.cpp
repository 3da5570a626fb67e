// The HUD's aim, danger sign and radar in the real city: shown for the rules they follow, hidden
// otherwise, and the radar's goal marker where the guidance arrow points.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/content/Content.h"
#include "engine/platform/Paths.h"
#include "engine/platform/Prefs.h"
#include "engine/render/Camera.h"
#include "game/player/Map0World.h"
#include "Scripts/Bots/People.h"
#include "Scripts/Catalogue.h"
#include "Scripts/FPSController/FPSController.h"
#include "Scripts/Game/ArrowToTask.h"
#include "Scripts/Game/BackPackIco.h"
#include "Scripts/Game/Radar.h"
#include "Scripts/Objects/BackPackItem.h"
#include "Scripts/ObjectsGL.h"

namespace player_test {
namespace {

using cc::Vec3;

// The city is loaded once and shared by the suite's tests, so whatever a test changes in the
// globals or spawns has to be undone in TearDown.
class HudFeel : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    sLoaded = Map0World::Load(60);
    // Load has to come first, because it points the data folder at a temporary directory and the
    // preferences file is opened inside it.
    if (sLoaded) cc::Prefs::Instance().Open(cc::Paths::DataDir() / "prefs.sqlite3");
  }
  static void TearDownTestSuite() {
    // The preferences are closed before Unload removes the folder that holds their file.
    cc::Prefs::Instance().Close();
    Map0World::Unload();
  }
  void SetUp() override { ASSERT_TRUE(sLoaded) << "Map0 did not build; see the messages above"; }
  void TearDown() override {
    ObjectsGL::_PlayerHide = false;
    ObjectsGL::_Lifes = 100;
    for (cc::SceneObject* o : mSpawned)
      if (o && !o->IsDestroyPending()) cc::Destroy(o);
    mSpawned.clear();
    // Gives the destroyed objects and the restored globals two frames to take effect before the
    // next test looks at the same world.
    Frames(2);
  }
  static cc::World& W() { return Map0World::W(); }
  static void Frames(int n) {
    for (int i = 0; i < n; ++i) W().Frame(1.0f / 60.0f);
  }
  static bool Shown(std::string_view name) {
    // Inactive objects are searched too, as a hidden sign must be found to be reported as hidden.
    // The first one not being destroyed decides.
    for (cc::SceneObject* o : W().FindAllByName(name, true))
      if (!o->IsDestroyPending()) return o->ActiveInHierarchy();
    // ASSERT macros cannot be used in a function that returns a value, so this records the failure
    // and carries on with false.
    ADD_FAILURE() << "no object named " << name;
    return false;
  }
  static Vec3 PlayerAt() { return ObjectsGL::_Player.Get()->GetTransform().Position(); }
  // Puts the item of that catalogue ID in hand through the backpack window, as a player does.
  static void TakeInHand(int id) {
    // A fresh backpack drops what earlier cases put in, so the item added below is its only entry.
    ObjectsGL::_BackPack.emplace();
    ItemsClass e;
    e.ID = id;
    e.Cols = 3;
    ObjectsGL::_BackPack->push_back(e);
    BackPackIco* icon = W().FindObjectOfType<BackPackIco>();
    ASSERT_NE(icon, nullptr);
    icon->_OpenBackPack();
    // The window needs a frame before its row is looked up.
    Frames(1);
    BackPackItem* row = W().FindObjectOfType<BackPackItem>();
    ASSERT_NE(row, nullptr);
    row->_Click();
    Frames(2);
  }
  // Spawns at an offset from the player and registers the object for TearDown. Returns null when
  // the template gives no object or the object has no People component, so callers must check.
  People* SpawnPerson(const std::string& templ, Vec3 offset) {
    cc::SceneObject* o = cc::Instantiate(templ, PlayerAt() + offset, cc::IdentityQuat());
    mSpawned.push_back(o);
    Frames(1);
    return o ? o->GetComponent<People>() : nullptr;
  }
  std::vector<cc::SceneObject*> mSpawned;
  static inline bool sLoaded = false;
};

TEST_F(HudFeel, reticle_should_showOnlyWithAGunInHandOnFoot) {
  EXPECT_FALSE(Shown(Catalogue::Objects::Reticle)) << "empty hands";
  struct Case {
    int id;
    bool hidden;  // the player sits in a car
    bool shown;
  };
  // Items 0 and 2 bring up the reticle, 1 and 3 do not. The last case repeats item 2 in a car, so
  // only the hidden flag can account for the change.
  const Case cases[] = {{0, false, true}, {1, false, false}, {3, false, false}, {2, false, true}, {2, true, false}};
  for (const Case& c : cases) {
    TakeInHand(c.id);
    ObjectsGL::_PlayerHide = c.hidden;
    Frames(1);
    EXPECT_EQ(Shown(Catalogue::Objects::Reticle), c.shown) << "item " << c.id << (c.hidden ? " while driving" : "");
    EXPECT_FALSE(Shown(Catalogue::Objects::HitMarker)) << "no hit yet";
    // The next item has to be taken in hand on foot again.
    ObjectsGL::_PlayerHide = false;
  }
}

TEST_F(HudFeel, dangerSign_should_showWhileAnArmedPersonTargetsThePlayer) {
  Frames(1);
  ASSERT_FALSE(Shown(Catalogue::Objects::DangerSign)) << "no one targets the player at the spawn";
  People* walker = SpawnPerson(Catalogue::Templates::People(0), {30.0f, 0.0f, 0.0f});
  People* police = SpawnPerson(Catalogue::Templates::People(3), {-30.0f, 0.0f, 0.0f});
  ASSERT_NE(walker, nullptr);
  ASSERT_NE(police, nullptr);
  ASSERT_EQ(police->_TypePeople, TypePeople::Police);
  walker->_ShootingForMe = ObjectsGL::_Player;
  Frames(1);
  EXPECT_FALSE(Shown(Catalogue::Objects::DangerSign)) << "a pedestrian is not armed";
  police->_ShootingForMe = ObjectsGL::_Player;
  Frames(1);
  EXPECT_TRUE(Shown(Catalogue::Objects::DangerSign)) << "police targeting the player";
  police->_ShootingForMe.Reset();
  Frames(1);
  EXPECT_FALSE(Shown(Catalogue::Objects::DangerSign)) << "no one targets the player any more";
  // The target is set again before the lives go to zero, so the sign can stay hidden only because
  // the officer is dead.
  police->_ShootingForMe = ObjectsGL::_Player;
  police->_Lifes = 0;
  Frames(1);
  EXPECT_FALSE(Shown(Catalogue::Objects::DangerSign)) << "a dead officer is no danger";
}

TEST_F(HudFeel, radarGoalMarker_should_beTheArrowsGoalOnTheRimWhenBeyondRange) {
  Radar* radar = W().FindObjectOfType<Radar>();
  ASSERT_NE(radar, nullptr);
  ASSERT_TRUE(Shown(Catalogue::Objects::Radar));
  const cc::Camera* view = cc::Camera::Main();
  ASSERT_NE(view, nullptr);
  // Drops the height and normalizes, so that a tilted camera still gives level directions and the
  // offsets keep their full length on the ground.
  auto flat = [](Vec3 v) { return cc::Normalized(Vec3(v.x, 0.0f, v.z)); };
  const Vec3 ahead = flat(view->GetTransform().Forward());
  const Vec3 right = flat(view->GetTransform().Right());
  struct Case {
    const char* name;
    Vec3 offset;
    cc::Vec2 marker;  // on the disc: across, ahead
  };
  // Thirty metres map to half the disc, which puts the rim at 60 m. At 300 m the marker would lie
  // at 5 radii, so it is held at 1 in the same direction.
  const Case cases[] = {
      {"30 m ahead", ahead * 30.0f, {0.0f, 0.5f}},
      {"30 m right", right * 30.0f, {0.5f, 0.0f}},
      {"300 m behind: on the rim", ahead * -300.0f, {0.0f, -1.0f}},
  };
  for (const Case& c : cases) {
    cc::SceneObject* arrow = cc::Instantiate(std::string(Catalogue::Templates::ArrowToTask));
    ASSERT_NE(arrow, nullptr);
    // The goal is offset from the camera rather than the player, since the expected marker
    // positions are relative to the view.
    arrow->GetComponent<ArrowToTask>()->_Point = view->GetTransform().Position() + c.offset;
    Frames(10);  // past a redraw
    ASSERT_TRUE(radar->GoalMarker().has_value()) << c.name;
    EXPECT_NEAR(radar->GoalMarker()->x, c.marker.x, 0.02f) << c.name;
    EXPECT_NEAR(radar->GoalMarker()->y, c.marker.y, 0.02f) << c.name;
    cc::Destroy(arrow);
    // The marker goes at a later redraw, not at the moment the arrow is destroyed.
    Frames(10);
    EXPECT_FALSE(radar->GoalMarker().has_value()) << c.name << ": no arrow, no goal";
  }
}

}  // namespace
}  // namespace player_test
