// The mission objects of the real city: "Map0" built from the repository's content, headless.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/physics/Collider.h"
#include "engine/render/MeshRenderer.h"
#include "game/player/Map0World.h"
#include "Scripts/Bots/Car.h"
#include "Scripts/Game/AlwaysTask/TaskCars43.h"
#include "Scripts/Game/PhoneIco.h"
#include "Scripts/Game/TaskCircle.h"
#include "Scripts/Game/TaskSort/Task4trigger.h"
#include "Scripts/Game/TaskSort/TaskSort1.h"
#include "Scripts/Game/Tasks/MissionSteps.h"
#include "Scripts/Game/TeleportShop.h"

namespace story_test {
namespace {

using cc::Vec3;

// The city is built once and shared by all tests of the suite. They only read it, so they can run
// in any order; a test that moves or destroys something needs its own load, as in
// PoliceBlockMapTest.
class StoryMapTest : public ::testing::Test {
 protected:
  // No stage is saved before loading. A saved stage 5 left behind by another test would fail the
  // police block test below, because such a load finds the block already gone.
  static void SetUpTestSuite() { sLoaded = player_test::Map0World::Load(3); }
  static void TearDownTestSuite() { player_test::Map0World::Unload(); }
  // A fatal failure in `SetUp` skips the test body, so no test goes looking for objects in a city
  // that was not built.
  void SetUp() override { ASSERT_TRUE(sLoaded) << "Map0 did not build; see the messages above"; }
  static cc::World& W() { return player_test::Map0World::W(); }

  // Static because the suite's set-up runs without a fixture object, and each test gets a new one.
  static inline bool sLoaded = false;

