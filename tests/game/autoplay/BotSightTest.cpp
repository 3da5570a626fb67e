// The bot knows a thing in the city only once it has been on screen: in front of the camera,
// within sight distance and not behind a wall, and only a reaction time after the first sighting.
// It keeps what it saw while it looks away and forgets a thing whose spot it sees empty.
#include <gtest/gtest.h>

#include "Autoplay/BotSight.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "Scripts/Bots/Car.h"
#include "Scripts/Objects/Items.h"

namespace {

using cc::Vec3;

// A player's camera at the origin looking along +Z, and what it may see.
struct Scene {
  Scene() {
    cc::Time::Reset();
    cc::SceneObject& player = world.CreateObject("Player");
    eye = &world.CreateObject("Camera", &player);
    eye->GetTransform().SetLocalPosition({0.0f, 1.6f, 0.0f});
    eye->AddComponent<cc::Camera>();
  }
  cc::SceneObject& Item(const Vec3& at) {
    cc::SceneObject& o = world.CreateObject("F1");
    o.GetTransform().SetPosition(at);
    o.AddComponent<Items>()->_IcoItem = "Items/F1";
    o.AddComponent<cc::BoxCollider>()->size = Vec3(0.4f);
    return o;
  }
  void Wall(const Vec3& at) {
    cc::SceneObject& o = world.CreateObject("Wall");
    o.GetTransform().SetPosition(at);
    o.AddComponent<cc::BoxCollider>()->size = Vec3(10.0f, 6.0f, 0.5f);
  }
  // A car standing (parked: it waits where it is put) with a body the sight rays meet.
  cc::SceneObject& StandingCar(const Vec3& at) {
    cc::SceneObject& o = world.CreateObject("Car43");
    o.GetTransform().SetPosition(at);
    Car* car = o.AddComponent<Car>();
    car->_Name = "Car43";
    car->_DefaultState = 3;
    car->_DontDestory = true;
    o.AddComponent<cc::BoxCollider>()->size = Vec3(2.0f, 1.4f, 4.0f);
    return o;
  }
  // Runs frames for `seconds`, looking before each.
  void Watch(float seconds, float dt = 1.0f / 60.0f) {
    for (float t = 0.0f; t < seconds; t += dt) {
      world.Frame(dt);
      sight.Look(world);
    }
  }
  bool Knows() const { return sight.Nearest(BotSight::Kind::Item, Vec3(0.0f)) != nullptr; }

  cc::World world;
  BotSight sight;
  cc::SceneObject* eye = nullptr;
};

struct SightCase {
  const char* name;
  Vec3 at;
  bool wall;  // a wall halfway
  bool known;
};

TEST(BotSightTest, thing_should_beKnownOnlyWhenOnScreenInRangeAndNotHidden) {
  const SightCase cases[] = {
      {"in front", {0.0f, 0.3f, 20.0f}, false, true},
      {"behind the camera", {0.0f, 0.3f, -20.0f}, false, false},
      {"beyond sight", {0.0f, 0.3f, BotSight::kViewDistance + 10.0f}, false, false},
      {"behind a wall", {0.0f, 0.3f, 20.0f}, true, false},
  };
  for (const SightCase& c : cases) {
    SCOPED_TRACE(c.name);
    Scene scene;
    scene.Item(c.at);
    if (c.wall) scene.Wall({0.0f, 1.0f, 10.0f});
    scene.Watch(0.5f);
    EXPECT_EQ(scene.Knows(), c.known);
  }
}

TEST(BotSightTest, sighting_should_countOnlyAfterTheReactionTime) {
  Scene scene;
  scene.Item({0.0f, 0.3f, 15.0f});
  scene.Watch(1.0f / 60.0f);
  EXPECT_FALSE(scene.Knows());
  scene.Watch(BotSight::kReaction + 0.05f);
  EXPECT_TRUE(scene.Knows());
}

TEST(BotSightTest, thing_should_beForgottenWhenItsSpotIsSeenEmpty) {
  Scene scene;
  cc::SceneObject& item = scene.Item({0.0f, 0.3f, 12.0f});
  scene.Watch(0.5f);
  ASSERT_TRUE(scene.Knows());
  // Taken away out of sight: still remembered while the spot is not in view...
  scene.eye->GetTransform().SetLocalEulerAngles({0.0f, 180.0f, 0.0f});
  scene.world.Destroy(&item);
  scene.Watch(1.0f);
  EXPECT_TRUE(scene.Knows());
  // ...and forgotten once the bot looks there again.
  scene.eye->GetTransform().SetLocalEulerAngles({0.0f, 0.0f, 0.0f});
  scene.Watch(1.0f);
  EXPECT_FALSE(scene.Knows());
}

TEST(BotSightTest, sighting_should_countAfterTheReactionTimeAtEveryFrameTime) {
  for (const float dt : {1.0f / 30.0f, 1.0f / 60.0f, 1.0f / 120.0f}) {
    SCOPED_TRACE(dt);
    Scene scene;
    scene.Item({0.0f, 0.3f, 15.0f});
    scene.Watch(BotSight::kReaction * 0.5f, dt);
    EXPECT_FALSE(scene.Knows());
    scene.Watch(BotSight::kReaction + BotSight::kGlance, dt);
    EXPECT_TRUE(scene.Knows());
  }
}

TEST(BotSightTest, thing_should_leaveTheViewSoonAfterAWallHidesIt) {
  Scene scene;
  scene.Item({0.0f, 0.3f, 20.0f});
  scene.Watch(0.5f);
  const BotSight::Thing* seen = scene.sight.Nearest(BotSight::Kind::Item, Vec3(0.0f));
  ASSERT_TRUE(seen && seen->inView);
  // Whether it is hidden is looked at again within a glance.
  scene.Wall({0.0f, 1.0f, 10.0f});
  scene.Watch(BotSight::kGlance + 0.05f);
  seen = scene.sight.Nearest(BotSight::Kind::Item, Vec3(0.0f));
  ASSERT_NE(seen, nullptr);  // remembered, not in view
  EXPECT_FALSE(seen->inView);
}

// A car halted in traffic looks parked for a moment; one seen driving, or standing somewhere else
// than where it was first seen, is not taken for a parked one.
TEST(BotSightTest, car_should_countAsMovedOnceSeenOnTheMove) {
  struct MoveCase {
    const char* name;
    float metres;  // driven off along the view after being seen standing, in 2 s
    bool moved;
  };
  const MoveCase cases[] = {
      {"stays parked", 0.0f, false}, {"pushed a little", 1.0f, false}, {"drives off", 12.0f, true}};
  for (const MoveCase& c : cases) {
    SCOPED_TRACE(c.name);
    Scene scene;
    cc::SceneObject& car = scene.StandingCar({0.0f, 0.0f, 20.0f});
    scene.Watch(1.0f);
    for (int i = 0; i < 120; ++i) {
      car.GetTransform().SetPosition({0.0f, 0.0f, 20.0f + c.metres * float(i + 1) / 120.0f});
      scene.Watch(1.0f / 60.0f);
    }
    scene.Watch(1.0f);  // standing again
    const BotSight::Thing* seen = scene.sight.Nearest(BotSight::Kind::Car, Vec3(0.0f));
    ASSERT_NE(seen, nullptr);
    EXPECT_EQ(seen->moved, c.moved);
    EXPECT_LT(glm::length(seen->velocity), 0.5f);
  }
}

}  // namespace
