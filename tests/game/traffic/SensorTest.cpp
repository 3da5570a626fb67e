// The shared car sensor: what each kind of contact tells the car it stands for, and the traffic
// registry moving it from car to car, wrapping its index and never counting dead cars.
#include "TrafficFixture.h"

namespace traffic_test {
namespace {

using cc::Vec3;

struct ContactCase {
  const char* tag;
  bool withCar;         // the touching object carries a Car
  bool playerDrivesIt;  // ... which the player drives
  int state;            // state of the sensed car afterwards (0: untouched)
  float timer;          // the matching timer
};

void PrintTo(const ContactCase& c, std::ostream* os) {
  *os << c.tag << (c.withCar ? " with a car" : "") << (c.playerDrivesIt ? " the player drives" : "");
}

class SensorContactTest : public TrafficTest, public ::testing::WithParamInterface<ContactCase> {};

TEST_P(SensorContactTest, contactAhead_should_setTheSensedCarsStateAndTimer) {
  BuildRoad(false);
  SpawnCarsController& registry = MakeRegistry({{0.0f, 0.0f, 60.0f}});
  Car& sensed = MakeCar({0.0f, 0.0f, 0.0f}, 16, &registry);
  Step(2);
  CarRigidBody* sensor = registry._CarRigidBody.Get();
  ASSERT_NE(sensor, nullptr);
  ASSERT_EQ(sensor->_Car.Get(), &sensed);

  const ContactCase c = GetParam();
  cc::SceneObject* other = nullptr;
  if (c.withCar) {
    Car& ahead = MakeCar({0.0f, 0.0f, 30.0f}, 8);
    ahead._DefaultState = 99;
    ahead._PlayerControll = c.playerDrivesIt;
    other = &ahead.Object();
  } else {
    other = &world.CreateObject("Thing");
    other->SetTag(c.tag);
    other->AddComponent<cc::BoxCollider>();
  }
  sensed._State = 0;
  sensor->Sense(*other->GetComponent<cc::Collider>());
  EXPECT_EQ(sensed._State, c.state);
  const float timers[] = {0.0f, sensed._State1_Timer, sensed._State2_Timer, 0.0f, sensed._State4_Timer};
  if (c.state > 0) {
    EXPECT_EQ(timers[c.state], c.timer);
  }
}

INSTANTIATE_TEST_SUITE_P(Sensor, SensorContactTest,
                         ::testing::Values(ContactCase{"Player", false, false, 1, 2.0f},
                                           ContactCase{"Bots", false, false, 1, 2.0f},
                                           ContactCase{"Car", true, false, 2, 2.0f},
                                           ContactCase{"Car", true, true, 4, 2.0f},
                                           ContactCase{"Car", false, false, 2, 2.0f},  // a tagged collider without a Car
                                           ContactCase{"Untagged", false, false, 0, 0.0f},
                                           ContactCase{"TriggerSpawn", false, false, 0, 0.0f}),
                         [](const ::testing::TestParamInfo<ContactCase>& i) {
                           return std::string(i.param.tag) + (i.param.withCar ? "WithCar" : "") + (i.param.playerDrivesIt ? "Driven" : "");
                         });

TEST_F(TrafficTest, sensorWhoseCarIsGone_should_ignoreContacts) {
  BuildRoad(false);
  cc::SceneObject& o = world.CreateObject("Sensor");
  auto* sensor = o.AddComponent<CarRigidBody>();
  {
    Car& car = MakeCar({0.0f, 0.0f, 10.0f});
    sensor->_Car = &car;
    world.Destroy(&car.Object());
  }
  Step();
  cc::SceneObject& person = world.CreateObject("Person");
  person.SetTag("Bots");
  EXPECT_NO_FATAL_FAILURE(sensor->Sense(*person.AddComponent<cc::BoxCollider>()));
  EXPECT_EQ(sensor->_Car.Get(), nullptr);
}

TEST_F(TrafficTest, personOnTheRoadAhead_should_makeTheCarYieldThroughThePhysics) {
  BuildRoad(false);
  SpawnCarsController& registry = MakeRegistry({{0.0f, 0.0f, 80.0f}});
  Car& car = MakeCar({0.0f, 0.0f, -10.0f}, 60, &registry);
  cc::SceneObject& person = world.CreateObject("Person");
  person.SetTag("Bots");
  person.GetTransform().SetPosition({0.0f, 0.0f, -3.0f});
  auto* body = person.AddComponent<cc::CapsuleCollider>();
  body->center = {0.0f, 1.0f, 0.0f};
  bool yielded = false;
  for (int i = 0; i < 20 && !yielded; ++i) {
    Step();
    yielded = car._State == 1;
  }
  EXPECT_TRUE(yielded);
  EXPECT_GT(car._State1_Timer, 1.5f);
}

TEST_F(TrafficTest, registry_should_visitOneCarPerFrameInTurnAndWrapAfterRemovals) {
  BuildRoad(false);
  SpawnCarsController& registry = MakeRegistry({{0.0f, 0.0f, 60.0f}});
  Car* cars[3] = {&MakeCar({0.0f, 0.0f, 0.0f}, 5, &registry), &MakeCar({2.0f, 0.0f, 20.0f}, 8, &registry),
                  &MakeCar({-2.0f, 0.0f, 40.0f}, 24, &registry)};
  for (Car* c : cars) c->_DefaultState = 99;
  Step();  // the registry starts and makes its sensor, then visits the first car
  CarRigidBody* sensor = registry._CarRigidBody.Get();
  ASSERT_NE(sensor, nullptr);
  for (int round = 0; round < 2; ++round) {
    for (int i = 0; i < 3; ++i) {
      if (round + i > 0) Step();
      EXPECT_EQ(sensor->_Car.Get(), cars[i]) << "round " << round << " car " << i;
      EXPECT_EQ(sensor->GetTransform().Position(), cars[i]->GetTransform().Position());
    }
  }
  EXPECT_EQ(registry._CountIndex, 3);
  // Two cars go (one by removal, one destroyed from outside): the index wraps to the one left.
  cars[2]->_Lifes = 0;
  world.Destroy(&cars[1]->Object());
  Step();
  EXPECT_EQ(registry._Cars.size(), 1u);
  EXPECT_EQ(sensor->_Car.Get(), cars[0]);
  EXPECT_EQ(registry._CountIndex, 1);
  Step();
  EXPECT_EQ(sensor->_Car.Get(), cars[0]);
}

TEST_F(TrafficTest, destroyedCars_should_neverHoldASlotOfTheCap) {
  BuildRoad(false);
  SpawnCarsController& registry = MakeRegistry({{0.0f, 0.0f, 60.0f}});
  std::vector<cc::SceneObject*> cars;
  for (int i = 0; i < 6; ++i) {
    Car& c = MakeCar({0.0f, 0.0f, float(i) * 8.0f}, 16, &registry);
    c._DefaultState = 99;
    cars.push_back(&c.Object());
  }
  Step();
  EXPECT_FALSE(registry._CountCars());
  world.Destroy(cars[3]);  // gone without telling the registry
  EXPECT_TRUE(registry._CountCars());
  Step();
  EXPECT_EQ(registry._Cars.size(), 5u);
  registry._RemoveCars(cars[0]);
  registry._RemoveCars(cars[0]);  // absent the second time: nothing
  EXPECT_EQ(registry._Cars.size(), 4u);
}

}  // namespace
}  // namespace traffic_test