  /// The trigger box (or, with `solid`, the blocking box) of an object contains `p` (boxes of the
  /// map are not rotated).
  static bool Contains(const cc::SceneObject& o, const Vec3& p, bool solid = false) {
    const auto* box = o.GetComponent<cc::BoxCollider>();
    // The kinds must match: by default only a trigger box counts, with `solid` only a blocking
    // one. An object without a box contains nothing.
    if (!box || box->isTrigger == solid) return false;
    const Vec3 c = o.GetTransform().TransformPoint(box->center);
    // Half the size in world units: a box 4 wide at scale 2 reaches 4 to each side of its centre.
    // Points exactly on a face count as inside.
    const Vec3 h = box->size * o.GetTransform().LossyScale() * 0.5f;
    return std::abs(p.x - c.x) <= h.x && std::abs(p.y - c.y) <= h.y && std::abs(p.z - c.z) <= h.z;
  }
};

TEST_F(StoryMapTest, phone_should_beOnTheHudAndRegistered) {
  auto phones = W().FindObjectsOfType<PhoneIco>(true);
  ASSERT_EQ(phones.size(), 1u);
  EXPECT_EQ(ObjectsGL::_PhoneIco.Get(), phones.front());
  EXPECT_TRUE(phones.front()->Object().ActiveInHierarchy());
}

TEST_F(StoryMapTest, stage0Marker_should_standAtTheGoalAndRiseAboveTheCity) {
  auto markers = W().FindObjectsOfType<TaskCircle>(true);
  ASSERT_EQ(markers.size(), 1u);
  cc::SceneObject& m = markers.front()->Object();
  EXPECT_TRUE(Contains(m, MissionSteps::kGoalStage0));
  EXPECT_TRUE(Contains(m, MissionSteps::kGoalStage0 + Vec3(2.0f, 0.5f, -2.0f))) << "a walk-in ring, not a point";
  // Highest top edge among the marker's meshes: a part centred at y = 25 with height 50 reaches
  // 50.
  float top = 0.0f;
  for (cc::MeshRenderer* r : m.GetComponentsInChildren<cc::MeshRenderer>()) {
    const Vec3 c = r->GetTransform().TransformPoint(r->offset);
    top = std::max(top, c.y + r->size.y * 0.5f);
  }
  EXPECT_GT(top, 46.0f) << "taller than the city's tallest buildings, so it shows from afar";
  for (cc::Collider* c : m.GetComponentsInChildren<cc::Collider>()) EXPECT_TRUE(c->isTrigger) << "nothing to bump into";
}

TEST_F(StoryMapTest, banditFight_should_coverTheStage4GoalWithThreeSpawnPoints) {
  auto fights = W().FindObjectsOfType<Task4trigger>(true);
  ASSERT_EQ(fights.size(), 1u);
  EXPECT_TRUE(Contains(fights.front()->Object(), MissionSteps::kGoalStage4));
  // The fight places its three bandits at the first three points, in order, so further entries are
  // allowed but these must be set. Fatal, since the loop indexes the list.
  ASSERT_GE(fights.front()->_PointSpawnBandits.size(), 3u);
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(fights.front()->_PointSpawnBandits[size_t(i)]) << "spawn point " << i;
}

TEST_F(StoryMapTest, teleports_should_leadOutsideEveryTeleportTrigger) {
  auto teleports = W().FindObjectsOfType<TeleportShop>(true);
  ASSERT_GE(teleports.size(), 2u) << "into the shop and back out";
  // Entering a trigger teleports the player, so a landing point inside one could send them
  // straight on, for instance out of the shop again. Each target is therefore tested against every
  // teleport, its own included.
  for (TeleportShop* t : teleports) {
    cc::SceneObject* target = t->_Teleport.Get();
    ASSERT_NE(target, nullptr) << t->Object().Name();
    for (TeleportShop* other : teleports)
      EXPECT_FALSE(Contains(other->Object(), target->GetTransform().Position()))
          << t->Object().Name() << " lands in " << other->Object().Name();
    // Nor inside a wall, a counter or any other solid box, from the feet to head height.
    for (cc::BoxCollider* box : W().FindObjectsOfType<cc::BoxCollider>())
      for (float h : {0.3f, 1.0f, 1.7f})
        EXPECT_FALSE(Contains(box->Object(), target->GetTransform().Position() + Vec3(0.0f, h, 0.0f), true))
            << t->Object().Name() << " lands in " << box->Object().Name();
  }
}

TEST_F(StoryMapTest, deliveryPoint_should_standBesideTheStage1GoalWithTwoSpawnLists) {
  auto points = W().FindObjectsOfType<TaskCars43>(true);
  ASSERT_EQ(points.size(), 1u);
  EXPECT_LT(cc::Distance(points.front()->GetTransform().Position(), MissionSteps::kGoalStage1), 30.0f);
  // Goes over pointers, so both lists are checked in place without being copied.
  for (const auto* list : {&points.front()->_SpawnsCar1, &points.front()->_SpawnsCar2}) {
    ASSERT_FALSE(list->empty());
    for (const cc::ObjectRef& p : *list) {
      // Fatal, because the next line reads the point's position.
      ASSERT_TRUE(p);
      EXPECT_FALSE(Contains(points.front()->Object(), p.Get()->GetTransform().Position())) << "a car waits away from the yard";
    }
  }
}

TEST_F(StoryMapTest, ambulance_should_waitOpenBehindTheHospitalGateAtAnyDistance) {
  const auto cars = W().FindObjectsOfType<Car>(true);
  // All cars share one component type, so the ambulance is picked out by its `_Name`, the same
  // name the police block test looks for.
  const auto it = std::find_if(cars.begin(), cars.end(), [](Car* c) { return c->_Name == "Car71"; });
  ASSERT_NE(it, cars.end());
  const Car& ambulance = **it;
  EXPECT_FALSE(ambulance._Lock);
  EXPECT_EQ(ambulance._DefaultState, 3);
  EXPECT_TRUE(ambulance._DontDestory);
  const cc::SceneObject* gate = W().FindByName("HospitalGate");
  ASSERT_NE(gate, nullptr);
  // The yard lies on the gate's +z side, so a larger z means behind the gate.
  EXPECT_GT(ambulance.GetTransform().Position().z, gate->GetTransform().Position().z) << "inside the yard";
}

TEST_F(StoryMapTest, policeBlock_should_closeTheRoadSouthWithBarrierAndPoliceCar) {
  auto blocks = W().FindObjectsOfType<TaskSort1>(true);
  ASSERT_EQ(blocks.size(), 1u);
  const TaskSort1& block = *blocks.front();
  ASSERT_TRUE(block._BlockWay);
  ASSERT_TRUE(block._PoliceCar);
  const cc::SceneObject* road = W().FindByName("RoadSouth");
  ASSERT_NE(road, nullptr);
  // The barrier spans the road along x, so the two centres must agree on that axis; z is left free
  // because the barrier may stand anywhere along the road.
  EXPECT_LT(std::abs(block._BlockWay.Get()->GetTransform().Position().x - road->GetTransform().Position().x), 1.0f);
  const auto* barrier = block._BlockWay.Get()->GetComponent<cc::BoxCollider>();
  ASSERT_NE(barrier, nullptr);
  EXPECT_FALSE(barrier->isTrigger) << "it blocks";
  EXPECT_GE(barrier->size.x, 10.0f) << "across the whole road";
  EXPECT_EQ(block._PoliceCar->_DefaultState, 3);
  for (const cc::ObjectRef& o : block._DestroyObjects) EXPECT_TRUE(o);
  // `ActiveSelf` asks for the object's own switch, so being hidden by an inactive parent is not
  // enough. The stage 5 load in PoliceBlockMapTest expects the barrier put aside to be visible.
  for (const cc::ObjectRef& o : block._ActivateObjects) {
    ASSERT_TRUE(o);
    EXPECT_FALSE(o.Get()->ActiveSelf()) << "shown only once the block is passed";
  }
}

}  // namespace
}  // namespace story_test
