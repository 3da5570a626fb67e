// The bot's hands reach the game only as platform input: presses held across many other taps,
// taps released after their frames, a button held anew when its element is replaced.
#include <gtest/gtest.h>

#include "Autoplay/BotHands.h"
#include "Autoplay/BotRoute.h"
#include "engine/ui/UiFixture.h"

namespace {

using cc::ui::testing::UiTest;

class BotHandsTest : public UiTest {
 protected:
  void Frame() {
    hands.BeginFrame();
    world.Frame(1.0f / 60.0f);
  }
  BotHands hands;
};

TEST_F(BotHandsTest, heldButton_should_stayPressedThroughManyTaps) {
  cc::SceneObject& canvas = MakeCanvas();
  cc::SceneObject& pedal = MakeButton("ButtonUp", canvas, {300, 300});
  ASSERT_TRUE(hands.HoldButton(world, "ButtonUp", true));
  Frame();
  // Far more taps elsewhere than there are finger numbers: none may lift the held press.
  for (int i = 0; i < 200; ++i) {
    hands.Tap({1500.0f, 900.0f}, 1);
    hands.HoldButton(world, "ButtonUp", true);
    Frame();
  }
  EXPECT_EQ(Rec(pedal).downs, 1);
  EXPECT_EQ(Rec(pedal).ups, 0);
  hands.HoldButton(world, "ButtonUp", false);
  Frame();
  EXPECT_EQ(Rec(pedal).ups, 1);
}

TEST_F(BotHandsTest, heldButton_should_bePressedAnewWhenItsElementIsReplaced) {
  cc::SceneObject& canvas = MakeCanvas();
  cc::SceneObject* first = &MakeButton("ButtonLeft", canvas, {300, 300});
  ASSERT_TRUE(hands.HoldButton(world, "ButtonLeft", true));
  Frame();
  world.Destroy(first);  // the driving controls go with the car and come back with the next one
  Frame();
  cc::SceneObject& second = MakeButton("ButtonLeft", canvas, {300, 300});
  Frame();
  ASSERT_TRUE(hands.HoldButton(world, "ButtonLeft", true));
  Frame();
  EXPECT_EQ(Rec(second).downs, 1);
  EXPECT_FALSE(hands.HoldButton(world, "ButtonMissing", true));
}

TEST_F(BotHandsTest, tap_should_releaseAfterItsFrames) {
  cc::SceneObject& canvas = MakeCanvas();
  cc::SceneObject& button = MakeButton("ButtonYes", canvas, {960, 540});
  ASSERT_TRUE(hands.TapButton(world, "ButtonYes"));
  EXPECT_TRUE(hands.Busy());
  Frame();
  EXPECT_EQ(Rec(button).downs, 1);
  for (int i = 0; i < 3; ++i) Frame();
  EXPECT_EQ(Rec(button).ups, 1);
  EXPECT_FALSE(hands.Busy());
}

struct StuckCase {
  const char* name;
  float speed;  // metres per second
  bool trying;
  bool stuck;   // reported within 3 s
};

TEST(StuckWatchTest, report_should_followProgressWhileTrying) {
  const StuckCase cases[] = {
      {"walking", 1.0f, true, false},
      {"creeping", 0.1f, true, true},
      {"standing", 0.0f, true, true},
      {"standing without trying", 0.0f, false, false},
  };
  for (const StuckCase& c : cases) {
    StuckWatch watch;
    bool reported = false;
    for (int frame = 0; frame < 180; ++frame)
      reported |= watch.Update(cc::Vec3(c.speed * float(frame) / 60.0f, 0.0f, 0.0f), c.trying, 1.0f / 60.0f);
    EXPECT_EQ(reported, c.stuck) << c.name;
  }
}

}  // namespace