namespace traffic_test {
namespace {

struct LaneCase {
  const char* name;
  float framesPerSecond;
  bool driven;  // the obstacle is the player's car (else a person)
};

class SensorTurnTest : public TrafficTest, public ::testing::WithParamInterface<LaneCase> {};

}  // namespace

// Six registered cars drive up one lane, each with something standing 12 m ahead of it. Every one
// must be sensed in its turn, whatever the frame rate, and stop short; before the sensor read its
// contacts at once, the car whose turn fell on the frame without a physics step at 60 frames a
// second never sensed anything and drove straight through.
TEST_P(SensorTurnTest, sixMovingCars_should_eachStopBehindWhatStandsInTheirLane) {
  const LaneCase c = GetParam();
  BuildRoad(false);
  PlacePlayer({12.0f, 0.0f, 0.0f});  // off the road, within 60 m of every car
  SpawnCarsController& registry = MakeRegistry({{0.0f, 0.0f, 58.0f}});
  const int numbers[] = {8, 16, 60, 43, 5, 24};
  std::vector<cc::Ref<Car>> cars;
  std::vector<float> obstacleZ;
  for (int i = 0; i < 6; ++i) {
    const float z = -54.0f + 18.0f * float(i);
    cars.emplace_back(&MakeCar({0.0f, 0.0f, z}, numbers[i], &registry));
    obstacleZ.push_back(z + 12.0f);
    if (c.driven) {
      Car& standing = MakeCar({0.0f, 0.0f, z + 12.0f}, 8);
      standing._PlayerControll = true;
      standing._NavMeshAgent->SetEnabled(false);
    } else {
      cc::SceneObject& person = world.CreateObject("Person");
      person.SetTag("Bots");
      person.GetTransform().SetPosition({0.0f, 0.0f, z + 12.0f});
      person.AddComponent<cc::CapsuleCollider>()->center = {0.0f, 1.0f, 0.0f};
    }
  }
  std::vector<float> furthest(6, -1000.0f);
  std::vector<bool> sensed(6, false);
  const int frames = int(4.0f * c.framesPerSecond);
  for (int f = 0; f < frames; ++f) {
    world.Frame(1.0f / c.framesPerSecond);
    for (int i = 0; i < 6; ++i) {
      Car* car = cars[size_t(i)].Get();
      ASSERT_NE(car, nullptr) << "car " << i;
      furthest[size_t(i)] = std::max(furthest[size_t(i)], car->GetTransform().Position().z);
      sensed[size_t(i)] = sensed[size_t(i)] || car->_State == (c.driven ? 4 : 1);
    }
  }
  for (int i = 0; i < 6; ++i) {
    EXPECT_TRUE(sensed[size_t(i)]) << "car " << i << " never sensed what stands ahead";
    EXPECT_LT(furthest[size_t(i)], obstacleZ[size_t(i)] - 3.0f) << "car " << i << " reached what stands ahead";
    EXPECT_GT(furthest[size_t(i)], -54.0f + 18.0f * float(i) + 1.0f) << "car " << i << " never drove";
  }
}

INSTANTIATE_TEST_SUITE_P(Sensor, SensorTurnTest,
                         ::testing::Values(LaneCase{"PersonAt60", 60.0f, false}, LaneCase{"PersonAt30", 30.0f, false},
                                           LaneCase{"PlayersCarAt60", 60.0f, true}, LaneCase{"PlayersCarAt30", 30.0f, true}),
                         [](const ::testing::TestParamInfo<LaneCase>& i) { return std::string(i.param.name); });

}  // namespace traffic_test
