// Getting into a car by the door icon, the driving model's figures, the keys and pad feeding the
// driving buttons, and getting out again, also when the car goes while the player drives it.
#include "TrafficFixture.h"

#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/physics/CharacterController.h"
#include "engine/platform/KeyBindings.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"

namespace traffic_test {
namespace {

using cc::Vec3;

// Every test starts with the player on foot beside an unlocked parked car and the door icon
// already up. Tests then tap the icon, set flags or speed on the driving canvas directly, and
// count frames of 1/64 s.
class DrivingTest : public TrafficTest {
 protected:
  void SetUp() override {
    TrafficTest::SetUp();
    BuildRoad();
    Step(20);  // the player settles
    // The hand trigger reaches 1.3 m sideways from the player, so at x = 2.2 the car's side has to
    // extend into it. Moving the car further out would leave the tests without an icon.
    car = &MakeParkedCar({2.2f, 0.0f, 0.4f});
    // Gives the physics time to report the contact and the hand time to put up the icon before a
    // test body runs.
    Step(3);
  }
  // Looked up afresh at each call, and null when no icon is up. A test that needs the icon's
  // object after it goes must take an ObjectRef beforehand.
  HandCarDoor* Door() const { return hand->_IcoCarDoorComponent.Get(); }
  CanvasCarControll* Controls() const { return ObjectsGL::_CanvasCarControll.Get(); }
  // Goes through the icon's own tap handler, so locks and the dead player's checks apply here too.
  // On return one frame has already run with the player in the car and no pedal held.
  void Enter() {
    ASSERT_NE(Door(), nullptr) << "no door icon next to the car";
    Door()->_Click();
    Step();
    ASSERT_NE(Controls(), nullptr);
  }
  // In degrees. Tests compare it through DeltaAngle, so that a small left turn counts as -1.5
  // whether the angle reads -1.5 or 358.5.
  float Yaw() const { return car->GetTransform().EulerAngles().y; }
  float Volume() const { return car->_AudioSource->volume; }

