// Timed removal and destructible props.
#include <gtest/gtest.h>

#include "Scripts/Game/DestroyObjects.h"
#include "Scripts/Game/DestroyY.h"
#include "engine/core/World.h"

namespace {

struct LifetimeCase {
  float timeLeft;
  int framesAlive;  // frames of 1/60 s after which the object is still there
  int framesGone;   // frames after which it is gone
};

class Lifetime : public ::testing::TestWithParam<LifetimeCase> {};

TEST_P(Lifetime, object_should_vanish_once_its_time_has_added_up) {
  cc::World world;
  cc::SceneObject& o = world.CreateObject("fx");
  o.AddComponent<DestroyY>()->_TimeLeft = GetParam().timeLeft;
  const cc::ObjectId id = o.Id();
  int frame = 0;
  for (; frame < GetParam().framesAlive; ++frame) world.Frame(1.0f / 60.0f);
  EXPECT_NE(world.Find(id), nullptr) << "after " << frame << " frames";
  for (; frame < GetParam().framesGone; ++frame) world.Frame(1.0f / 60.0f);
  EXPECT_EQ(world.Find(id), nullptr) << "after " << frame << " frames";
}

// 5 s are 300 frames of 1/60 s; a lifetime of 0 or less ends in the first active frame.
INSTANTIATE_TEST_SUITE_P(Cases, Lifetime,
                         ::testing::Values(LifetimeCase{5.0f, 299, 301}, LifetimeCase{0.0f, 0, 1},
                                           LifetimeCase{-2.0f, 0, 1}, LifetimeCase{0.5f, 29, 31}));

TEST(DestructibleProp, check_should_remove_only_when_hit_points_are_used_up) {
  cc::World world;
  cc::SceneObject& o = world.CreateObject("crate");
  auto* prop = o.AddComponent<DestroyObjects>();
  world.Frame(1.0f / 60.0f);
  prop->_Lifes = -3;  // lowered, but not checked: nothing happens
  world.Frame(1.0f / 60.0f);
  ASSERT_NE(world.Find(o.Id()), nullptr);
  prop->_Lifes = 1;
  prop->_CheckDestroy();
  world.Frame(1.0f / 60.0f);
  ASSERT_NE(world.Find(o.Id()), nullptr) << "1 hit point left keeps it standing";
  const cc::ObjectId id = o.Id();
  prop->_Lifes = 0;
  prop->_CheckDestroy();
  EXPECT_FALSE(o.ActiveSelf()) << "deactivated at once";
  world.Frame(1.0f / 60.0f);
  EXPECT_EQ(world.Find(id), nullptr);
}

}  // namespace
