// The bot knows a thing in the city only once it has been on screen: in front of the camera,
// within sight distance and not behind a wall, and only a reaction time after the first sighting.
// It keeps what it saw while it looks away and forgets a thing whose spot it sees empty.
#include <gtest/gtest.h>

#include "Autoplay/BotSight.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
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
  // Runs frames for `seconds`, looking before each.
  void Watch(float seconds) {
    for (float t = 0.0f; t < seconds; t += 1.0f / 60.0f) {
      world.Frame(1.0f / 60.0f);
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

}  // namespace
