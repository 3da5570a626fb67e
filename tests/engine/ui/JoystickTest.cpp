// Joystick maths and state: clamping, dynamic landing point, the moved flag a look pad feeds.
#include "UiFixture.h"

namespace cc::ui::testing {
namespace {

// Checks the stick direction first as plain maths on points, then on a live stick driven by
// pointer calls. A press records which finger holds the stick, moves turn the offset from the
// centre into a direction of length at most 1, and the release sets it back to zero. A fixed stick
// measures from its own centre and a dynamic one from the landing point. The moved flag and the
// drag sum belong to a single frame, so a world frame clears them while the hold and the direction
// stay.
struct DirectionCase {
  const char* what;
  Vec2 pointer;
  Vec2 expected;
};

TEST(JoystickMath, direction_should_beClampedToTheUnitCircle) {
  const Vec2 center(100, 100);
  const float radius = 50;
  const DirectionCase cases[] = {
      {"centre", {100, 100}, {0, 0}},
      {"half right", {125, 100}, {0.5f, 0}},
      {"full up", {100, 150}, {0, 1}},
      {"far right clamps", {400, 100}, {1, 0}},
      {"far diagonal clamps to the circle, not the square", {300, 300}, {0.70710677f, 0.70710677f}},
      {"inside the circle is kept", {130, 70}, {0.6f, -0.6f}},
  };
  for (const DirectionCase& c : cases) {
    // The offset is divided by the radius and shortened if it is longer than 1: (300, 300) is (4,
    // 4) radii away and becomes 0.7071 on both axes, while (130, 70) gives (0.6, -0.6), of length
    // 0.85, and is kept.
    const Vec2 d = Joystick::ComputeDirection(c.pointer, center, radius, 0.0f);
    EXPECT_NEAR(d.x, c.expected.x, 1e-5f) << c.what;
    EXPECT_NEAR(d.y, c.expected.y, 1e-5f) << c.what;
    EXPECT_LE(glm::length(d), 1.0f + 1e-6f) << c.what;
  }
  EXPECT_EQ(Joystick::ComputeDirection({105, 100}, center, radius, 0.2f), Vec2(0)) << "inside the dead zone";
}

class JoystickTest : public UiTest {
 protected:
  // A stick whose touch area is 400x400 at (300,300) and whose background is 200x200 in its middle.
  Joystick& MakeStick(JoystickType type) {
    SceneObject& canvas = MakeCanvas();
    SceneObject& area = MakeRect("Area", canvas, {300, 300}, {400, 400});
    area.AddComponent<Image>();
    SceneObject& bg = world.CreateObject("Background", &area);
    auto* bgrt = bg.AddComponent<RectTransform>();
    bgrt->sizeDelta = {200, 200};
    SceneObject& knob = world.CreateObject("Handle", &bg);
    knob.AddComponent<RectTransform>()->sizeDelta = {60, 60};
    Joystick* j = area.AddComponent<Joystick>();
    j->joystickType = type;
    // With a background set, its half width of 100 is the radius, not the 200 of the touch area.
    j->background = Ref<RectTransform>(bgrt);
    j->handle = Ref<RectTransform>(knob.GetComponent<RectTransform>());
    return *j;
  }
};

TEST_F(JoystickTest, fixedStick_should_readRelativeToItsCentreAndMoveTheHandle) {
  Joystick& j = MakeStick(JoystickType::Fixed);
  ui().PointerDown(0, {150, 300});  // 150 left of the centre; radius 100
  EXPECT_EQ(j.Direction(), Vec2(-1, 0));
  ui().PointerMove(0, {300, 350});
  EXPECT_NEAR(j.Vertical(), 0.5f, 1e-5f);
  EXPECT_NEAR(j.Horizontal(), 0.0f, 1e-5f);
  EXPECT_EQ(j.handle->anchoredPosition, Vec2(0, 50));
  ui().PointerUp(0, {300, 350});
  EXPECT_EQ(j.Direction(), Vec2(0));
  EXPECT_EQ(j.handle->anchoredPosition, Vec2(0));
}

TEST_F(JoystickTest, dynamicStick_should_readRelativeToWhereTheFingerLanded) {
  Joystick& j = MakeStick(JoystickType::Dynamic);
  // Read before the press, because a dynamic stick moves its background to the finger.
  const Vec2 rest = j.background->anchoredPosition;
  ui().PointerDown(0, {200, 420});  // far from the area's centre
  EXPECT_EQ(j.Direction(), Vec2(0)) << "landing point is the centre";
  EXPECT_EQ(j.background->PixelRect().Center(), Vec2(200, 420)) << "the base appears under the finger";
  ui().PointerMove(0, {250, 420});
  EXPECT_NEAR(j.Horizontal(), 0.5f, 1e-5f);
  // This is 300 below the landing point with a radius of 100, so the length of 3 is cut to 1.
  ui().PointerMove(0, {200, 120});
  EXPECT_EQ(j.Direction(), Vec2(0, -1)) << "clamped";
  ui().PointerUp(0, {200, 120});
  EXPECT_EQ(j.Direction(), Vec2(0));
  EXPECT_EQ(j.background->anchoredPosition, rest) << "the base goes back";
}

TEST_F(JoystickTest, lookPad_should_raiseMovedForEachProcessedTouchAndClearItOnRelease) {
  Joystick& pad = MakeStick(JoystickType::Dynamic);
  std::vector<bool> notified;
  std::vector<Vec2> drags;
  pad.AddMovedListener([&](bool m) { notified.push_back(m); });
  pad.AddDragListener([&](Vec2 d) { drags.push_back(d); });

  world.Frame(0.016f);
  ui().PointerDown(0, {300, 300});
  EXPECT_TRUE(pad.IsMoving());
  ui().PointerMove(0, {310, 305});
  ui().PointerMove(0, {330, 305});
  EXPECT_EQ(pad.DragDelta(), Vec2(30, 5)) << "the frame's drags add up";
  EXPECT_EQ(drags, (std::vector<Vec2>{{10, 5}, {20, 0}}));
  // Three calls: one for the press and one for each of the two moves.
  EXPECT_EQ(notified, (std::vector<bool>{true, true, true}));

  world.Frame(0.016f);  // finger held still
  EXPECT_FALSE(pad.IsMoving());
  EXPECT_EQ(pad.DragDelta(), Vec2(0));
  EXPECT_TRUE(pad.IsHeld());
  EXPECT_NE(pad.Direction(), Vec2(0)) << "still deflected while held";

  ui().PointerUp(0, {330, 305});
  EXPECT_EQ(notified.back(), false);
  EXPECT_FALSE(pad.IsMoving());
}

TEST_F(JoystickTest, secondFinger_should_notTakeOverAHeldStick) {
  Joystick& j = MakeStick(JoystickType::Fixed);
  ui().PointerDown(0, {350, 300});
  ui().PointerDown(1, {250, 300});
  // Had this finger been followed, the stick would read -1 here; it stays at the 0.5 of finger 0.
  ui().PointerMove(1, {200, 300});
  EXPECT_NEAR(j.Horizontal(), 0.5f, 1e-5f);
  ui().PointerUp(1, {200, 300});
  EXPECT_TRUE(j.IsHeld()) << "the other finger's release leaves it held";
  EXPECT_EQ(j.HeldBy(), 0);
}

TEST_F(JoystickTest, virtualLookDrag_should_pressAtTheCentreAndFollowTheDeltas) {
  Joystick& pad = MakeStick(JoystickType::Dynamic);
  bool moved = false;
  pad.AddMovedListener([&](bool m) { moved = m; });
  ui().LookDrag({50, 0});
  EXPECT_TRUE(moved);
  EXPECT_NEAR(pad.Horizontal(), 0.5f, 1e-5f);
  // Deltas add to a virtual pointer that started at the centre: it is now at (50, -50) from there,
  // so x keeps its 0.5.
  ui().LookDrag({0, -50});
  EXPECT_NEAR(pad.Horizontal(), 0.5f, 1e-5f);
  EXPECT_NEAR(pad.Vertical(), -0.5f, 1e-5f);
  ui().LookRelease();
  EXPECT_FALSE(moved);
  EXPECT_FALSE(pad.IsHeld());
}

}  // namespace
}  // namespace cc::ui::testing

namespace cc::ui::testing {
namespace {

TEST_F(JoystickTest, ownedListener_should_stopOnceItsOwnerIsDestroyed) {
  Joystick& pad = MakeStick(JoystickType::Dynamic);
  PointerRecorder* owner = world.CreateObject("Player").AddComponent<PointerRecorder>();
  int calls = 0;
  // The lambda uses the raw owner pointer, so the owner is also passed to the pad, which ties the
  // listener to its lifetime.
  pad.AddMovedListener([owner, &calls](bool) { ++calls, ++owner->downs; }, owner);
  ui().PointerDown(0, {300, 300});
  EXPECT_EQ(calls, 1);
  world.Destroy(&owner->Object());
  world.Frame(0.016f);
  // The pad is still held, so this move would raise moved again for a listener that was still
  // attached.
  ui().PointerMove(0, {320, 300});
  EXPECT_EQ(calls, 1) << "not called with a dangling owner";
}

}  // namespace
}  // namespace cc::ui::testing
