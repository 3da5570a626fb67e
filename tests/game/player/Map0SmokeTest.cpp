// The real city: loads "Map0" from the repository's content headless, runs two seconds and checks
// that the player stands on the ground at the spawn, the on-foot controls are wired, the goal
// points are open ground reachable on the navmesh, and the navigation areas are where they belong.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>

#include "engine/audio/AudioSystem.h"
#include "engine/content/Content.h"
#include "engine/core/World.h"
#include "engine/navigation/NavAreas.h"
#include "engine/navigation/NavigationSystem.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Physics.h"
#include "engine/platform/Paths.h"
#include "engine/platform/Input.h"
#include "engine/platform/KeyBindings.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/RectTransform.h"
#include "Map0World.h"
#include "PlayerFixture.h"
#include "Scripts/FPSController/FPSController.h"
#include "Scripts/ObjectsGL.h"

namespace player_test {
namespace {

using cc::Vec3;

// The heights matter as well: the ray in the goal test starts 80 m above each point, and the
// ground there has to lie below 0.5 m.
constexpr Vec3 kGoals[] = {
    {11.87822f, 0.300065f, 11.31f},          // stage 0: open ground on the outskirts
    {-205.2959f, 0.299962f, -208.6432f},     // stage 1
    {-103.62f, 0.150049f, 14.43f},           // stage 3: the hospital yard
    {-38.97f, 0.17f, -320.87f},              // stage 4: the yard south of town
};

// All tests share one loaded city and run on in the same world, so the player may already have
// walked away from the spawn when a later test starts. Tests that move the player measure from the
// current position.
class Map0Test : public ::testing::Test {
 protected:
  // 120 frames of 1/60 s are the two seconds that the spawn test relies on.
  static void SetUpTestSuite() { sLoaded = Map0World::Load(120); }
  static void TearDownTestSuite() { Map0World::Unload(); }
  void SetUp() override { ASSERT_TRUE(sLoaded) << "Map0 did not build; see the messages above"; }

  static cc::World& W() { return Map0World::W(); }
  // Null when the world has no navigation system, so each test asserts on it before use.
  static cc::NavigationSystem* Nav() { return W().FindSystem<cc::NavigationSystem>(); }

