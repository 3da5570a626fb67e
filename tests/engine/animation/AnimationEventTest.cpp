// The attack's animation event: the named handler runs on the figure's own components once at the
// height of every lunge, only while attacking and alive.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/animation/Animator.h"
#include "engine/animation/ProceduralFigureAnimator.h"
#include "engine/core/Registration.h"
#include "support/TestWorld.h"

namespace cc {
namespace {

// Test component whose counter shows how often the figure's attack event reached it.
class LungeCounter : public Component {
 public:
  int lunges = 0;
  void _Lunge() { ++lunges; }
};

}  // namespace

// Ties the text "_Lunge" to the method; the figure holds only that text in attackEvent, so the two
// strings must match.
CC_REGISTER_COMPONENT(LungeCounter, cc::Component) { t.Handler("_Lunge", &LungeCounter::_Lunge); }

namespace {

class AnimationEventTest : public ::testing::Test {
 protected:
  AnimationEventTest() {
    SceneObject& root = fx.world.CreateObject("Figure");
    animator = root.AddComponent<Animator>();
    figure = root.AddComponent<ProceduralFigureAnimator>();
    figure->attackRate = 2.0f;
    figure->attackEvent = "_Lunge";
    counter = root.AddComponent<LungeCounter>();
    // A second counter on a child object, there to catch an event that spreads below the figure's
    // own object.
    child = fx.world.CreateObject("Child", &root).AddComponent<LungeCounter>();
    // One frame runs before any parameter is set, so each test begins with a figure that has
    // already been stepped.
    fx.Step();
  }
  // Rounds to whole frames at 60 per second, because a float product just under a whole number
  // would lose a frame if truncated.
  void Seconds(float s) { fx.Step(int(std::lround(s * 60.0f))); }

  test::WorldFixture fx;
  Animator* animator = nullptr;
  ProceduralFigureAnimator* figure = nullptr;
  LungeCounter* counter = nullptr;
  LungeCounter* child = nullptr;
};

TEST_F(AnimationEventTest, attacking_should_callTheHandlerOncePerLungeOnItsOwnObject) {
  Seconds(1.0f);
  EXPECT_EQ(counter->lunges, 0);  // not attacking
  animator->SetBool("attack", true);
  // attackRate 2 over 2 seconds gives the 4 lunges expected below.
  Seconds(2.0f);  // two lunges a second
  EXPECT_EQ(counter->lunges, 4);
  EXPECT_EQ(child->lunges, 0);
  animator->SetBool("attack", false);
  Seconds(1.0f);
  EXPECT_EQ(counter->lunges, 4);
}

TEST_F(AnimationEventTest, deadOrWithoutEvent_should_callNothing) {
  animator->SetBool("attack", true);
  animator->SetBool("death", true);
  Seconds(2.0f);
  EXPECT_EQ(counter->lunges, 0);
  animator->SetBool("death", false);
  // "attack" is still true here, so only the empty event name can keep the count at zero.
  figure->attackEvent.clear();
  Seconds(2.0f);
  EXPECT_EQ(counter->lunges, 0);
  // A name that no component has registered must be passed over without a failure.
  figure->attackEvent = "_NoSuchHandler";
  Seconds(1.0f);
  EXPECT_EQ(counter->lunges, 0);
}

}  // namespace
}  // namespace cc
