// Spawning around the player: the cap, the three-second gate, the 30 m rule, the periodic check
// every 40 frames with its bearing and its removal at 60 m, parking spots, and other tags.
#include "TrafficFixture.h"

#include <set>

#include "Scripts/Game/AlwaysSpawnCar.h"
#include "Scripts/Game/SpawnCars.h"
#include "Scripts/Game/SpawnCarsUpdate.h"

namespace traffic_test {
namespace {

using cc::Vec3;

// Drives spawn points and parking spots mostly by handing a tagged collider straight to
// OnTriggerEnter, then reads the registry, the cars in the world and the check component on the
// point. A fresh point's gate stamp is 0 and is held against world time, so its gate opens only
// once the world has run three seconds. Tests that want a car at the first entry therefore wait
// 3.2 s, while others enter early to attach the periodic check without spawning. Points are placed
// relative to the player, who must have settled on the ground first.
class SpawnTest : public TrafficTest {
 protected:
  void SetUp() override {
    TrafficTest::SetUp();
    BuildRoad(false);
    registry = &MakeRegistry();
    Step(30);  // the player settles on the ground
    waker = &world.CreateObject("TriggerSpawn");
    waker->SetTag("TriggerSpawn");
    waker->GetTransform().SetPosition({0.0f, -50.0f, 0.0f});  // out of everyone's way
    wakerCollider = waker->AddComponent<cc::SphereCollider>();
    wakerCollider->isTrigger = true;
    stranger = &world.CreateObject("Stranger");
    stranger->GetTransform().SetPosition({0.0f, -50.0f, 0.0f});
    strangerCollider = stranger->AddComponent<cc::SphereCollider>();
    strangerCollider->isTrigger = true;
  }

  /// A spawn point at `offset` from the player, standing where the player stands.
  SpawnCars& MakePoint(Vec3 offset) {
    // The offset is added to the settled player's position, so both share one height and an offset
    // of 30 along z is a distance of 30 m, which the boundary tests depend on.
    cc::SceneObject& o = world.CreateObject("CarSpawn");
    o.GetTransform().SetPosition(player->GetTransform().Position() + offset);
    auto* box = o.AddComponent<cc::BoxCollider>();
    box->isTrigger = true;
    box->size = Vec3(4.0f);
    auto* point = o.AddComponent<SpawnCars>();
    point->_SpawnCarsController = registry;
    return *point;
  }
  // Takes a world position, unlike MakePoint, and adds no collider: a test must call
  // OnTriggerEnter itself or add a trigger box before physics can wake the spot.
  AlwaysSpawnCar& MakeSpot(Vec3 at) {
    cc::SceneObject& o = world.CreateObject("Parking");
    o.GetTransform().SetPosition(at);
    return *o.AddComponent<AlwaysSpawnCar>();
  }
  // Counts parked cars as well, which the registry does not list, so this can exceed
  // registry->_Cars.size().
  int CountCars() const { return int(world.FindObjectsOfType<Car>(true).size()); }
  static bool HasCheck(const SpawnCars& p) { return p.Object().GetComponent<SpawnCarsUpdate>() != nullptr; }

