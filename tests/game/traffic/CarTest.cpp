// A car on its own: removal by distance and at zero lives, the state table's writes and timers,
// parking, the latch once the player has driven it, and a car that is not on the road.
#include "TrafficFixture.h"

#include "engine/audio/AudioSource.h"

namespace traffic_test {
namespace {

using cc::Vec3;

constexpr int kIdle = 99;  // a state the table leaves alone: the car stands and only lives or goes

// One run of the removal test: where the car stands, whether it is exempt, and whether it should
// be gone after three frames.
struct DistanceCase {
  float distance;
  bool dontDestroy;
  bool removed;
};

// Found by GoogleTest through the argument's namespace, so a failure names the case in words and
// not as raw bytes.
void PrintTo(const DistanceCase& c, std::ostream* os) { *os << c.distance << " m" << (c.dontDestroy ? ", kept" : ""); }

// TrafficTest is already a fixture, so the parameter comes in through WithParamInterface;
// TestWithParam would add a second Test base.
class CarDistanceTest : public TrafficTest, public ::testing::WithParamInterface<DistanceCase> {};

// The distance is used as the car's z, so it is the true distance for a player at the origin. The
// idle state keeps the car from driving and changing it.
TEST_P(CarDistanceTest, carAtDistanceFromPlayer_should_goOnlyAtSixtyMetresUnlessKept) {
  BuildRoad(false);
  const DistanceCase c = GetParam();
  Car& car = MakeCar({0.0f, 0.0f, c.distance});
  car._DefaultState = kIdle;
  car._DontDestory = c.dontDestroy;
  // Once the car is removed the reference to it must not be used, so its fate is asked through
  // this handle.
  cc::ObjectRef o = &car.Object();
  Step(3);
  EXPECT_EQ(Gone(o), c.removed);
  EXPECT_EQ(CountExplosions(), 0);
}

// The first two cases pin the limit from both sides: exactly 60 goes, 59.9 stays. The third is far
// beyond it and stays through the flag alone.
INSTANTIATE_TEST_SUITE_P(Car, CarDistanceTest,
                         ::testing::Values(DistanceCase{60.0f, false, true}, DistanceCase{59.9f, false, false},
                                           DistanceCase{140.0f, true, false}),
                         [](const ::testing::TestParamInfo<DistanceCase>& i) {
                           // Test names may hold only letters, digits and underscores, so the
                           // distance is given in decimetres: 59.9 becomes at599dm, and 140 kept
                           // becomes at1400dmKept.
                           return "at" + std::to_string(int(i.param.distance * 10.0f)) + "dm" + (i.param.dontDestroy ? "Kept" : "");
                         });

// Two cars die in the same frame, one listed in the registry and one exempt from removal by
// distance. The lives 0 and -5 cover both the limit itself and a value below it.
TEST_F(TrafficTest, carAtZeroLives_should_explodeOnceAndLeaveTheLiveListInThatFrame) {
  BuildRoad(false);
  SpawnCarsController& registry = MakeRegistry({{0.0f, 0.0f, 40.0f}});
  Car& car = MakeCar({0.0f, 0.0f, 20.0f}, 43, &registry);
  Car& kept = MakeCar({0.0f, 0.0f, 140.0f}, 8);
  kept._DontDestory = true;
  kept._DefaultState = kIdle;
  Step(2);
  cc::ObjectRef o = &car.Object(), k = &kept.Object();
  // Copied before the fatal frame, because the transform goes with the car and the explosion's
  // place is compared with it later.
  const Vec3 at = car.GetTransform().Position();
  car._Lifes = 0;
  kept._Lifes = -5;
  Step();
  EXPECT_TRUE(Gone(o));
  EXPECT_TRUE(Gone(k));  // kept from removal by distance, not from the explosion
  EXPECT_TRUE(registry._Cars.empty());
  ASSERT_EQ(CountExplosions(), 2);
  // Ten further frames would show a second blast if a dying car were handled more than once.
  Step(10);
  EXPECT_EQ(CountExplosions(), 2);
  // Two explosions exist and their order isn't relied on, so it is enough that one of them lies
  // within a centimetre of the registered car.
  bool atCar = false;
  for (cc::SceneObject* e : world.FindAllByName("GrenadeExplosionFire")) {
    atCar = atCar || cc::Distance(e->GetTransform().Position(), at) < 0.01f;
    EXPECT_EQ(e->GetTransform().Rotation(), cc::IdentityQuat());
  }
  EXPECT_TRUE(atCar);
}

TEST_F(TrafficTest, explosionTemplateMissing_should_stillRemoveTheCar) {
  BuildRoad(false);
  std::filesystem::remove(content.Dir() / "content/templates/FX/GrenadeExplosionFire.json");
  // The cache has to go along with the file, or a template that was already loaded could still be
  // instantiated.
  cc::Content::ClearCache();
  Car& car = MakeCar({0.0f, 0.0f, 20.0f});
  car._DefaultState = kIdle;
  cc::ObjectRef o = &car.Object();
  Step();
  car._Lifes = 0;
  Step();
  EXPECT_TRUE(Gone(o));
}

TEST_F(TrafficTest, parkedCar_should_standWithEngineOffAndUndoSensorWritesNextFrame) {
  BuildRoad(false);
  Car& car = MakeParkedCar({2.0f, 0.0f, 20.0f});
  Step(3);
  const Vec3 at = car.GetTransform().Position();
  EXPECT_EQ(car._State, 3);
  EXPECT_TRUE(car._NavMeshAgent->isStopped);
  EXPECT_FALSE(car._AudioSource->Enabled());
  EXPECT_EQ(car._PointGo, Vec3(0.0f));  // no destination at start
  // The two-second timer outlasts the next frame by far, so a return to state 3 after one step
  // can't come from the timer running out.
  car._State = 1;  // as the sensor writes it for a person in front
  car._State1_Timer = 2.0f;
  Step();
  EXPECT_EQ(car._State, 3);
  Step(60);
  EXPECT_LT(cc::Distance(car.GetTransform().Position(), at), 0.05f);
}

// Frames last 1/64 s, as sixteen of them make a quarter second. The 0.5 s timer therefore spans 32
// frames, which the two blocks of sixteen cover: stopped after the first, driving after the
// second. 1/64 is exact in binary, so the countdown gathers no rounding error.
TEST_F(TrafficTest, yieldingCarWhoseTimerRunsOut_should_driveOnToItsOldWaypoint) {
  BuildRoad(false);
  SpawnCarsController& registry = MakeRegistry({{0.0f, 0.0f, 50.0f}, {0.0f, 0.0f, -50.0f}});
  Car& car = MakeCar({0.0f, 0.0f, 0.0f}, 16, &registry);
  Step(30);
  const Vec3 goal = car._PointGo;
  // The car must still be well short of its waypoint, or it could pick a new one on arrival and
  // the comparison with the old goal would mean nothing.
  ASSERT_GT(cc::Distance(car.GetTransform().Position(), goal), 3.0f);
  car._State = 1;
  car._State1_Timer = 0.5f;
  Step(16);  // a quarter of a second: stopped
  EXPECT_EQ(car._State, 1);
  EXPECT_TRUE(car._NavMeshAgent->isStopped);
  const Vec3 stoppedAt = car.GetTransform().Position();
  Step(16);  // the timer runs out in this second quarter
  EXPECT_EQ(car._State, 0);
  EXPECT_EQ(car._PointGo, goal);
  EXPECT_FALSE(car._NavMeshAgent->isStopped);
  // Compared on the ground plane only; the agent's destination may differ from the waypoint in
  // height.
  EXPECT_LT(std::hypot(car._NavMeshAgent->destination().x - goal.x, car._NavMeshAgent->destination().z - goal.z), 0.1f);
  Step(64);
  EXPECT_LT(cc::Distance(car.GetTransform().Position(), goal), cc::Distance(stoppedAt, goal) - 1.5f);
}

// State 2 halves the speed from 6 to 3 and state 4 stops the agent. A timer of 0.25 s is 16
// frames: 1 + 16 steps run past it in the first half, and 8 + 10 in the second, where the check
// after 8 falls in mid-halt. Both waypoints are far off, so arrival doesn't interfere.
TEST_F(TrafficTest, followingAndHaltedCars_should_slowOrStopThenResume) {
  BuildRoad(false);
  SpawnCarsController& registry = MakeRegistry({{0.0f, 0.0f, 60.0f}, {0.0f, 0.0f, -55.0f}});
  Car& car = MakeCar({0.0f, 0.0f, 0.0f}, 16, &registry);
  Step(10);
  car._State = 2;
  car._State2_Timer = 0.25f;
  Step();
  EXPECT_EQ(car._NavMeshAgent->speed, 3.0f);
  Step(16);
  EXPECT_EQ(car._State, 0);
  EXPECT_EQ(car._NavMeshAgent->speed, 6.0f);
  car._State = 4;
  car._State4_Timer = 0.25f;
  Step(8);
  EXPECT_TRUE(car._NavMeshAgent->isStopped);
  Step(10);
  EXPECT_EQ(car._State, 0);
  EXPECT_FALSE(car._NavMeshAgent->isStopped);
}

// The car starts 2 m from the point and has no goal of its own yet. With a single waypoint in the
// registry the choice is certain, so the goal can be compared exactly.
TEST_F(TrafficTest, cruisingCarNearItsWaypoint_should_takeANewOneFromTheMapRegistry) {
  BuildRoad(false);
  SpawnCarsController& registry = MakeRegistry({{0.0f, 0.0f, 20.0f}});
  ObjectsGL::_SpawnCarsController = &registry;
  Car& car = MakeCar({0.0f, 0.0f, 18.0f}, 5);  // no registry of its own: the map's one is used
  Step(2);
  EXPECT_EQ(car._PointGo, Vec3(0.0f, 0.0f, 20.0f));
  EXPECT_TRUE(car._NavMeshAgent->hasPath());
  EXPECT_EQ(car._NavMeshAgent->speed, 6.0f);
}

// One frame under the player's control sets _CarAny, and it stays set once control ends. The
// untouched timer is the proof that the table is off: ten frames of countdown would have taken
// about 0.16 s from it.
TEST_F(TrafficTest, carThePlayerDrove_should_driveItselfNoMore) {
  BuildRoad(false);
  SpawnCarsController& registry = MakeRegistry({{0.0f, 0.0f, 50.0f}});
  Car& car = MakeCar({0.0f, 0.0f, 10.0f}, 24, &registry);
  Step(2);
  car._PlayerControll = true;
  Step();
  EXPECT_TRUE(car._CarAny);
  car._PlayerControll = false;
  car._State = 1;
  car._State1_Timer = 2.0f;
  Step(10);
  EXPECT_EQ(car._State1_Timer, 2.0f);  // the table does not run
  EXPECT_TRUE(car._CarAny);
}

// The call must undo both things that hold the car: the exemption from removal and the parked
// default state. If the default stayed at 3, the next frames would park it again.
TEST_F(TrafficTest, goAnyPointBot_should_releaseAParkedCarIntoTraffic) {
  BuildRoad(false);
  SpawnCarsController& registry = MakeRegistry({{0.0f, 0.0f, 50.0f}});
  ObjectsGL::_SpawnCarsController = &registry;
  Car& car = MakeParkedCar({0.0f, 0.0f, 10.0f});
  car._DontDestory = true;
  Step(3);
  car._GoAnyPointBot();
  EXPECT_FALSE(car._DontDestory);
  EXPECT_EQ(car._DefaultState, 0);
  EXPECT_EQ(car._PointGo, Vec3(0.0f, 0.0f, 50.0f));
  Step(60);
  EXPECT_EQ(car._State, 0);
  EXPECT_GT(car.GetTransform().Position().z, 12.0f);
}

// The idle default state keeps the table from starting the agent again after the jump, so the 30
// frames show whether the car stays at the point or drifts towards its old goal.
TEST_F(TrafficTest, teleporteT_should_leaveTheCarStoppedAtThePoint) {
  BuildRoad(false);
  SpawnCarsController& registry = MakeRegistry({{0.0f, 0.0f, 50.0f}});
  Car& car = MakeCar({0.0f, 0.0f, 0.0f}, 60, &registry);
  car._DefaultState = kIdle;
  Step(2);
  car._TeleporteT({3.0f, 0.0f, 30.0f});
  EXPECT_TRUE(car._NavMeshAgent->isStopped);
  Step(30);
  EXPECT_LT(cc::Distance(car.GetTransform().Position(), {3.0f, 0.0f, 30.0f}), 0.25f);
}

TEST_F(TrafficTest, carBlockedOnItsWay_should_takeAnotherWaypointAfterThreeSeconds) {
  BuildRoad(false);
  SpawnCarsController& registry = MakeRegistry({{0.0f, 0.0f, 40.0f}, {0.0f, 0.0f, -40.0f}});
  ObjectsGL::_SpawnCarsController = &registry;
  // The centres are 2.6 m apart from -3.9 to 3.9 on a road that ends at x = 5 on either side.
  for (float x : {-3.9f, -1.3f, 1.3f, 3.9f}) MakeParkedCar({x, 0.0f, 12.0f});  // a wall across the road
  Car& car = MakeCar({0.0f, 0.0f, 0.0f}, 8, &registry);
  Step();
  // The first pick could have been either waypoint, so the goal beyond the wall is set by hand, on
  // the car and on its agent alike.
  car._PointGo = {0.0f, 0.0f, 40.0f};
  car._NavMeshAgent->SetDestination(car._PointGo);
  // The car keeps its own copy of the goal, so erasing the point doesn't turn it round at once; it
  // only makes the next choice certain.
  registry._Points.erase(registry._Points.begin());  // the only way on is back
  Wait(2.0f);
  EXPECT_EQ(car._PointGo, Vec3(0.0f, 0.0f, 40.0f));  // blocked, but not for long enough yet
  EXPECT_LT(car.GetTransform().Position().z, 9.0f);
  int frames = 0;
  // Waits for the goal to change and not for a fixed time, as the moment depends on when the car
  // came to a stand. The cap of eight seconds ends the loop if it never changes.
  while (car._PointGo.z > 0.0f && frames < 64 * 8) {
    Step();
    ++frames;
  }
  EXPECT_EQ(car._PointGo, Vec3(0.0f, 0.0f, -40.0f));
  Wait(5.0f);
  EXPECT_LT(car.GetTransform().Position().z, 0.0f);  // on its way back
}

struct OffRoadCase {
  float x;      // start beside the road (which ends at x = 5)
  bool kept;    // put on the road, or removed
};

void PrintTo(const OffRoadCase& c, std::ostream* os) { *os << "x = " << c.x; }

class OffRoadTest : public TrafficTest, public ::testing::WithParamInterface<OffRoadCase> {};

// With the road's edge at x = 5 the starts lie 6, 14 and 25 m off it: the first is within reach of
// a warp, the other two are not. A car that can't be placed leaves the registry too, and without
// an explosion.
TEST_P(OffRoadTest, carStartedOffTheRoad_should_beWarpedOntoItWithinTenMetresOrGo) {
  BuildRoad(false);
  SpawnCarsController& registry = MakeRegistry({{0.0f, 0.0f, 40.0f}});
  Car& car = MakeCar({GetParam().x, 0.0f, 10.0f}, 8, &registry);
  cc::ObjectRef o = &car.Object();
  Step(40);
  EXPECT_EQ(CountExplosions(), 0);
  if (!GetParam().kept) {
    EXPECT_TRUE(Gone(o));
    EXPECT_TRUE(registry._Cars.empty());
    return;
  }
  // From here on the car itself is read, so the test has to stop if it is gone.
  ASSERT_FALSE(Gone(o));
  EXPECT_LE(std::abs(car.GetTransform().Position().x), kRoadHalfWidth + 0.1f);
  EXPECT_GT(car.GetTransform().Position().z, 11.0f);  // on its way, not spinning in place
}

INSTANTIATE_TEST_SUITE_P(Car, OffRoadTest, ::testing::Values(OffRoadCase{11.0f, true}, OffRoadCase{19.0f, false},
                                                              OffRoadCase{30.0f, false}),
                         [](const ::testing::TestParamInfo<OffRoadCase>& i) { return "x" + std::to_string(int(i.param.x)); });

// Crowd joins and leaves counted from the navigation system's crowd observer.
struct CrowdChurn {
  int added = 0, removed = 0;
  // The observer holds a pointer to this object, so it has to be taken off the navigation system
  // before the object goes out of scope.
  void Watch(cc::World& w) {
    w.GetSystem<cc::NavigationSystem>().SetCrowdObserver([this](const cc::NavigationSystem::CrowdCall& call) {
      if (call.kind == cc::NavigationSystem::CrowdCall::AddAgent) ++added;
      if (call.kind == cc::NavigationSystem::CrowdCall::RemoveAgent) ++removed;
    });
  }
};

// Standing still (parked, or yielding for two seconds) keeps the agent in the crowd where it is:
// no leave and join again every frame.
TEST_F(TrafficTest, parkedAndYieldingCars_should_stayInTheCrowdWhileTheyStand) {
  BuildRoad(false);
  SpawnCarsController& registry = MakeRegistry({{0.0f, 0.0f, 50.0f}, {0.0f, 0.0f, -50.0f}});
  Car& parked = MakeParkedCar({3.0f, 0.0f, -20.0f});
  Car& yielding = MakeCar({0.0f, 0.0f, 0.0f}, 16, &registry);
  Step(10);
  // An agent that never got onto the mesh would cause no joins or leaves, and the counts below
  // would pass for the wrong reason.
  ASSERT_TRUE(parked._NavMeshAgent->isOnNavMesh());
  yielding._State = 1;
  // 1.5 s is 96 frames, more than the 60 run below, so the car is still yielding when the counts
  // are read.
  yielding._State1_Timer = 1.5f;
  // Counting starts after the first ten frames, so the joins made when the cars were set up are
  // left out.
  CrowdChurn churn;
  churn.Watch(world);
  Step(60);
  EXPECT_EQ(parked._State, 3);
  EXPECT_EQ(yielding._State, 1);
  EXPECT_LE(churn.added, 1) << "the yielding car stops once";
  // Each join is paired with a leave, so both cars end in the crowd as they began; a car cycling
  // every frame would bring the counts to about 60.
  EXPECT_EQ(churn.removed, churn.added);
  world.GetSystem<cc::NavigationSystem>().SetCrowdObserver({});
  EXPECT_LT(cc::Distance(parked.GetTransform().Position(), {3.0f, 0.0f, -20.0f}), 0.5f);
}

}  // namespace
}  // namespace traffic_test
