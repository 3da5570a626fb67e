// The set pieces that work with cars: the delivery point, the police block and the stage-3
// watcher, with the repository's car templates.
#include "StoryFixture.h"

#include "engine/navigation/NavMeshAgent.h"
#include "Scripts/Bots/Car.h"
#include "Scripts/FPSController/CanvasCarControll.h"
#include "Scripts/Game/AlwaysTask/TaskCars43.h"
#include "Scripts/Game/SpawnCarsController.h"
#include "Scripts/Game/TaskSort/TaskSort1.h"
#include "Scripts/Game/Tasks/MissionSteps.h"
#include "Scripts/Game/Tasks/TaskUpdate3.h"

namespace story_test {
namespace {

using ::testing::ElementsAre;
using cc::Vec3;

// Shared base for the three car set pieces. The tests place cars by moving their transforms and
// let the following steps report the trigger entries.
class CarPiecesTest : public StoryTest {
 protected:
  void SetUp() override {
    StoryTest::SetUp();
    Phone()->_State = 1;  // keeps the phone's own cue out of these checks
  }
  void TearDown() override {
    // These references are static and outlast the test's world, so they are emptied before the
    // base class tears down and the next test starts with neither.
    ObjectsGL::_CanvasCarControll.Reset();
    ObjectsGL::_SpawnCarsController.Reset();
    StoryTest::TearDown();
  }
  /// A car of the repository's template `number` at `at`, not driven by anyone.
  Car* MakeCar(int number, Vec3 at) {
    // A template that cannot be built is reported here and gives null; the car takes its name and
    // components from the template file.
    cc::SceneObject* o = cc::Content::Instantiate(W(), "Cars/Car" + std::to_string(number), at, cc::IdentityQuat());
    EXPECT_NE(o, nullptr);
    return o ? o->GetComponent<Car>() : nullptr;
  }
  /// Drives `car` to `p` (as the player's driving does: the car's colliders move with it).
  void DriveTo(Car& car, Vec3 p) {
    car.GetTransform().SetPosition(p);
    Step(2);
  }
  // Counts by the car's `_Name` and not by its object's name, so a car renamed by a test counts
  // under its new name.
  int LiveCars(const std::string& name) {
    int n = 0;
    for (Car* c : Live<Car>()) n += c->_Name == name;
    return n;
  }
};

// Delivery point ------------------------------------------------------------------------------

class DeliveryTest : public CarPiecesTest {
 protected:
  // The yard lies 20 units from kAway along x, while the parking points below are all at negative
  // x offsets, so a parked car does not stand in the trigger.
  static constexpr Vec3 kYard = kAway + Vec3(20.0f, 0.0f, 0.0f);
  void SetUp() override {
    CarPiecesTest::SetUp();
    // List 0 gets points at x offsets -30 and -18 on the z +25 side, list 1 the same on the z -25
    // side. The two lists share no position, so a car's position tells which list it came from.
    for (int list = 0; list < 2; ++list)
      for (int i = 0; i < 2; ++i) {
        cc::SceneObject& p = W().CreateObject("Spawn" + std::to_string(list) + std::to_string(i));
        p.GetTransform().SetPosition(kAway + Vec3(-30.0f + 12.0f * float(i), 0.0f, list == 0 ? 25.0f : -25.0f));
        (list == 0 ? spawns1 : spawns2).emplace_back(&p);
      }
    point = Trigger<TaskCars43>("DeliveryPoint", kYard, {10.0f, 3.0f, 10.0f});
    // Both lists are filled in before the first step runs, so the delivery point has them when it
    // starts its one-second wait.
    point->_SpawnsCar1 = spawns1;
    point->_SpawnsCar2 = spawns2;
  }
  // Compares positions exactly, which holds only for a car that still stands where it was placed.
  // A null car or an unset point never matches, so an empty slot gives false.
  static bool AtOneOf(const cc::SceneObject* car, const std::vector<cc::ObjectRef>& points) {
    for (const cc::ObjectRef& p : points)
      if (car && p && car->GetTransform().Position() == p.Get()->GetTransform().Position()) return true;
    return false;
  }
  TaskCars43* point = nullptr;
  std::vector<cc::ObjectRef> spawns1, spawns2;
};

TEST_F(DeliveryTest, start_should_parkOneOpenCar43AtEachListOneSecondLater) {
  // The two waits bracket the delay: nothing at 0.9 s, both cars by 1.1 s.
  Wait(0.9);
  EXPECT_EQ(LiveCars("Car43"), 0);
  Wait(0.2);
  ASSERT_EQ(LiveCars("Car43"), 2);
  EXPECT_TRUE(AtOneOf(point->Car1(), spawns1));
  EXPECT_TRUE(AtOneOf(point->Car2(), spawns2));
  for (cc::SceneObject* o : {point->Car1(), point->Car2()}) {
    Car* car = o->GetComponent<Car>();
    EXPECT_EQ(car->_DefaultState, 3);
    EXPECT_TRUE(car->_DontDestory);
    EXPECT_FALSE(car->_Lock);
    // An area mask of -1 has every bit set, so no navigation area is closed to the parked car.
    EXPECT_EQ(o->GetComponent<cc::NavMeshAgent>()->areaMask, -1);
    EXPECT_EQ(o->GetTransform().Rotation(), cc::IdentityQuat());
  }
}

TEST_F(DeliveryTest, playerDrivenCar43_should_payTwoHundredOnceAndBeReplacedASecondLater) {
  Wait(1.1);
  ObjectsGL::_Money = 50;
  // Taken before the delivery, because Car1() names a different car once the slot is refilled. The
  // reference turns empty when the delivered car is destroyed.
  const cc::ObjectRef delivered(point->Car1());
  Car* car = delivered.Get()->GetComponent<Car>();
  car->_PlayerControll = true;
  // A second collider on the same car reports the same entry in the same step.
  auto* second = delivered.Get()->AddComponent<cc::BoxCollider>();
  second->size = {1.0f, 1.0f, 1.0f};
  Step();
  DriveTo(*car, kYard);
  // 50 held plus 200 for the car gives 250; paying once per collider would give 450.
  EXPECT_EQ(ObjectsGL::_Money, 250) << "paid once";
  EXPECT_FALSE(delivered);
  EXPECT_TRUE(Popups().empty()) << "no 'other cars' message for the second collider";
  EXPECT_EQ(W().FindAllByName("SoundCoins").size(), 1u);
  EXPECT_EQ(LiveCars("Car43"), 1);
  // DriveTo has already run two steps since the entry, and 1.05 s more takes the refill past its
  // one-second delay.
  Wait(1.05);
  EXPECT_EQ(LiveCars("Car43"), 2) << "the empty slot is filled again";
  EXPECT_TRUE(AtOneOf(point->Car1(), spawns1));
}

struct OtherCar {
  int number;
  bool driven;
};
class OtherCarTest : public DeliveryTest, public ::testing::WithParamInterface<OtherCar> {};

// Each visit starts from outside the yard, since the message answers an entry. Closing the popups
// between visits makes the second check prove a new message and not the first one still open.
TEST_P(OtherCarTest, otherCar_should_getTheOtherCarsMessageEveryTimeAndNoMoney) {
  Car* car = MakeCar(GetParam().number, kAway + Vec3(0.0f, 0.0f, 8.0f));
  car->_PlayerControll = GetParam().driven;
  Step();
  for (int visit = 0; visit < 2; ++visit) {
    DriveTo(*car, kYard);
    Step();
    EXPECT_THAT(Popups(), ElementsAre(Popup{false, T(TaskCars43::kOtherCarsText)})) << "visit " << visit;
    ClosePopups();
    DriveTo(*car, kAway + Vec3(0.0f, 0.0f, 8.0f));
  }
  EXPECT_EQ(ObjectsGL::_Money, 0);
  EXPECT_FALSE(car->Object().IsDestroyPending());
}

// The cases break the paying rule from both sides: car 43 without the player driving, and a driven
// car that is not a 43. Car 60 fails on both counts. The names read like "Car16Driven".
INSTANTIATE_TEST_SUITE_P(Cars, OtherCarTest,
                         ::testing::Values(OtherCar{43, false},  // a traffic black sports car, nobody at the wheel
                                           OtherCar{16, true}, OtherCar{60, false}),
                         [](const auto& info) { return "Car" + std::to_string(info.param.number) + (info.param.driven ? "Driven" : ""); });

// Watches, between physics steps, the registry's list at the first step after a car was taken away.
class RegistryProbe : public cc::Component {
 public:
  SpawnCarsController* registry = nullptr;
  cc::ObjectRef car;
  // -1 means no sample yet. It also guards the test: if the car were never seen waiting for
  // destruction, the expected 0 would not appear.
  int carsSeen = -1;
  void FixedUpdate() override {
    // Samples once only, while the car is marked for destruction but still reachable through its
    // reference. A later sample could see a list that the registry had tidied by itself.
    if (carsSeen < 0 && car && car.Get()->IsDestroyPending()) carsSeen = int(registry->_Cars.size());
  }
};

TEST_F(DeliveryTest, registeredCar43_should_leaveTheTrafficRegistryWhenDelivered) {
  cc::SceneObject& traffic = W().CreateObject("Traffic");
  auto* registry = traffic.AddComponent<SpawnCarsController>();
  Car* car = MakeCar(43, kAway + Vec3(0.0f, 0.0f, 8.0f));
  car->_SpawnCarsController = registry;
  registry->_AddCars(&car->Object());
  car->_PlayerControll = true;
  auto* probe = traffic.AddComponent<RegistryProbe>();
  probe->registry = registry;
  probe->car = &car->Object();
  Step();
  // Moved directly and not through DriveTo, whose two steps would finish the frame and the
  // destruction before the probe could look. One long frame keeps the entry and the sample
  // together.
  car->GetTransform().SetPosition(kYard);
  W().Frame(0.1f);  // five physics steps: the entry in the first, the probe in the next
  EXPECT_EQ(ObjectsGL::_Money, 200);
  EXPECT_EQ(probe->carsSeen, 0) << "taken off the live list as it is taken away, before the registry's own tidying";
}

TEST_F(DeliveryTest, walkingIn_should_tellTheOfferAndRefillWithoutAThirdCar) {
  Wait(1.1);
  // Empties the second slot only. The step lets the destruction complete, so the count of one
  // below is the state the refill starts from.
  cc::Destroy(point->Car2());
  Step();
  ASSERT_EQ(LiveCars("Car43"), 1);
  MoveTo(kYard);
  EXPECT_THAT(Popups(), ElementsAre(Popup{false, T(TaskCars43::kOfferText)}));
  // With the first visit this makes four entries inside the one-second delay. Each may start a
  // refill for the same empty slot, yet only one car may come of them, for two in total.
  for (int i = 0; i < 3; ++i) {  // more visits, more refills running at once
    MoveTo(kAway);
    MoveTo(kYard);
  }
  Wait(1.1);
  EXPECT_EQ(LiveCars("Car43"), 2);
  EXPECT_TRUE(AtOneOf(point->Car2(), spawns2));
}

// Police block -----------------------------------------------------------------------------------

class PoliceBlockTest : public CarPiecesTest {
 protected:
  static constexpr Vec3 kBlock = kAway + Vec3(0.0f, 0.0f, 30.0f);
  /// The block, started in the current stage; `absent` leaves out its police car and barrier.
  cc::Ref<TaskSort1> Block(bool absent = false) {
    // The barrier exists in the world even when `absent` is true; only the block's own references
    // to it and to the police car are left out.
    barrier = &W().CreateObject("Barrier");
    police = MakeCar(16, kBlock + Vec3(4.0f, 0.0f, -3.0f));
    police->_DefaultState = 3;
    police->_DontDestory = true;
    cone = &W().CreateObject("Cone");
    aside = &W().CreateObject("BarrierAside");
    aside->SetActive(false);
    TaskSort1* block = Trigger<TaskSort1>("PoliceBlock", kBlock, {12.0f, 3.0f, 4.0f});
    if (!absent) {
      block->_BlockWay = barrier;
      block->_PoliceCar = police;
    }
    // The unset entries stand before or between real ones, so a loop that stopped at the first
    // empty reference would leave the police car in place or the aside barrier inactive.
    block->_DestroyObjects = {cone, cc::ObjectRef(), cc::ObjectRef(&police->Object())};
    block->_ActivateObjects = {cc::ObjectRef(), aside};
    // Taken before the step because the block may remove itself as it starts; a raw pointer would
    // then dangle, while this reference reads as empty.
    const cc::Ref<TaskSort1> ref(block);
    Step();
    return ref;
  }
  cc::ObjectRef barrier, cone, aside;
  Car* police = nullptr;
};

class BlockOpensTest : public PoliceBlockTest, public ::testing::WithParamInterface<int> {};

TEST_P(BlockOpensTest, ambulance_should_openTheBlockAtAnyStage) {
  ObjectsGL::_TaskID = GetParam();
  const cc::Ref<TaskSort1> block = Block();
  Car* ambulance = MakeCar(60, kAway + Vec3(0.0f, 0.0f, 10.0f));
  // The car comes from template 60 and is renamed, so it is the name Car71 that marks it as the
  // ambulance here.
  ambulance->_Name = "Car71";
  Step();
  DriveTo(*ambulance, kBlock);
  EXPECT_FALSE(barrier);
  EXPECT_FALSE(block);
  ASSERT_NE(police, nullptr);
  EXPECT_EQ(police->_DefaultState, 0) << "the police car drives off into traffic";
  EXPECT_FALSE(police->_DontDestory);
  EXPECT_TRUE(cone) << "the lists are for a load that finds the block passed";
  EXPECT_FALSE(aside.Get()->ActiveSelf());
}

// All three stages lie below 5. In stage 5 the block clears itself on load, as the test further
// down shows, and there is nothing left for the ambulance to open.
INSTANTIATE_TEST_SUITE_P(Stages, BlockOpensTest, ::testing::Values(0, 3, 4));

TEST_F(PoliceBlockTest, otherCarsAndThePlayer_should_leaveTheBlockClosed) {
  ObjectsGL::_TaskID = 4;  // as after a restart in stage 4
  const cc::Ref<TaskSort1> block = Block();
  Car* other = MakeCar(43, kAway + Vec3(0.0f, 0.0f, 10.0f));
  Step();
  // The car and then the player enter the same block, so neither visit may open it, nor the two
  // together.
  DriveTo(*other, kBlock);
  MoveTo(kBlock);
  EXPECT_TRUE(block);
  EXPECT_TRUE(barrier);
  EXPECT_EQ(police->_DefaultState, 3);
}

TEST_F(PoliceBlockTest, loadInStage5_should_clearTheRoadAndTheListsSkippingWhatIsAbsent) {
  ObjectsGL::_TaskID = 5;
  // The block's own step inside this call does the clearing; no car or player enters the trigger.
  // The police car is still in the destroy list, which is why it goes although `_PoliceCar` is
  // unset.
  const cc::Ref<TaskSort1> block = Block(/*absent=*/true);
  EXPECT_FALSE(block) << "removed itself although its barrier and police car are not set";
  EXPECT_FALSE(cone);
  EXPECT_TRUE(W().FindAllByName("Barrier").size() == 1) << "an unset barrier is nobody's to remove";
  EXPECT_TRUE(aside.Get()->ActiveSelf());
  EXPECT_EQ(LiveCars("Car16"), 0) << "the police car in the list went";
}

// Stage-3 watcher -----------------------------------------------------------------------------

class AmbulanceGoalTest : public CarPiecesTest {
 protected:
  /// Puts the player at the wheel of `car` as far as the watcher can tell: the driving controls exist.
  void Drive(Car* car) {
    // Neither moves the car nor sets `_PlayerControll`. The watcher finds the car through the
    // global reference to these controls, which TearDown empties again.
    cc::SceneObject& o = W().CreateObject("CanvasCarControll");
    auto* controls = o.AddComponent<CanvasCarControll>();
    controls->_CarClass = car;
    ObjectsGL::_CanvasCarControll = controls;
  }
  void PlaceWatcher() {
    ObjectsGL::_TaskID = 3;
    MissionSteps::ReplaceWatcher();
    // Runs the watcher's start without running a frame, so the first Step a test makes is frame 1
    // of its count.
    W().RunStartPass();
  }
};

TEST_F(AmbulanceGoalTest, drivingCar71_should_startStage4OnTheWatchersFiftiethFrame) {
  Car* ambulance = MakeCar(60, kAway + Vec3(0.0f, 0.0f, 10.0f));
  ambulance->_Name = "Car71";
  PlaceWatcher();
  // Kept from before the stage changes, to show afterwards that this watcher object itself is
  // gone.
  const cc::ObjectRef watcher = ObjectsGL::_TaskUpdate;
  Drive(ambulance);
  Step(49);
  EXPECT_EQ(ObjectsGL::_TaskID, 3);
  Step(1);
  EXPECT_EQ(ObjectsGL::_TaskID, 4);
  EXPECT_EQ(SavedStage(), 4);
  Step();
  EXPECT_THAT(Popups(), ElementsAre(Popup{true, T(18)}));
  EXPECT_EQ(Phone()->_LastMessage, T(18));
  EXPECT_EQ(Phone()->_State, 1) << "not re-armed";
  ASSERT_NE(Arrow(), nullptr);
  EXPECT_EQ(Arrow()->_Point, MissionSteps::kGoalStage4);
  EXPECT_FALSE(watcher);
  EXPECT_EQ(Count<TaskUpdate3>(), 0) << "no watcher follows";
}

TEST_F(AmbulanceGoalTest, anyOtherCarOrWalking_should_notEndStage3) {
  PlaceWatcher();
  Step(50);
  EXPECT_EQ(ObjectsGL::_TaskID, 3) << "walking: no driving controls";
  Drive(MakeCar(43, kAway + Vec3(0.0f, 0.0f, 10.0f)));
  // These are frames 51 to 150, long enough for two more of the watcher's 50-frame periods with
  // the wrong car at the wheel.
  Step(100);
  EXPECT_EQ(ObjectsGL::_TaskID, 3) << "a car not named Car71";
}

TEST_F(AmbulanceGoalTest, ambulanceDrivenOnlyBetweenTwoTests_should_beMissed) {
  Car* ambulance = MakeCar(60, kAway + Vec3(0.0f, 0.0f, 10.0f));
  ambulance->_Name = "Car71";
  PlaceWatcher();
  Step(10);
  // The controls exist for frames 11 to 40 only. The test on frame 50 finds none, and the run ends
  // at frame 60, before another test falls due.
  Drive(ambulance);
  Step(30);
  cc::Destroy(&ObjectsGL::_CanvasCarControll.Get()->Object());
  Step(20);
  EXPECT_EQ(ObjectsGL::_TaskID, 3);
}

}  // namespace
}  // namespace story_test
