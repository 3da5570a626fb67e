// The real city: spawn points in both lanes of every street between junctions, all registered as
// waypoints; parking spots by the kerbs of the north-south streets; the player's hand and spawn
// triggers; and traffic that comes and goes around a walking player, never more than six cars.
#include <gtest/gtest.h>

#include <set>

#include "engine/core/World.h"
#include "engine/navigation/NavAreas.h"
#include "engine/navigation/NavigationSystem.h"
#include "engine/physics/Collider.h"
#include "engine/ui/UISystem.h"
#include "Scripts/Bots/Car.h"
#include "Scripts/FPSController/HandPlayer.h"
#include "Scripts/Game/AlwaysSpawnCar.h"
#include "Scripts/Game/CityGenerator.h"
#include "Scripts/Game/SpawnCars.h"
#include "Scripts/Game/SpawnCarsController.h"
#include "Scripts/Game/TrafficPlaces.h"
#include "Scripts/ObjectsGL.h"
#include "TrafficFixture.h"
#include "game/player/Map0World.h"

namespace traffic_test {
namespace {

using cc::Vec3;

// The map is loaded once for the whole suite and the tests share that world. Most of them only
// read it; the walking test runs it on for 2400 frames, so a new test should not count on the
// state just after loading.
class CityTrafficTest : public ::testing::Test {
 protected:
  // The result is kept in a flag and asserted in SetUp, whose fatal failure makes GoogleTest skip
  // the test body. No test then touches a world that didn't load.
  static void SetUpTestSuite() {
    ResetTrafficGlobals();
    sLoaded = player_test::Map0World::Load(30);
  }
  static void TearDownTestSuite() {
    player_test::Map0World::Unload();
    ResetTrafficGlobals();
  }
  void SetUp() override { ASSERT_TRUE(sLoaded); }
  static cc::World& W() { return player_test::Map0World::W(); }