  Car* car = nullptr;
};

TEST_F(DrivingTest, carTouchingThePlayer_should_showOneDoorIconOnTheCanvas) {
  ASSERT_NE(Door(), nullptr);
  EXPECT_EQ(Door()->_Car.Get(), car);
  EXPECT_EQ(Door()->_State, 0);
  EXPECT_TRUE(Door()->GetTransform().IsChildOf(ObjectsGL::_Canvas->GetTransform()));
  EXPECT_EQ(Door()->Object().Name(), "HandCarDoor");  // the name the binding table presses
  EXPECT_EQ(world.FindAllByName("HandCarDoor").size(), 1u);
}

TEST_F(DrivingTest, taggedColliderWithoutACar_should_showNoIcon) {
  // Clears the icon from SetUp first. The parked car still overlaps the hand, so the null check at
  // the end also shows that a lasting contact does not bring the icon back.
  world.Destroy(&Door()->Object());
  Step();
  cc::SceneObject& prop = world.CreateObject("Prop");
  prop.SetTag("Car");
  hand->OnTriggerEnter(*prop.AddComponent<cc::BoxCollider>());
  EXPECT_EQ(hand->_IcoCarDoor.Get(), nullptr);
}

TEST_F(DrivingTest, anyCarLeavingOnFoot_should_removeTheIcon) {
  // Parked 30 m away so that physics produces no contact of its own; the exit is delivered by hand
  // below. The icon belongs to the other car, yet it must go all the same.
  Car& other = MakeCar({-30.0f, 0.0f, 0.0f});
  other._DefaultState = 99;
  Step();
  cc::ObjectRef icon = hand->_IcoCarDoor;
  hand->OnTriggerExit(*other.GetComponent<cc::Collider>());
  EXPECT_TRUE(Gone(icon));
}

TEST_F(DrivingTest, enteringByTheIcon_should_hideThePlayerInTheCarWithCameraControlsAndMover) {
  Enter();
  HandCarDoor* door = Door();
  EXPECT_EQ(door->_State, 1);
  EXPECT_TRUE(ObjectsGL::_PlayerHide);
  EXPECT_TRUE(car->_PlayerControll);
  EXPECT_FALSE(car->_NavMeshAgent->Enabled());
  EXPECT_TRUE(car->_AudioSource->Enabled());
  // Entering switches the engine source on but silent, because the volume follows the speed and
  // the car is standing.
  EXPECT_EQ(Volume(), 0.0f);
  cc::SceneObject* camera = door->CameraCar();
  ASSERT_NE(camera, nullptr);
  EXPECT_EQ(camera->Parent(), &car->Object());
  EXPECT_EQ(camera->GetTransform().LocalPosition(), Vec3(0.0f, car->_CameraHeight, 0.0f));
  EXPECT_EQ(cc::Camera::Main(world)->Object().Parent(), camera);  // the driving view has taken over
  cc::CharacterController* mover = door->Mover();
  ASSERT_NE(mover, nullptr);
  EXPECT_EQ(&mover->Object(), &car->Object());
  EXPECT_EQ(mover->center, Vec3(0.0f, 1.0f, 1.0f));
  EXPECT_EQ(mover->radius, 1.0f);
  ASSERT_NE(door->Body(), nullptr);
  EXPECT_TRUE(door->Body()->isKinematic);
  // Of these two references, _Car holds the character controller that moves the car, and _CarClass
  // holds the Car component itself.
  EXPECT_EQ(Controls()->_Car.Get(), mover);
  EXPECT_EQ(Controls()->_CarClass.Get(), car);
  EXPECT_EQ(Controls()->Object().Parent(), nullptr);  // its own UI root
  EXPECT_EQ(player->Parent(), &car->Object());
  EXPECT_EQ(player->GetTransform().LocalPosition(), Vec3(0.0f, 2.0f, 0.0f));
  EXPECT_FALSE(player->GetComponent<cc::CharacterController>()->Enabled());
  EXPECT_FALSE(controls->ActiveSelf());  // on-foot controls hidden
  // The listener and _CarAny are checked only after a further frame, unlike the state above.
  Step();
  EXPECT_FALSE(fps->_AudioListener->Enabled());
  EXPECT_TRUE(car->_CarAny);
}

TEST_F(DrivingTest, leaving_should_setThePlayerTwoMetresUpTheCarsAxisAndUndoTheEntry) {
  Enter();
  // Taken before the tap, since Door() and Controls() no longer lead to these objects once the
  // player is out.
  cc::ObjectRef camera = Door()->CameraCar(), driving = &Controls()->Object(), icon = &Door()->Object();
  car->GetTransform().SetRotation(cc::QuatFromEuler({12.0f, 35.0f, 8.0f}));  // on a slope
  // The offset follows the tilted car's own up axis. On this slope a world-up offset would land
  // beside the expected point, far outside the 1e-4 tolerance.
  const Vec3 expected = car->GetTransform().Position() + car->GetTransform().Up() * 2.0f;
  Door()->_Click();
  EXPECT_LT(cc::Distance(player->GetTransform().Position(), expected), 1e-4f);
  EXPECT_EQ(player->Parent(), nullptr);
  EXPECT_TRUE(player->GetComponent<cc::CharacterController>()->Enabled());
  EXPECT_FALSE(ObjectsGL::_PlayerHide);
  EXPECT_FALSE(car->_PlayerControll);
  EXPECT_TRUE(car->_NavMeshAgent->Enabled());
  // -1 has every bit set, the same mask MakeParkedCar gave the agent, so the car is left able to
  // use all areas.
  EXPECT_EQ(car->_NavMeshAgent->areaMask, -1);
  EXPECT_FALSE(car->_AudioSource->Enabled());
  EXPECT_EQ(Volume(), 1.0f);
  EXPECT_TRUE(controls->ActiveSelf());
  ASSERT_NE(camera.Get(), nullptr);
  EXPECT_FALSE(camera->ActiveSelf());
  // Everything above holds straight after the tap; the removed objects and components are checked
  // once a frame has passed.
  Step();
  EXPECT_EQ(camera->Parent(), &car->Object());  // stays, inactive, under the car
  EXPECT_TRUE(Gone(driving));
  EXPECT_TRUE(Gone(icon));
  EXPECT_EQ(ObjectsGL::_CanvasCarControll.Get(), nullptr);
  EXPECT_EQ(car->GetComponent<cc::CharacterController>(), nullptr);
  EXPECT_EQ(car->GetComponent<cc::Rigidbody>(), nullptr);
  // Still touching the car, but no car entered: no icon; and the car stays where it was left.
  car->GetTransform().SetRotation(cc::IdentityQuat());
  const Vec3 left = car->GetTransform().Position();
  Step(120);
  EXPECT_EQ(hand->_IcoCarDoor.Get(), nullptr);
  // Only x and z are compared, so settling vertically after the rotation is reset does not count
  // as driving off.
  EXPECT_LT(std::hypot(car->GetTransform().Position().x - left.x, car->GetTransform().Position().z - left.z), 0.3f);
  // Walking again.
  const Vec3 before = PlayerPosition();
  Walk({-1.0f, 0.0f});
  Step(32);
  EXPECT_GT(cc::Distance(PlayerPosition(), before), 1.0f);
}

TEST_F(DrivingTest, whileDriving_should_keepTheOneIconWhateverCarsTouchOrLeave) {
  Enter();
  Car& other = MakeCar({-30.0f, 0.0f, 0.0f});
  other._DefaultState = 99;
  Step();
  cc::ObjectRef icon = hand->_IcoCarDoor;
  hand->OnTriggerEnter(*other.GetComponent<cc::Collider>());
  hand->OnTriggerExit(*other.GetComponent<cc::Collider>());
  // Even an exit reported for the driven car itself must leave the icon alone, as it is the
  // player's way out. On foot the same event removes it.
  hand->OnTriggerExit(*car->GetComponent<cc::Collider>());
  Step();
  EXPECT_EQ(hand->_IcoCarDoor.Get(), icon.Get());
  EXPECT_FALSE(Gone(icon));
  EXPECT_EQ(world.FindAllByName("HandCarDoor").size(), 1u);
}

TEST_F(DrivingTest, lockedCar_should_refuseTheDoorBothWays) {
  car->_Lock = true;
  Door()->_Click();
  Step();
  EXPECT_EQ(Door()->_State, 0);
  EXPECT_EQ(Controls(), nullptr);
  car->_Lock = false;
  Enter();
  // Locking after entry shows that the lock is tested on the way out as well: the icon stays in
  // state 1 and the player stays a child of the car.
  car->_Lock = true;
  Door()->_Click();
  EXPECT_EQ(Door()->_State, 1);
  EXPECT_EQ(player->Parent(), &car->Object());
}

// The door of a locked car (every car of the traffic) looks unavailable before it is tapped:
// the button greyed and not taking taps, the glyph faded; unlocked, it is bright again.
TEST_F(DrivingTest, lockedCar_should_showItsDoorIconGreyedUntilUnlocked) {
  cc::ui::Button* button = Door()->GetComponent<cc::ui::Button>();
  ASSERT_NE(button, nullptr);
  cc::ui::Image* glyph = nullptr;
  for (cc::Transform* child : Door()->GetTransform().Children())
    if (auto* image = child->Object().GetComponent<cc::ui::Image>()) glyph = image;
  ASSERT_NE(glyph, nullptr) << "the door glyph, a child image";
  // The template's own opacity serves as the baseline, so the test survives a change of artwork as
  // long as greying more than halves it.
  const float bright = glyph->color.a;
  EXPECT_TRUE(button->interactable) << "an unlocked car's door";
  car->_Lock = true;
  // The icon picks up a changed lock on a later frame, not at the assignment, so each change needs
  // a step before it is checked.
  Step();
  EXPECT_FALSE(button->interactable);
  EXPECT_LT(glyph->color.a, 0.5f * bright);
  car->_Lock = false;
  Step();
  EXPECT_TRUE(button->interactable);
  EXPECT_FLOAT_EQ(glyph->color.a, bright);
}

TEST_F(DrivingTest, tapWhileDead_should_beIgnored) {
  ObjectsGL::_PlayerDead = true;
  Door()->_Click();
  EXPECT_EQ(Door()->_State, 0);
  ObjectsGL::_PlayerDead = false;
  Enter();
  // A second, separate condition: _PlayerDead is false here and no frame runs before the tap, so
  // zero lives alone must refuse the exit.
  ObjectsGL::_Lifes = 0;
  Door()->_Click();
  EXPECT_EQ(Door()->_State, 1);
  EXPECT_TRUE(ObjectsGL::_PlayerHide);
}

TEST_F(DrivingTest, iconWhoseCarIsGone_should_removeItselfAndDoNothingElse) {
  cc::SceneObject* o = cc::Content::Instantiate(world, "UI/HandCarDoor");
  ASSERT_NE(o, nullptr);
  {
    Car& gone = MakeCar({-30.0f, 0.0f, 0.0f});
    o->GetComponent<HandCarDoor>()->_Car = &gone;
    world.Destroy(&gone.Object());
  }
  Step();
  // The icon is still there after the frame in which its car went; it is the tap that removes it.
  cc::ObjectRef icon = o;
  o->GetComponent<HandCarDoor>()->_Click();
  EXPECT_TRUE(Gone(icon));
  EXPECT_FALSE(ObjectsGL::_PlayerHide);
  EXPECT_EQ(player->Parent(), nullptr);
  EXPECT_EQ(Controls(), nullptr);
}

TEST_F(DrivingTest, carExplodingWhileDriven_should_setThePlayerDownFirst) {
  Enter();
  Step(5);
  cc::ObjectRef carObject = &car->Object(), driving = &Controls()->Object();
  // Running out of lives makes the car explode on the next frame. The player is its child at that
  // moment and would be destroyed along with it, so the exit has to come before the destruction.
  car->_Lifes = 0;
  Step();
  EXPECT_TRUE(Gone(carObject));
  ASSERT_NE(ObjectsGL::_Player.Get(), nullptr);  // the player was not destroyed with its car
  EXPECT_EQ(player->Parent(), nullptr);
  EXPECT_FALSE(ObjectsGL::_PlayerHide);
  EXPECT_TRUE(player->GetComponent<cc::CharacterController>()->Enabled());
  EXPECT_TRUE(Gone(driving));
  EXPECT_EQ(CountExplosions(), 1);
  Step(5);
  EXPECT_TRUE(controls->ActiveSelf());
}

TEST_F(DrivingTest, drivingStepWithoutItsCar_should_doNothing) {
  cc::SceneObject* o = cc::Content::Instantiate(world, "UI/CanvasCarControll");
  ASSERT_NE(o, nullptr);
  auto* c = o->GetComponent<CanvasCarControll>();
  c->_ClickUP = true;
  c->_Speed = 3.0f;
  Step(5);
  // Accelerate is held, yet the speed stays exactly 3: without a car the step returns before
  // touching any figure, coasting included.
  EXPECT_EQ(c->_Speed, 3.0f);
  EXPECT_EQ(ObjectsGL::_CanvasCarControll.Get(), c);
}

// ---- The driving figures (frame time 1/64 s) ----

TEST_F(DrivingTest, holdingAccelerate_should_reachTenAfterFiveSecondsAndStayThere) {
  Enter();
  const float z0 = car->GetTransform().Position().z;
  Controls()->_ClickUP = true;
  // Acceleration is 2 m/s per second, or 1/32 per frame: 319 frames give 9.97 and the 320th gives
  // 10.
  Step(319);
  EXPECT_LT(Controls()->_Speed, 10.0f);
  Step();
  EXPECT_FLOAT_EQ(Controls()->_Speed, 10.0f);
  Step(64);
  EXPECT_FLOAT_EQ(Controls()->_Speed, 10.0f);
  EXPECT_GT(car->GetTransform().Position().z - z0, 33.0f);  // 25 m speeding up, 10 m at the top speed
  EXPECT_NEAR(car->GetTransform().Position().y, 0.0f, 0.1f);  // on the road, neither sunk nor floating
  // The downward part of the move already includes the frame time, hence the division by 64, about
  // -35.9.
  EXPECT_NEAR(Controls()->MoveDirection().y, -2300.0f / 64.0f, 1e-3f);
}

TEST_F(DrivingTest, holdingBrake_should_stopInAboutOnePointSevenSecondsThenReverseWithoutLimit) {
  Enter();
  Controls()->_Speed = 10.0f;
  Controls()->_ClickDown = true;
  int frames = 0;
  // The frame cap keeps a brake that does nothing from hanging the test. Braking takes 6 m/s per
  // second, so 10 m/s needs 106.7 frames, within the two frames allowed below.
  while (Controls()->_Speed > 0.0f && frames < 1000) {
    Step();
    ++frames;
  }
  EXPECT_NEAR(float(frames) / 64.0f, 10.0f / 6.0f, 2.0f / 64.0f);
  const float start = Controls()->_Speed;
  Wait(6.0f);
  EXPECT_NEAR(Controls()->_Speed, start - 12.0f, 1e-3f);  // 2 m/s per second, past -10
  // Braking carries the car about 8.3 m forward, then six seconds of reversing take it 36 m back,
  // ending near z = -27.
  EXPECT_LT(car->GetTransform().Position().z, -20.0f);
}

TEST_F(DrivingTest, releasingBothPedals_should_rollDownToPointTwoThenStopWithTheEngineSilent) {
  Enter();
  Controls()->_Speed = 5.0f;
  Step(64);
  EXPECT_NEAR(Controls()->_Speed, 4.0f, 1e-4f);
  Step(243);  // 5 - 307/64 = 0.203
  EXPECT_GT(Controls()->_Speed, 0.2f);
  // One more frame would give 0.1875, which is below the 0.2 threshold, so the speed drops
  // straight to zero.
  Step();
  EXPECT_EQ(Controls()->_Speed, 0.0f);
  EXPECT_EQ(Volume(), 0.0f);
  const Vec3 at = car->GetTransform().Position();
  Step(10);
  EXPECT_EQ(car->GetTransform().Position(), at);  // at rest it does not move at all
}

// A negative speed means reversing, and its negative angle means that the same button then turns
// the car the other way.
struct SteerCase {
  float speed;
  float degreesPerFrame;  // to the left, in a frame of 1/60 s
};

void PrintTo(const SteerCase& c, std::ostream* os) { *os << c.speed << " m/s"; }

class SteeringTest : public DrivingTest, public ::testing::WithParamInterface<SteerCase> {};

TEST_P(SteeringTest, steering_should_turnEachSixtiethOfASecondBySpeedBand) {
  Enter();
  const SteerCase c = GetParam();
  for (bool left : {true, false}) {
    // Each direction starts from a straight car, so the second turn is not measured on top of the
    // first.
    car->GetTransform().SetRotation(cc::IdentityQuat());
    Controls()->_Speed = c.speed + (c.speed > 0 ? 1.0f : -1.0f) / 64.0f;  // coasting takes the frame's share off
    Controls()->_ClickLeft = left;
    Controls()->_ClickRight = !left;
    Step();
    // For example 1.5 degrees per 1/60 s becomes 1.5 * 60 / 64 = 1.406 degrees in one frame here.
    const float expected = c.degreesPerFrame * 60.0f * kDt;  // the fixture's frame is 1/64 s
    EXPECT_NEAR(cc::DeltaAngle(0.0f, Yaw()), left ? -expected : expected, 1e-3f) << c.speed;
  }
}

// The angle is the speed times 0.5 at 3 m/s, times 0.25 at 3.5 and 6, and times 0.125 at 10, so it
// falls just past 3 although the car goes faster.
INSTANTIATE_TEST_SUITE_P(Driving, SteeringTest,
                         ::testing::Values(SteerCase{3.0f, 1.5f}, SteerCase{3.5f, 0.875f}, SteerCase{6.0f, 1.5f},
                                           SteerCase{10.0f, 1.25f}, SteerCase{-3.0f, -1.5f}),
                         [](const ::testing::TestParamInfo<SteerCase>& i) {
                           // Test names may hold only letters, digits and underscores, so the
                           // speed is written in tenths: 3.5 becomes forward35dmps and -3 becomes
                           // reverse30dmps.
                           const int v = int(i.param.speed * 10.0f);
                           return std::string(v < 0 ? "reverse" : "forward") + std::to_string(std::abs(v)) + "dmps";
                         });

// The turn is tuned in degrees per 1/60 s: a second of full steering at top speed turns the car by
// the same 75 degrees at any frame rate.
TEST_F(DrivingTest, steeringForASecond_should_turnAsFarAtAnyFrameRate) {
  Enter();
  for (const float fps : {30.0f, 60.0f, 120.0f, 160.0f}) {
    SCOPED_TRACE(::testing::Message() << fps << " frames a second");
    car->GetTransform().SetRotation(cc::IdentityQuat());
    Controls()->_Speed = 10.0f;
    Controls()->_ClickUP = true;  // held at the top speed, so the speed band stays the same
    Controls()->_ClickLeft = true;
    const int frames = int(fps);
    // Calls Frame directly because Step always uses the fixture's 1/64 s. At 10 m/s the turn is
    // 1.25 degrees per 1/60 s, and 60 of those make 75.
    for (int i = 0; i < frames; ++i) world.Frame(1.0f / fps);
    Controls()->_ClickLeft = false;
    EXPECT_NEAR(cc::DeltaAngle(0.0f, Yaw()), -75.0f, 0.01f);
  }
}

TEST_F(DrivingTest, bothSteeringButtons_should_cancelOut) {
  Enter();
  Controls()->_Speed = 5.0f;
  Controls()->_ClickLeft = Controls()->_ClickRight = true;
  Step(10);
  EXPECT_NEAR(cc::DeltaAngle(0.0f, Yaw()), 0.0f, 1e-3f);
}

TEST_F(DrivingTest, engineVolume_should_followTheSpeedUpToOneAndThenHold) {
  Enter();
  // The extra 1/64 is lost to coasting during the step, leaving exactly 0.5 when the volume is
  // set.
  Controls()->_Speed = 0.5f + 1.0f / 64.0f;
  Step();
  EXPECT_NEAR(Volume(), 0.5f, 1e-5f);
  Controls()->_ClickUP = true;
  while (Controls()->_Speed < 4.0f) Step();
  const float held = Volume();
  // Above 1 m/s the volume is left at its last value, not raised to 1. Speed grows by 2/64 per
  // frame, so that value can fall short of 1 by up to one such step.
  EXPECT_GT(held, 1.0f - 2.0f / 64.0f);
  EXPECT_LE(held, 1.0f);
  Step(30);
  EXPECT_EQ(Volume(), held);
}

TEST_F(DrivingTest, keysAndPad_should_pressTheDrivingButtons) {
  Enter();
  cc::ui::UISystem& input = ui();
  struct Key {
    const char* name;
    // A pointer to member lets one loop check a different flag for each key.
    bool CanvasCarControll::*flag;
  };
  for (const Key& k : {Key{"W", &CanvasCarControll::_ClickUP}, Key{"S", &CanvasCarControll::_ClickDown},
                       Key{"A", &CanvasCarControll::_ClickLeft}, Key{"D", &CanvasCarControll::_ClickRight},
                       Key{"Up", &CanvasCarControll::_ClickUP}, Key{"Left", &CanvasCarControll::_ClickLeft}}) {
    const int code = int(cc::ScancodeFromName(k.name));
    input.KeyDown(code);
    // No frame runs between key and check: the flag must follow the key event itself, both on
    // press and on release.
    EXPECT_TRUE(Controls()->*k.flag) << k.name;
    input.KeyUp(code);
    EXPECT_FALSE(Controls()->*k.flag) << k.name;
  }
  input.PadButton(SDL_CONTROLLER_BUTTON_A, true);
  EXPECT_TRUE(Controls()->_ClickUP);
  input.PadButton(SDL_CONTROLLER_BUTTON_A, false);
  // F presses the door icon: out of the car.
  const int f = int(cc::ScancodeFromName("F"));
  input.KeyDown(f);
  input.KeyUp(f);
  EXPECT_FALSE(ObjectsGL::_PlayerHide);
  EXPECT_EQ(player->Parent(), nullptr);
}

}  // namespace
}  // namespace traffic_test
