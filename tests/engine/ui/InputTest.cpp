// Platform input: SDL events become ordered pointer, key and look events.
#include <SDL.h>
#include <gtest/gtest.h>

#include "engine/platform/Input.h"

namespace cc {
namespace {

// Feeds hand-built SDL events to the input singleton and reads back the queue it makes of them.
// The singleton outlives a single test, so it is reset before and after to keep one test's state
// from reaching the next. A screen of 1000 by 500 gives the scale for fingers and turns SDL's y
// from the top into y from the bottom. Taking the events empties the queue, so a test feeds its
// whole sequence first, then takes the result and compares type, order and values.
class InputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    in.Reset();
    in.SetScreenSize({1000, 500});
  }
  void TearDown() override { in.Reset(); }
  // The which argument tells a real mouse from SDL_TOUCH_MOUSEID, the id SDL puts on mouse events
  // it makes from touches.
  void Mouse(Uint32 type, Uint8 button, int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = type;
    e.button.button = button;
    e.button.x = x;
    e.button.y = y;
    e.button.which = which;
    in.HandleEvent(e);
  }
  void Motion(int x, int y, int dx, int dy, Uint32 which = 0) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    e.motion.xrel = dx;
    e.motion.yrel = dy;
    e.motion.which = which;
    in.HandleEvent(e);
  }
  // x and y are fractions of the window, as SDL reports touches: (0.1, 0.2) on 1000 by 500 is 100
  // from the left and 500 - 100 = 400 from the bottom.
  void Finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = 1;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    in.HandleEvent(e);
  }
  void Key(Uint32 type, SDL_Scancode code, bool repeat = false) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.scancode = code;
    e.key.repeat = repeat ? 1 : 0;
    in.HandleEvent(e);
  }
  Input& in = Input::Instance();
};

using T = InputEvent::Type;

TEST_F(InputTest, mouseLeftButton_should_bePointerMinusOneWithYFromTheBottom) {
  Mouse(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 100, 50);
  Motion(120, 60, 20, 10);
  Mouse(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 120, 60);
  Motion(200, 200, 80, 140);  // no button held: nothing
  const auto events = in.TakeEvents();
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[0].type, T::PointerDown);
  EXPECT_EQ(events[0].pointerId, -1);
  EXPECT_EQ(events[0].position, Vec2(100, 450));
  EXPECT_EQ(events[1].type, T::PointerMove);
  EXPECT_EQ(events[1].delta, Vec2(20, -10));
  EXPECT_EQ(events[2].type, T::PointerUp);
  EXPECT_TRUE(in.TakeEvents().empty()) << "taken once";
}

TEST_F(InputTest, fingers_should_getSmallNumbersAndNeverCountAsTheMouseToo) {
  Finger(SDL_FINGERDOWN, 77, 0.1f, 0.2f);
  Mouse(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 100, 100, SDL_TOUCH_MOUSEID);  // SDL's copy of the touch
  Finger(SDL_FINGERDOWN, 91, 0.9f, 0.5f);
  Finger(SDL_FINGERUP, 77, 0.1f, 0.2f);
  Finger(SDL_FINGERDOWN, 5, 0.5f, 0.5f);  // takes the freed number
  const auto events = in.TakeEvents();
  ASSERT_EQ(events.size(), 4u);
  EXPECT_EQ(events[0].pointerId, 0);
  EXPECT_EQ(events[0].position, Vec2(100, 400));
  EXPECT_EQ(events[1].pointerId, 1);
  EXPECT_EQ(events[2].type, T::PointerUp);
  EXPECT_EQ(events[2].pointerId, 0);
  EXPECT_EQ(events[3].pointerId, 0);
}

TEST_F(InputTest, rightButtonDrag_should_dragTheLookPadAndReleaseIt) {
  // The right press adds no event of its own, so three inputs give two events: the drag, then the
  // release.
  Mouse(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 500, 250);
  Motion(510, 245, 10, -5);
  Mouse(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT, 510, 245);
  const auto events = in.TakeEvents();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].type, T::LookDrag);
  EXPECT_EQ(events[0].delta, Vec2(10, 5)) << "y up";
  EXPECT_EQ(events[1].type, T::LookRelease);
}

TEST_F(InputTest, keys_should_beHeldByScancodeWithRepeatsDropped) {
  Key(SDL_KEYDOWN, SDL_SCANCODE_W);
  Key(SDL_KEYDOWN, SDL_SCANCODE_W, true);
  // The held state follows the event at once, before the queue is taken.
  EXPECT_TRUE(in.KeyHeld(SDL_SCANCODE_W));
  Key(SDL_KEYUP, SDL_SCANCODE_W);
  EXPECT_FALSE(in.KeyHeld(SDL_SCANCODE_W));
  const auto events = in.TakeEvents();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_TRUE(events[0].down);
  EXPECT_FALSE(events[1].down);
  EXPECT_EQ(events[1].code, int(SDL_SCANCODE_W));
}

TEST(InputDeadZone, stick_should_readZeroInsideTheDeadZoneAndRescaleOutside) {
  struct Case {
    Vec2 raw;
    Vec2 expected;
  } cases[] = {
      {{0.1f, 0.0f}, {0, 0}},
      {{0.0f, -0.15f}, {0, 0}},
      {{0.575f, 0.0f}, {0.5f, 0}},
      {{1.0f, 0.0f}, {1, 0}},
      {{0.0f, -1.0f}, {0, -1}},
  };
  for (const Case& c : cases) {
    // What is left outside the zone is stretched back to the full range: (0.575 - 0.15) / (1 -
    // 0.15) = 0.5. A value exactly on the edge, 0.15, still reads zero, and 1 stays 1.
    const Vec2 v = Input::ApplyDeadZone(c.raw, 0.15f);
    EXPECT_NEAR(v.x, c.expected.x, 1e-5f);
    EXPECT_NEAR(v.y, c.expected.y, 1e-5f);
  }
}

}  // namespace
}  // namespace cc