  static inline bool sLoaded = false;
};

TEST_F(CityTrafficTest, everyStreet_should_haveASpawnPointInEachLaneBetweenEveryTwoJunctions) {
  const CityGenerator* city = W().FindObjectOfType<CityGenerator>();
  ASSERT_NE(city, nullptr);
  SpawnCarsController* registry = ObjectsGL::_SpawnCarsController.Get();
  ASSERT_NE(registry, nullptr);
  const std::vector<SpawnCars*> points = W().FindObjectsOfType<SpawnCars>();
  std::set<cc::SceneObject*> waypoints;
  // Gathered as a set of objects, so each spawn point can be looked up whatever order the registry
  // holds them in.
  for (const cc::ObjectRef& r : registry->_Points) waypoints.insert(r.Get());
  const cc::NavigationSystem* nav = W().FindSystem<cc::NavigationSystem>();
  ASSERT_NE(nav, nullptr);
  for (SpawnCars* p : points) {
    EXPECT_EQ(p->_SpawnCarsController.Get(), registry);
    EXPECT_TRUE(waypoints.count(&p->Object()));
    cc::NavMeshHit hit;
    // Sampled over all areas on purpose: with a mask for Road alone, a point lying on a parking
    // strip could still find road nearby and pass.
    ASSERT_TRUE(nav->SamplePosition(p->GetTransform().Position(), 0.5f, cc::NavAreas::AllAreas, hit));
    EXPECT_EQ(hit.area, cc::NavAreas::Road) << p->Object().Name();
    ASSERT_NE(p->GetComponent<cc::Collider>(), nullptr);
    EXPECT_TRUE(p->GetComponent<cc::Collider>()->isTrigger);
  }
  // Both lanes of each street segment: a point on either side of its centre line.
  auto count = [&](bool alongX, float line, float from, float to, float side) {
    int n = 0;
    for (SpawnCars* p : points) {
      const Vec3 q = p->GetTransform().Position();
      // Signed distance from the centre line. Multiplied by side it is positive on the wanted
      // side: with the line at z = -108, a point at z = -110 gives -2, so side -1 sees 2 and side
      // 1 sees -2, which is left out.
      const float across = alongX ? q.z - line : q.x - line;
      const float along = alongX ? q.x : q.z;
      // The 0.5 m margin leaves out points on the centre line, which belong to neither lane; the
      // strict bounds along the street leave out those level with a crossing street's centre.
      if (across * side > 0.5f && across * side < TrafficPlaces::kCarriageHalf && along > from && along < to) ++n;
    }
    return n;
  };
  // Neighbouring north-south streets bound the segments of each east-west one, so n streets give n
  // - 1 segments. Writing i + 1 < size() also avoids the unsigned wrap of size() - 1 on an empty
  // list.
  for (size_t i = 0; i + 1 < city->streetsX.size(); ++i) {
    for (float z : city->streetsZ) {
      for (float side : {-1.0f, 1.0f}) EXPECT_GE(count(true, z, city->streetsX[i], city->streetsX[i + 1], side), 1) << z;
    }
  }
  for (size_t j = 0; j + 1 < city->streetsZ.size(); ++j) {
    for (float x : city->streetsX) {
      for (float side : {-1.0f, 1.0f}) EXPECT_GE(count(false, x, city->streetsZ[j], city->streetsZ[j + 1], side), 1) << x;
    }
  }
  // Each spawn point was found among the waypoints above, so equal counts make the two lists the
  // same, with no extra or repeated waypoint.
  EXPECT_EQ(registry->_Points.size(), points.size());
}

TEST_F(CityTrafficTest, carriageways_should_keepRoadToTheLanesAndParkingLanesByTheKerbs) {
  const cc::NavigationSystem* nav = W().FindSystem<cc::NavigationSystem>();
  ASSERT_NE(nav, nullptr);
  // The street the player starts by (x = -8), halfway along its block, and an east-west one.
  struct Probe {
    Vec3 at;
    int area;
  };
  // The probes bracket the lane's edge. About the street at x = -8, a point 1.5 m off the centre
  // is road, while points 4 m off on either side are walkable.
  for (const Probe& p : {Probe{{-8.0f, 0.0f, -27.0f}, cc::NavAreas::Road}, Probe{{-9.5f, 0.0f, -27.0f}, cc::NavAreas::Road},
                         Probe{{-12.0f, 0.0f, -27.0f}, cc::NavAreas::Walkable}, Probe{{-4.0f, 0.0f, -27.0f}, cc::NavAreas::Walkable},
                         Probe{{-70.0f, 0.0f, -108.5f}, cc::NavAreas::Road}, Probe{{-70.0f, 0.0f, -106.0f}, cc::NavAreas::Walkable}}) {
    cc::NavMeshHit hit;
    // The small radius keeps the answer local, so a probe can't be answered by the strip beside
    // it.
    ASSERT_TRUE(nav->SamplePosition(p.at, 0.3f, cc::NavAreas::AllAreas, hit)) << p.at.x << ", " << p.at.z;
    EXPECT_EQ(hit.area, p.area) << p.at.x << ", " << p.at.z;
  }
  // A car's way along the street keeps to the lanes, clear of the parked cars; people still cross.
  cc::NavMeshPath path;
  // The route has to turn from a north-south street into an east-west one using road alone. It
  // must be complete, since a partial path could keep to the lanes and still lead nowhere.
  ASSERT_TRUE(nav->CalculatePath({-6.5f, 0.0f, -50.0f}, {-100.0f, 0.0f, -108.5f}, cc::NavAreas::Mask("Road"), path));
  EXPECT_TRUE(path.complete);
  const CityGenerator* city = W().FindObjectOfType<CityGenerator>();
  // A corner passes if it lies on the carriageway of at least one street, in either direction; 5
  // cm of slack allows for the mesh's edges.
  auto onLanes = [city](const Vec3& c) {
    for (float x : city->streetsX)
      if (std::abs(c.x - x) <= TrafficPlaces::kCarriageHalf + 0.05f) return true;
    for (float z : city->streetsZ)
      if (std::abs(c.z - z) <= TrafficPlaces::kCarriageHalf + 0.05f) return true;
    return false;
  };
  for (const Vec3& c : path.corners) EXPECT_TRUE(onLanes(c)) << c.x << ", " << c.z;
  // Straight across the street at x = -8, from 6.5 m on one side to 6.5 m on the other, with all
  // areas allowed as for someone on foot.
  ASSERT_TRUE(nav->CalculatePath({-1.5f, 0.15f, -30.0f}, {-14.5f, 0.15f, -30.0f}, cc::NavAreas::AllAreas, path));
  EXPECT_TRUE(path.complete);
}

TEST_F(CityTrafficTest, parkingSpots_should_lieByTheKerbsOfTheNorthSouthStreets) {
  const CityGenerator* city = W().FindObjectOfType<CityGenerator>();
  const std::vector<AlwaysSpawnCar*> spots = W().FindObjectsOfType<AlwaysSpawnCar>();
  // One a block along each north-south street, less those that would stand across a yard's way in.
  const size_t blocks = city->streetsX.size() * (city->streetsZ.size() - 1);
  EXPECT_LE(spots.size(), blocks);
  // Whole-number arithmetic, multiplied before dividing: 42 blocks would need at least 33 spots.
  // Up to a fifth may be missing for the yards' entrances.
  EXPECT_GE(spots.size(), blocks * 8 / 10);
  for (AlwaysSpawnCar* s : spots) {
    const Vec3 q = s->GetTransform().Position();
    EXPECT_FALSE(city->IsClear(q.x, q.z, TrafficPlaces::kKeepClear)) << "a car parked across a clear area at " << q.x << ", " << q.z;
    // The offset is taken without its sign, so a spot by either kerb counts; the start value just
    // has to exceed any real distance.
    float nearest = 1e9f;
    for (float x : city->streetsX) nearest = std::min(nearest, std::abs(q.x - x));
    EXPECT_NEAR(nearest, TrafficPlaces::kKerbOffset, 1e-3f);  // parked along the street, clear of the kerb
  }
}

TEST_F(CityTrafficTest, player_should_carryTheHandAndTheSpawnTrigger) {
  cc::SceneObject* player = ObjectsGL::_Player.Get();
  ASSERT_NE(player, nullptr);
  ASSERT_NE(ObjectsGL::_HandPlayer.Get(), nullptr);
  EXPECT_TRUE(ObjectsGL::_HandPlayer->GetTransform().IsChildOf(player->GetTransform()));
  // A loop over no objects checks nothing, so this flag makes a missing trigger fail.
  bool found = false;
  for (cc::SceneObject* o : W().FindByTag("TriggerSpawn")) {
    found = true;
    EXPECT_TRUE(o->GetTransform().IsChildOf(player->GetTransform()));
    auto* sphere = o->GetComponent<cc::SphereCollider>();
    ASSERT_NE(sphere, nullptr);
    EXPECT_TRUE(sphere->isTrigger);
    EXPECT_GT(sphere->radius, 30.0f);
    // Kept under sixty metres, the distance at which a car is removed, so that a spawn point at
    // the sphere's rim isn't already out of range for the car it makes.
    EXPECT_LT(sphere->radius, 60.0f);
  }
  EXPECT_TRUE(found);
}

// Forty seconds of play at 60 frames a second, with the registry read after every frame so that a
// brief seventh car would not slip by.
TEST_F(CityTrafficTest, walkingPlayer_should_seeTrafficComeAndGoAndNeverMoreThanSixCars) {
  cc::ui::UISystem& ui = W().GetSystem<cc::ui::UISystem>();
  SpawnCarsController* registry = ObjectsGL::_SpawnCarsController.Get();
  ASSERT_NE(registry, nullptr);
  std::set<uint64_t> seen;
  size_t most = 0;
  for (int frame = 0; frame < 60 * 40; ++frame) {
    // The heading turns by 0.004 radians a frame, 9.6 in all or about one and a half turns, so the
    // player walks in a wide curve and meets new streets.
    const float a = float(frame) * 0.004f;
    ui.SetMoveOverride(cc::Vec2(std::sin(a), std::cos(a)));
    W().Frame(1.0f / 60.0f);
    most = std::max(most, registry->_Cars.size());
    for (const cc::ObjectRef& r : registry->_Cars) {
      // Ids are collected and not addresses, because a new car could be given the memory of a
      // removed one and would then be counted as the same.
      if (const cc::SceneObject* o = r.Get()) seen.insert(o->Id().Packed());
    }
  }
  // The world is shared by the suite, so the override must not stay on after the walk.
  ui.SetMoveOverride(std::nullopt);
  EXPECT_LE(most, 6u);
  // With at most six cars at a time, eight different ones mean that at least two appeared after
  // others had left.
  EXPECT_GE(seen.size(), 8u);  // cars come and go
  const Vec3 p = ObjectsGL::_Player->GetTransform().Position();
  for (Car* c : W().FindObjectsOfType<Car>()) {
    if (c->_DontDestory) continue;  // the mission's cars (delivery cars, ambulance, police car) stay anywhere
    // One metre over the removal distance, to allow for the movement of car and player since the
    // last check.
    EXPECT_LT(cc::Distance(c->GetTransform().Position(), p), 61.0f);
    EXPECT_NEAR(c->GetTransform().Position().y, 0.0f, 0.3f);
  }
}

}  // namespace
}  // namespace traffic_test
