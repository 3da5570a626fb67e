// A transform's world version changes whenever its world pose may have, reparenting included.
#include <gtest/gtest.h>

#include <set>

#include "support/TestWorld.h"

namespace cc {
namespace {

TEST(TransformVersion, reparenting_should_never_bring_back_an_earlier_world_version) {
  test::WorldFixture fx;
  SceneObject& a = fx.world.CreateObject("a");
  SceneObject& b = fx.world.CreateObject("b");
  SceneObject& child = fx.world.CreateObject("child", &a);
  SceneObject& grandchild = fx.world.CreateObject("grandchild", &child);
  a.GetTransform().SetPosition({10, 0, 0});  // a's version is now above b's
  std::set<uint64_t> seen{child.GetTransform().WorldVersion()}, seenBelow{grandchild.GetTransform().WorldVersion()};
  // Keeping the local values moves the child in the world: every cache keyed by the version must see it.
  for (Transform* parent : {&b.GetTransform(), static_cast<Transform*>(nullptr), &a.GetTransform(), &b.GetTransform()}) {
    child.GetTransform().SetParent(parent, false);
    EXPECT_TRUE(seen.insert(child.GetTransform().WorldVersion()).second) << "child under " << (parent ? parent->Object().Name() : "root");
    EXPECT_TRUE(seenBelow.insert(grandchild.GetTransform().WorldVersion()).second) << "grandchild";
  }
}

}  // namespace
}  // namespace cc
