// The fire button: its 0.3 s gate, the gun ray and the thrown grenade.
#include "WeaponsFixture.h"

#include "engine/core/Time.h"
#include "engine/render/SpriteRenderer.h"
#include "Scripts/Bots/Car.h"
#include "Scripts/Bots/People.h"
#include "Scripts/FPSController/FPSController.h"
#include "Scripts/Game/MuzzleFlash.h"
#include "Scripts/Game/SmokeFx.h"
#include "Scripts/Objects/GrenadeBoom.h"

namespace weapons_test {
namespace {

class ShootTest : public WeaponsTest {
 protected:
  /// Takes item `id` into the hand with `cols` units carried.
  ShootIco& Hold(int id, int cols = 1) {
    Carry({{id, cols}});
    Choose(id);
    return *FireButton();
  }
  /// A solid box of 1 m tagged `tag` at `distance` in front of the camera.
  cc::SceneObject& Target(float distance, const std::string& tag = "Untagged") {
    cc::SceneObject& o = world.CreateObject("Target");
    o.SetTag(tag);
    o.GetTransform().SetPosition(fps->_cameraR->GetTransform().Position() + cc::Vec3(0.0f, 0.0f, distance + 0.5f));
    o.AddComponent<cc::BoxCollider>()->size = cc::Vec3(1.0f);
    return o;
  }
};

// Presses closer than 0.3 s are ignored entirely: no shot and no flag.
TEST_F(ShootTest, pressesCloserThanTheGate_should_fireOnce) {
  ShootIco& button = Hold(0);
  Wait(1.0f);
  button._Shoot();
  Step(16);  // 0.25 s
  button._Shoot();
  Step(3);   // 0.296875 s after the first
  button._Shoot();
  EXPECT_EQ(CountLive("SoundShoot"), 1);
  Step(1);   // 0.3125 s
  button._Shoot();
  EXPECT_EQ(CountLive("SoundShoot"), 2);
}

TEST_F(ShootTest, gatePressesExactly0_3Apart_should_fireTwice) {
  ShootIco& button = Hold(0);
  Wait(0.5f - (float(cc::Time::time)));  // to exactly 0.5 s
  ASSERT_EQ(cc::Time::time, 0.5f);
  button._Shoot();
  world.Frame(0.3f);
  button._Shoot();
  EXPECT_EQ(CountLive("SoundShoot"), 2);
}

// Presses 0.3 s apart by the frames' own times fire twice whenever the first one comes, at any
// frame rate; one frame sooner is refused. Float times refused about a third of these.
struct GateCase {
  const char* name;
  int framesPerSecond;
};
class GateTest : public ShootTest, public ::testing::WithParamInterface<GateCase> {};

TEST_P(GateTest, pressesAFrameRateApart_should_passTheGateAtExactly0_3sFromAnyStart) {
  ShootIco& button = Hold(0);
  const int fps = GetParam().framesPerSecond;
  const float dt = 1.0f / float(fps);
  const int gateFrames = int(0.3f * float(fps) + 0.5f);
  auto frames = [&](int n) {
    for (int i = 0; i < n; ++i) world.Frame(dt);
  };
  auto press = [&] {
    const float before = button.LastPressTime();
    button._Shoot();
    return button.LastPressTime() != before;
  };
  frames(gateFrames);
  int refused = 0;
  for (int start = 0; start < 60; ++start) {
    frames(1);
    ASSERT_TRUE(press()) << "the first press at " << cc::Time::timeExact << " s";
    frames(gateFrames - 1);
    EXPECT_FALSE(press()) << "one frame sooner, at " << cc::Time::timeExact << " s";
    frames(1);
    refused += !press();
    frames(gateFrames);
  }
  EXPECT_EQ(refused, 0) << "presses exactly 0.3 s apart refused at " << fps << " frames a second";
}

INSTANTIATE_TEST_SUITE_P(Rates, GateTest,
                         ::testing::Values(GateCase{"At60", 60}, GateCase{"At30", 30}, GateCase{"At20", 20}, GateCase{"At10", 10}),
                         [](const ::testing::TestParamInfo<GateCase>& i) { return std::string(i.param.name); });

// The ray reaches 40 m from the camera; nearer triggers and "Ignore Raycast" objects never block it.
struct RayCase {
  float distance;
  bool hit;
};
void PrintTo(const RayCase& c, std::ostream* os) { *os << c.distance << " m: " << (c.hit ? "hit" : "miss"); }

class Ray : public ShootTest, public ::testing::WithParamInterface<RayCase> {};

TEST_P(Ray, shot_should_hitWithinFortyMetres) {
  ShootIco& button = Hold(0);
  cc::SceneObject& target = Target(GetParam().distance);
  cc::SceneObject& veil = Target(2.0f);
  veil.GetComponent<cc::BoxCollider>()->isTrigger = true;
  cc::SceneObject& ghost = Target(4.0f);
  ghost.SetLayer(cc::Layers::IgnoreRaycast);
  Wait(0.5f);
  button._Shoot();
  EXPECT_EQ(CountLive("FXshoot"), GetParam().hit ? 1 : 0);
  if (GetParam().hit) {
    ASSERT_NE(button.LastHit().collider, nullptr);
    EXPECT_EQ(&button.LastHit().collider->Object(), &target);
    EXPECT_NEAR(button.LastHit().distance, GetParam().distance, 1e-3f);
  }
  EXPECT_EQ(CountLive("SoundShoot"), 1) << "the shot is heard either way";
  EXPECT_TRUE(fps->_StateShooting);
}

INSTANTIATE_TEST_SUITE_P(Cases, Ray, ::testing::Values(RayCase{39.0f, true}, RayCase{40.5f, false}, RayCase{10.0f, true}));

TEST_F(ShootTest, shotAtAPatrolPoint_should_doNothingBeyondTheImpact) {
  ShootIco& button = Hold(0);
  Target(5.0f, "Bots");  // "Bots" without a person on it
  Target(8.0f, "Car");
  Wait(0.5f);
  button._Shoot();
  EXPECT_EQ(CountLive("FXshoot"), 1);
}

// A hit leaves a small puff of dust just off the surface, on the shooter's side, gone after its time.
TEST_F(ShootTest, shotHit_should_leaveASmallPuffAtTheHitThatGoesAway) {
  ShootIco& button = Hold(0);
  Target(10.0f);
  Wait(0.5f);
  button._Shoot();
  std::vector<cc::SceneObject*> impacts = world.FindAllByName("FXshoot");
  ASSERT_EQ(impacts.size(), 1u);
  const cc::ObjectId id = impacts[0]->Id();
  SmokeFx* dust = impacts[0]->GetComponentInChildren<SmokeFx>();
  ASSERT_NE(dust, nullptr);
  const cc::SpriteRenderer* sprites = dust->Object().GetComponent<cc::SpriteRenderer>();
  ASSERT_NE(sprites, nullptr);
  Wait(0.15f);
  ASSERT_FALSE(sprites->sprites.empty());
  const cc::Vec3 wall = button.LastHit().point;
  const cc::Vec3 eye = fps->_cameraR->GetTransform().Position();
  for (const cc::Sprite& s : sprites->sprites) {
    EXPECT_LT(glm::distance(s.position, wall), 0.6f) << "where the shot hit";
    EXPECT_LT(s.size, 1.0f) << "a small puff";
    EXPECT_GT(s.color.a, 0.0f);
  }
  EXPECT_LT(glm::distance(impacts[0]->GetTransform().Position(), eye), glm::distance(wall, eye))
      << "in front of the surface";
  Wait(0.8f);
  EXPECT_EQ(world.Find(id), nullptr);
}

TEST_F(ShootTest, threeGrenades_should_leaveZeroSavedAndThenTheMessage) {
  ShootIco& button = Hold(1, 3);
  for (int i = 0; i < 3; ++i) {
    Wait(0.4f);
    button._Shoot();
  }
  EXPECT_EQ(Saved(), "1:0;");
  EXPECT_EQ(ObjectsGL::FindItem(1)->Cols, 0);
  EXPECT_EQ(CountLive("GrenadeDrop"), 3);
  Wait(0.6f);
  fps->_StateShooting = false;
  Wait(0.4f);
  button._Shoot();
  EXPECT_EQ(ObjectsGL::_MessageText, "The item is over");
  EXPECT_EQ(CountLive("Message"), 1);
  EXPECT_EQ(CountLive("GrenadeDrop") + CountLive("GrenadeExplosionFire"), 3) << "nothing more thrown";
  EXPECT_TRUE(fps->_StateShooting) << "a press with no grenade still raises the flag";
  EXPECT_EQ(Saved(), "1:0;");
}

TEST_F(ShootTest, grenadePickedUpWhileHeld_should_notBeLostByTheNextThrow) {
  ShootIco& button = Hold(1, 1);
  Tap(*PlaceItem("F1"));
  EXPECT_EQ(Carried(), "1:2;");
  Wait(0.4f);
  button._Shoot();
  EXPECT_EQ(Saved(), "1:1;");
}

TEST_F(ShootTest, thrownGrenade_should_flyAnArcThroughThePlayerAndExplodeAfterTheFuse) {
  ShootIco& button = Hold(1, 1);
  Wait(0.5f);
  const cc::Vec3 start = fps->_cameraR->GetTransform().Position();
  button._Shoot();
  Step();
  std::vector<cc::SceneObject*> thrown = world.FindAllByName("GrenadeDrop");
  ASSERT_EQ(thrown.size(), 1u);
  const cc::ObjectId id = thrown[0]->Id();
  EXPECT_NE(thrown[0]->GetTransform().Find("F1"), nullptr) << "the model rides along";
  EXPECT_EQ(thrown[0]->GetComponentInChildren<Items>(true), nullptr) << "but cannot be picked up";
  Wait(0.25f);
  cc::SceneObject* g = world.Find(id);
  ASSERT_NE(g, nullptr);
  const cc::Vec3 p = g->GetTransform().Position();
  // 600 N for one step on 1 kg: 12 m/s forward, then falling.
  EXPECT_NEAR(p.z - start.z, 12.0f * 0.27f, 0.5f);
  EXPECT_NEAR(p.x - start.x, 0.0f, 0.05f);
  EXPECT_LT(p.y, start.y);
  Wait(1.5f - 0.27f - 0.05f);
  EXPECT_NE(world.Find(id), nullptr) << "the fuse is 1.5 s";
  Wait(0.1f);
  EXPECT_EQ(world.Find(id), nullptr);
  EXPECT_EQ(CountLive("GrenadeExplosionFire"), 1);
}

// Three hits take a person of 100 lives below zero (66, 32, -2) and make the player its target; a
// car needs six (19 each, 114). A person already being removed in this frame is left alone.
TEST_F(ShootTest, hits_should_lowerTheLivesOfPeopleAndCars) {
  ShootIco& button = Hold(0);
  cc::SceneObject& person = Target(12.0f, "Bots");
  People* p = person.AddComponent<People>();
  p->SetEnabled(false);  // only its lives matter here
  for (int expected : {66, 32, -2}) {
    Wait(0.35f);
    button._Shoot();
    EXPECT_EQ(p->_Lifes, expected);
  }
  EXPECT_EQ(p->_ShootingForMe.Get(), player);
  Wait(0.35f);
  cc::Destroy(&person);
  button._Shoot();
  EXPECT_EQ(p->_Lifes, -2) << "removed in this frame: left alone";
  Step();

  cc::SceneObject& carObject = Target(20.0f, "Car");
  Car* car = carObject.AddComponent<Car>();
  car->SetEnabled(false);
  for (int shot = 1; shot <= 6; ++shot) {
    Wait(0.35f);
    button._Shoot();
    EXPECT_EQ(car->_Lifes, 100 - 19 * shot);
  }
}

// A shot flashes at the muzzle of the held gun for at least the next frame, however long it is.
TEST_F(ShootTest, shot_should_flashAtTheMuzzleForAtLeastOneFrame) {
  ShootIco& button = Hold(0);
  MuzzleFlash* flash = fps->_ItemInHand->GetComponentInChildren<MuzzleFlash>(true);
  ASSERT_NE(flash, nullptr);
  Wait(0.5f);
  EXPECT_FALSE(flash->Visible());
  button._Shoot();
  world.Frame(0.1f);  // longer than the flash
  EXPECT_TRUE(flash->Visible());
  world.Frame(0.1f);
  EXPECT_FALSE(flash->Visible());
}

}  // namespace
}  // namespace weapons_test