  SpawnCarsController* registry = nullptr;
  cc::SceneObject* waker = nullptr;
  cc::Collider* wakerCollider = nullptr;
  cc::SceneObject* stranger = nullptr;
  cc::Collider* strangerCollider = nullptr;
};

TEST_F(SpawnTest, entryWithSixLiveCars_should_neitherSpawnNorAttachACheck) {
  // Six cars at z = 10, 16, ... 40 fill the cap exactly.
  for (int i = 0; i < 6; ++i) MakeCar({0.0f, 0.0f, 10.0f + float(i) * 6.0f}, 8, registry)._DefaultState = 99;
  // With the gate open and the point 45 m away, the cap is the one rule left that can refuse the
  // spawn.
  Wait(3.2f);
  SpawnCars& point = MakePoint({0.0f, 0.0f, -45.0f});
  Step();
  point.OnTriggerEnter(*wakerCollider);
  Step();
  EXPECT_EQ(CountCars(), 6);
  EXPECT_FALSE(HasCheck(point));
  EXPECT_EQ(point._SpawnCarsUpdate.Get(), nullptr);
}

TEST_F(SpawnTest, spawnedCar_should_standAtThePointWithIdentityRotationAndBeRegistered) {
  Wait(3.2f);
  SpawnCars& point = MakePoint({1.0f, 0.0f, -45.0f});
  Step();
  const Vec3 at = point.GetTransform().Position();
  point.OnTriggerEnter(*wakerCollider);
  ASSERT_EQ(registry->_Cars.size(), 1u);
  cc::SceneObject* car = registry->_Cars[0].Get();
  ASSERT_NE(car, nullptr);
  EXPECT_EQ(car->GetTransform().Position(), at);
  EXPECT_EQ(car->GetTransform().Rotation(), cc::IdentityQuat());
  EXPECT_EQ(car->GetComponent<Car>()->_SpawnCarsController.Get(), registry);
  const std::set<int> numbers{8, 16, 60, 43, 5, 24};
  EXPECT_TRUE(numbers.count(point._NameRandom));
  EXPECT_EQ(car->Name(), "Car" + std::to_string(point._NameRandom));
  EXPECT_TRUE(HasCheck(point));
  // The distance is the straight line to the player, not the z gap: offsets 1 and 45 give about
  // 45.01.
  EXPECT_NEAR(point._DistanceToPlayer, std::hypot(1.0f, 45.0f), 1e-3f);
}

TEST_F(SpawnTest, twoEntriesWithinThreeSeconds_should_spawnOneCar) {
  Wait(3.2f);
  SpawnCars& point = MakePoint({0.0f, 0.0f, 45.0f});  // in front: the periodic check never spawns
  Step();
  point.OnTriggerEnter(*wakerCollider);
  // 2.5 s after the first spawn is refused; the further 0.7 s makes 3.2 s and passes. The refused
  // entry must not restart the gate, or the third one would come only 0.7 s after it and fail.
  Wait(2.5f);
  point.OnTriggerEnter(*wakerCollider);
  EXPECT_EQ(registry->_Cars.size(), 1u);
  Wait(0.7f);
  point.OnTriggerEnter(*wakerCollider);
  EXPECT_EQ(registry->_Cars.size(), 2u);
  EXPECT_EQ(world.FindObjectsOfType<SpawnCarsUpdate>().size(), 1u);  // never a second check
}

TEST_F(SpawnTest, pointThirtyMetresAway_should_spawnNothingButRestartItsGate) {
  Wait(3.2f);
  SpawnCars& point = MakePoint({0.0f, 0.0f, 30.0f});
  Step();
  point.OnTriggerEnter(*wakerCollider);
  EXPECT_EQ(CountCars(), 0);
  EXPECT_FLOAT_EQ(point._DistanceToPlayer, 30.0f);
  const float stamp = point._TimeLeft;
  // The stamp holds the time of the attempt, past 3.2 s here, although no car came of it.
  EXPECT_GT(stamp, 3.0f);
  point.GetTransform().SetPosition(point.GetTransform().Position() + Vec3(0.0f, 0.0f, 15.0f));
  Wait(1.0f);
  point.OnTriggerEnter(*wakerCollider);  // now far enough, but the gate was consumed
  EXPECT_EQ(CountCars(), 0);
  // 1.0 s plus 2.1 s makes 3.1 s since the stamp, so the gate is open again and the point, now 45
  // m away, spawns.
  Wait(2.1f);
  point.OnTriggerEnter(*wakerCollider);
  EXPECT_EQ(CountCars(), 1);
}

TEST_F(SpawnTest, periodicCheckAtExactlyThirtyMetresBehind_should_tryButNotSpawn) {
  SpawnCars& point = MakePoint({0.0f, 0.0f, -30.0f});
  Step();
  point.OnTriggerEnter(*wakerCollider);  // before three seconds: check attached, gate closed
  ASSERT_TRUE(HasCheck(point));
  EXPECT_EQ(point._TimeLeft, 0.0f);
  // Runs past the three-second mark with room for more checks, which come every 40 frames, or
  // 0.625 s at 1/64 s a frame.
  Wait(3.5f);
  SpawnCarsUpdate* check = point._SpawnCarsUpdate.Get();
  ASSERT_NE(check, nullptr);
  EXPECT_FLOAT_EQ(check->_DistanceToPlayer, 30.0f);
  EXPECT_FLOAT_EQ(check->_Angle, 180.0f);
  EXPECT_GE(point._TimeLeft, 3.0f);  // an attempt ran and passed the gate
  EXPECT_EQ(CountCars(), 0);         // ... but 30 m is not more than 30 m
}

struct BearingCase {
  float degrees;  // from the player's forward
  bool spawns;
};

void PrintTo(const BearingCase& c, std::ostream* os) { *os << c.degrees << " degrees"; }

// Inherits the whole spawn fixture, so the cases get the same player, registry and waker as the
// plain tests.
class SpawnBearingTest : public SpawnTest, public ::testing::WithParamInterface<BearingCase> {};

TEST_P(SpawnBearingTest, periodicCheck_should_spawnOnlyBesideOrBehindThePlayer) {
  const float a = GetParam().degrees * cc::kDeg2Rad;
  // At 90 degrees the float cosine is not exactly zero, which would put the point a hair off the
  // boundary, so that offset is written out. The 45 m radius lies beyond the 30 m spawn limit and
  // inside the 60 m removal limit, leaving the bearing to decide.
  const Vec3 offset = GetParam().degrees == 90.0f ? Vec3(45.0f, 0.0f, 0.0f) : Vec3(45.0f * std::sin(a), 0.0f, 45.0f * std::cos(a));
  SpawnCars& point = MakePoint(offset);
  Step();
  point.OnTriggerEnter(*wakerCollider);  // attaches the check; the gate is still closed
  Wait(8.0f);
  EXPECT_EQ(point._NameRandom != 0, GetParam().spawns);  // set by a spawn (the car may be off the road and gone)
}

INSTANTIATE_TEST_SUITE_P(Spawn, SpawnBearingTest,
                         ::testing::Values(BearingCase{0.0f, false}, BearingCase{60.0f, false}, BearingCase{89.0f, false},
                                           BearingCase{90.0f, true}, BearingCase{135.0f, true}, BearingCase{180.0f, true}),
                         [](const ::testing::TestParamInfo<BearingCase>& i) {
                           // Test names allow no dots or signs, so the angle is cut to a whole
                           // number, as in deg90. Two cases with the same whole part would clash.
                           return "deg" + std::to_string(int(i.param.degrees));
                         });

TEST_F(SpawnTest, checkFindingThePlayerSixtyMetresAway_should_goAndComeBackAtTheNextEntry) {
  SpawnCars& point = MakePoint({0.0f, 0.0f, 70.0f});
  Step();
  point.OnTriggerEnter(*wakerCollider);
  ASSERT_TRUE(HasCheck(point));
  // The check runs on a 40-frame period; the extra frame gives it room to find the player 70 m off
  // and be removed.
  Step(41);
  EXPECT_FALSE(HasCheck(point));
  EXPECT_EQ(point._SpawnCarsUpdate.Get(), nullptr);
  point.OnTriggerEnter(*wakerCollider);
  EXPECT_TRUE(HasCheck(point));
}

TEST_F(SpawnTest, otherColliders_should_changeNothingAtSpawnPointsAndParkingSpots) {
  // The gate is open and the point is 45 m behind the player, so only the collider's tag can hold
  // the spawn back.
  Wait(3.2f);
  SpawnCars& point = MakePoint({0.0f, 0.0f, -45.0f});
  AlwaysSpawnCar& spot = MakeSpot({3.0f, 0.0f, 10.0f});
  Step();
  for (const char* tag : {"Untagged", "Player", "Car", "Bots"}) {
    stranger->SetTag(tag);
    point.OnTriggerEnter(*strangerCollider);
    spot.OnTriggerEnter(*strangerCollider);
  }
  EXPECT_EQ(CountCars(), 0);
  EXPECT_FALSE(HasCheck(point));
  // An untouched stamp shows the tag is tested before the gate: a stranger must not use up the
  // three seconds.
  EXPECT_EQ(point._TimeLeft, 0.0f);
}

TEST_F(SpawnTest, parkingSpot_should_parkOneUnlockedCarOutsideTheCapAndAnotherOnlyWhenItIsGone) {
  for (int i = 0; i < 6; ++i) MakeCar({0.0f, 0.0f, 10.0f + float(i) * 6.0f}, 8, registry)._DefaultState = 99;
  AlwaysSpawnCar& spot = MakeSpot({3.5f, 0.0f, -12.0f});
  Step();
  spot.OnTriggerEnter(*wakerCollider);  // six live registered cars do not stop a parking spot
  cc::SceneObject* parked = spot._Car.Get();
  ASSERT_NE(parked, nullptr);
  // 43 is missing here, though spawn points may draw it.
  const std::set<int> numbers{8, 16, 60, 5, 24};
  EXPECT_TRUE(numbers.count(spot._NameRandom));
  EXPECT_EQ(parked->GetTransform().Position(), Vec3(3.5f, 0.0f, -12.0f));
  EXPECT_EQ(parked->GetTransform().Rotation(), cc::IdentityQuat());
  Car* car = parked->GetComponent<Car>();
  EXPECT_EQ(car->_DefaultState, 3);
  EXPECT_FALSE(car->_Lock);
  EXPECT_EQ(car->_NavMeshAgent->areaMask, -1);
  EXPECT_EQ(car->_SpawnCarsController.Get(), nullptr);
  EXPECT_EQ(registry->_Cars.size(), 6u);
  spot.OnTriggerEnter(*wakerCollider);
  EXPECT_EQ(spot._Car.Get(), parked);
  // Six registered cars plus the parked one; the second entry added nothing because the spot still
  // holds its car.
  EXPECT_EQ(CountCars(), 7);
  // Running out of lives removes the car on the next frame, which empties the spot's reference and
  // frees it for another.
  car->_Lifes = 0;
  Step();
  EXPECT_EQ(spot._Car.Get(), nullptr);
  spot.OnTriggerEnter(*wakerCollider);
  EXPECT_NE(spot._Car.Get(), nullptr);
}

TEST_F(SpawnTest, sphereTravellingWithThePlayer_should_wakePointsThroughThePhysics) {
  // Parented at the player's centre, the 45 m sphere moves along with them. It is brought up from
  // its resting place at y = -50 before any point exists.
  waker->GetTransform().SetParent(&player->GetTransform(), false);
  waker->GetTransform().SetLocalPosition(Vec3(0.0f));
  waker->AddComponent<cc::Rigidbody>()->isKinematic = true;
  static_cast<cc::SphereCollider*>(wakerCollider)->radius = 45.0f;
  Wait(3.2f);
  // 40 m is within the sphere and beyond the 30 m limit. The far point's box is 4 m wide, so its
  // nearest face at 88 m stays out of reach.
  SpawnCars& near = MakePoint({0.0f, 0.0f, -40.0f});
  SpawnCars& far = MakePoint({0.0f, 0.0f, -90.0f});
  AlwaysSpawnCar& spot = MakeSpot({3.5f, 0.0f, -30.0f});
  spot.Object().AddComponent<cc::BoxCollider>()->isTrigger = true;
  Step(3);
  // One car only: the far point was never entered, and the parked car is not registered.
  EXPECT_EQ(registry->_Cars.size(), 1u);
  EXPECT_TRUE(HasCheck(near));
  EXPECT_FALSE(HasCheck(far));
  EXPECT_NE(spot._Car.Get(), nullptr);
}

}  // namespace
}  // namespace traffic_test