  static inline bool sLoaded = false;
};

TEST_F(Map0Test, twoSecondsAfterLoad_should_haveThePlayerStandingOnTheGroundAtSpawn) {
  cc::SceneObject* spawn = W().FindByName("Spawn");
  ASSERT_NE(spawn, nullptr);
  EXPECT_EQ(spawn->Tag(), "Spawn");
  auto* fps = W().FindObjectOfType<FPSController>();
  ASSERT_NE(fps, nullptr);
  EXPECT_EQ(ObjectsGL::_FPSController.Get(), fps);
  EXPECT_EQ(fps->Object().Tag(), "Player");
  const Vec3 p = fps->GetTransform().Position();
  const Vec3 s = spawn->GetTransform().Position();
  // Only the horizontal distance counts here; the height has its own, wider tolerance below.
  EXPECT_LT(std::hypot(p.x - s.x, p.z - s.z), 0.05f);
  EXPECT_NEAR(p.y, s.y, 0.1f);  // on the sidewalk, not sunk into it nor floating
  ASSERT_NE(fps->m_CharacterController.Get(), nullptr);
  EXPECT_TRUE(fps->m_CharacterController->isGrounded);
  EXPECT_EQ(ObjectsGL::_Lifes, 100);  // the map start-up ran
}

TEST_F(Map0Test, onFootControls_should_beFixedMoveStickAndDynamicLookPadUnderTheCanvas) {
  auto* fps = W().FindObjectOfType<FPSController>();
  ASSERT_NE(fps, nullptr);
  cc::ui::Joystick* move = fps->MoveJoystick.Get();
  cc::ui::Joystick* look = fps->MoveJoystick2.Get();
  ASSERT_NE(move, nullptr);
  ASSERT_NE(look, nullptr);
  EXPECT_EQ(move->joystickType, cc::ui::JoystickType::Fixed);
  EXPECT_EQ(look->joystickType, cc::ui::JoystickType::Dynamic);
  cc::SceneObject* canvas = W().FindByName("Canvas");
  ASSERT_NE(canvas, nullptr);
  EXPECT_EQ(ObjectsGL::_Canvas.Get(), canvas);
  ASSERT_NE(fps->_CanvasControll.Get(), nullptr);
  EXPECT_TRUE(fps->_CanvasControll->GetTransform().IsChildOf(canvas->GetTransform()));
  EXPECT_TRUE(move->Object().GetTransform().IsChildOf(fps->_CanvasControll->GetTransform()));
  EXPECT_TRUE(look->Object().GetTransform().IsChildOf(fps->_CanvasControll->GetTransform()));
  // The look pad lies over the right part of the screen, the move stick bottom left.
  const auto* lookRect = look->GetComponent<cc::ui::RectTransform>();
  const auto* moveRect = move->GetComponent<cc::ui::RectTransform>();
  // The canvas is 1920 by 1080 units with y counted from the bottom. The look pad's centre must
  // lie right of 1152, the move stick's left of 480 and below 432.
  EXPECT_GT(lookRect->CanvasRect().Center().x, 1920.0f * 0.6f);
  EXPECT_LT(moveRect->CanvasRect().Center().x, 1920.0f * 0.25f);
  EXPECT_LT(moveRect->CanvasRect().Center().y, 1080.0f * 0.4f);
}

TEST_F(Map0Test, navmesh_should_existWithRoadsAndSidewalksInTheirAreas) {
  cc::NavigationSystem* nav = Nav();
  ASSERT_NE(nav, nullptr);
  ASSERT_TRUE(nav->HasNavMesh());
  cc::NavMeshHit hit;
  // All areas are allowed in the search, so the area of the hit shows what the navmesh holds there
  // instead of what was asked for. The two points are 6.5 m apart, so a 1 m search around one
  // cannot reach the other.
  ASSERT_TRUE(nav->SamplePosition({-8.0f, 0.0f, -30.0f}, 1.0f, cc::NavAreas::AllAreas, hit));  // a carriageway
  EXPECT_EQ(hit.area, cc::NavAreas::Road);
  ASSERT_TRUE(nav->SamplePosition({-1.5f, 0.15f, -30.0f}, 1.0f, cc::NavAreas::AllAreas, hit));  // its sidewalk
  EXPECT_EQ(hit.area, cc::NavAreas::Walkable);
}

TEST_F(Map0Test, everyGoalPoint_should_beOpenGroundReachableFromSpawn) {
  cc::NavigationSystem* nav = Nav();
  ASSERT_NE(nav, nullptr);
  const Vec3 spawn = W().FindByName("Spawn")->GetTransform().Position();
  for (const Vec3& goal : kGoals) {
    SCOPED_TRACE(::testing::Message() << "goal " << goal.x << ", " << goal.z);
    cc::RaycastHit hit;
    // The ray comes down from 80 m above the goal, so it meets a roof or any other obstacle before
    // the ground. The highest goal lies at about 0.3 m, which leaves the 0.5 m limit a little
    // room.
    ASSERT_TRUE(cc::Physics::Raycast(goal + Vec3(0.0f, 80.0f, 0.0f), cc::Vectors::Down, 200.0f, hit));
    EXPECT_LT(hit.point.y, 0.5f) << "something stands on the goal point: " << hit.Object()->Name();
    cc::NavMeshPath path;
    ASSERT_TRUE(nav->CalculatePath(spawn, goal, cc::NavAreas::AllAreas, path));
    // A path may be found and still end early, so completeness is checked separately, and the last
    // corner must lie within 1 m of the goal on the ground plane.
    EXPECT_TRUE(path.complete);
    ASSERT_FALSE(path.corners.empty());
    EXPECT_LT(std::hypot(path.corners.back().x - goal.x, path.corners.back().z - goal.z), 1.0f);
  }
}

// Looks the places up by name only, so renaming one of them in the scene fails here.
TEST_F(Map0Test, namedPlaces_should_bePresentForLaterContent) {
  for (const char* name : {"HospitalGate", "RoadBlockPlace", "WeaponShopPlace", "DeliveryPointPlace", "AmbulancePlace",
                           "CarSpawnPoints", "ParkingSpots", "PeopleSpawnPoints", "BanditSpawnPoints", "GameStart"}) {
    EXPECT_NE(W().FindByName(name), nullptr) << name;
  }
  EXPECT_NE(W().FindByName("HudMap"), nullptr);
}

// Looking and walking straight ahead from the spawn (north, +z): nothing in the way for 50 m.
TEST_F(Map0Test, spawn_should_haveAClearSightLineAndFiftyMetresOfOpenSidewalkAhead) {
  const Vec3 spawn = W().FindByName("Spawn")->GetTransform().Position();
  // Twelve rays cover a corridor 0.9 m wide, from 0.4 m to 3.5 m above the spawn, so low obstacles
  // and overhanging ones both show up.
  for (float side : {-0.45f, 0.0f, 0.45f}) {
    for (float height : {0.4f, 1.0f, 1.6f, 3.5f}) {
      cc::RaycastHit hit;
      const bool blocked = cc::Physics::Raycast(spawn + Vec3(side, height, 0.0f), cc::Vectors::Forward, 50.0f, hit);
      // The message is built only when the check fails, so the hit object is not read after a ray
      // that met nothing.
      EXPECT_FALSE(blocked) << "at " << side << " m aside, " << height << " m up: " << hit.Object()->Name() << " at "
                            << hit.distance << " m";
    }
  }
}

TEST_F(Map0Test, walkingAheadFromSpawn_should_goFiftyMetresWithoutBeingStopped) {
  auto* fps = W().FindObjectOfType<FPSController>();
  ASSERT_NE(fps, nullptr);
  const Vec3 start = fps->GetTransform().Position();
  cc::ui::UISystem& ui = W().GetSystem<cc::ui::UISystem>();
  // Stands in for a stick pushed fully forward, and stays in force over all the frames until it is
  // cleared.
  ui.SetMoveOverride(cc::Vec2(0.0f, 1.0f));
  // The extra half second makes up for the start and for rounding down to whole frames. At a
  // walkSpeed of 8, for example, this gives 6.75 s, or 405 frames.
  const float seconds = 50.0f / fps->walkSpeed + 0.5f;
  for (int i = 0; i < int(seconds * 60.0f); ++i) W().Frame(1.0f / 60.0f);
  // Cleared before the checks, because the world is shared and the player would otherwise go on
  // walking in the next test.
  ui.SetMoveOverride(std::nullopt);
  const Vec3 end = fps->GetTransform().Position();
  EXPECT_GT(end.z - start.z, 49.0f);
  EXPECT_NEAR(end.x, start.x, 0.05f) << "walked straight, nothing to slide round";
}

// The move stick's knob shows W/A/S/D as it shows a finger, and comes back to the centre when
// they are let go; the player walks as the knob says.
TEST_F(Map0Test, walkingKeys_should_moveTheMoveSticksKnob) {
  auto* fps = W().FindObjectOfType<FPSController>();
  ASSERT_NE(fps, nullptr);
  cc::ui::Joystick* move = fps->MoveJoystick.Get();
  ASSERT_NE(move, nullptr);
  cc::ui::RectTransform* knob = move->handle.Get();
  ASSERT_NE(knob, nullptr);
  cc::Input& input = cc::Input::Instance();
  struct KeyCase {
    const char* key;
    cc::Vec2 direction;
  };
  // The four directions cancel out, so on open ground the player ends up near where the first key
  // found them.
  for (const KeyCase& c : {KeyCase{"W", {0.0f, 1.0f}}, KeyCase{"A", {-1.0f, 0.0f}}, KeyCase{"S", {0.0f, -1.0f}},
                           KeyCase{"D", {1.0f, 0.0f}}}) {
    const int code = int(cc::ScancodeFromName(c.key));
    // Taken anew for each key, since the previous one has already moved the player.
    const Vec3 before = ObjectsGL::_Player->GetTransform().Position();
    input.InjectKey(code, true);
    for (int i = 0; i < 10; ++i) W().Frame(1.0f / 60.0f);
    const cc::Vec2 shown = knob->anchoredPosition;
    EXPECT_GT(glm::length(shown), 10.0f) << c.key << ": the knob stays in the middle";
    // A dot product above 0.99 allows about 8 degrees between the knob's offset and the key's
    // direction.
    EXPECT_GT(glm::dot(glm::normalize(shown), c.direction), 0.99f) << c.key;
    EXPECT_GT(cc::Distance(ObjectsGL::_Player->GetTransform().Position(), before), 0.1f) << c.key << ": the player walks";
    // The key must be up before the next one goes down, or the two directions would mix. A single
    // frame has to be enough to bring the knob back.
    input.InjectKey(code, false);
    W().Frame(1.0f / 60.0f);
    EXPECT_LT(glm::length(knob->anchoredPosition), 1e-3f) << c.key << ": back in the middle once let go";
  }
}

}  // namespace
}  // namespace player_test
