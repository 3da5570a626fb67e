// Pointer routing: topmost element, press/release pairing, several fingers, the world behind.
#include "UiFixture.h"
#include "engine/ui/ScrollRect.h"

namespace cc::ui::testing {
namespace {

// Feeds pointer events straight into the UI system and counts which object receives them. A press
// picks its target by position and stacking, and the release that follows with the same pointer id
// goes to that target, wherever it happens, unless the target has been hidden. Results are checked
// right after the call, with no frame in between, since the routing is done inside it. A test ends
// a press with a release before it uses the same id again.
class EventRoutingTest : public UiTest {};

// The two orders apply to separate canvases; with sameCanvas set, upperCanvasOrder is not read and
// both buttons share the first canvas.
struct TopmostCase {
  const char* what;
  int lowerCanvasOrder;  // canvas of the button created first
  int upperCanvasOrder;  // canvas of the button created second
  bool sameCanvas;
  bool hideSecond;
  int expectedWinner;    // 0: first button, 1: second
};

TEST_F(EventRoutingTest, press_should_goToTheTopmostActiveElement) {
  const TopmostCase cases[] = {
      {"later sibling draws on top", 0, 0, true, false, 1},
      {"higher canvas order wins over later creation", 5, 0, false, false, 0},
      {"later canvas wins a tie", 0, 0, false, false, 1},
      {"inactive top element is skipped", 0, 0, true, true, 0},
  };
  for (const TopmostCase& c : cases) {
    SceneObject& canvasA = MakeCanvas("A", c.lowerCanvasOrder);
    // In the shared case this is a second reference to the same canvas, which is why the cleanup
    // below must not destroy it again.
    SceneObject& canvasB = c.sameCanvas ? canvasA : MakeCanvas("B", c.upperCanvasOrder);
    SceneObject* buttons[2] = {&MakeButton("First", canvasA, {500, 500}), &MakeButton("Second", canvasB, {550, 520})};
    if (c.hideSecond) buttons[1]->SetActive(false);
    // The point is 40 px right of the first button's centre and 10 px left of the second's, inside
    // both, so the stacking decides.
    ui().PointerDown(0, {540, 510});
    ui().PointerUp(0, {540, 510});
    EXPECT_EQ(Rec(*buttons[c.expectedWinner]).downs, 1) << c.what;
    EXPECT_EQ(Rec(*buttons[1 - c.expectedWinner]).downs, 0) << c.what;
    world.Destroy(&canvasA);
    if (!c.sameCanvas) world.Destroy(&canvasB);
    world.Frame(0.0f);
  }
}

TEST_F(EventRoutingTest, release_should_goToThePressedObject_evenAfterThePointerMoved) {
  SceneObject& canvas = MakeCanvas();
  SceneObject& a = MakeButton("A", canvas, {300, 300});
  SceneObject& b = MakeButton("B", canvas, {900, 300});
  int clicks = 0, releases = 0;
  a.GetComponent<Button>()->AddClickListener([&] { ++clicks; });
  a.GetComponent<Button>()->AddReleaseListener([&] { ++releases; });

  ui().PointerDown(-1, {300, 300});
  EXPECT_TRUE(a.GetComponent<Button>()->IsPressed());
  ui().PointerMove(-1, {900, 300});
  ui().PointerUp(-1, {900, 300});  // over B now
  EXPECT_EQ(Rec(a).ups, 1);
  EXPECT_EQ(Rec(b).downs + Rec(b).ups, 0);
  EXPECT_EQ(releases, 1);
  EXPECT_EQ(clicks, 0) << "released outside: no click";
  EXPECT_FALSE(a.GetComponent<Button>()->IsPressed());

  ui().PointerDown(-1, {300, 300});
  ui().PointerUp(-1, {310, 290});
  EXPECT_EQ(clicks, 1) << "released over the button: a click";
}

TEST_F(EventRoutingTest, twoFingers_should_holdTwoButtonsAtOnce) {
  SceneObject& canvas = MakeCanvas();
  Button* left = MakeButton("Left", canvas, {200, 200}).GetComponent<Button>();
  Button* right = MakeButton("Right", canvas, {1700, 200}).GetComponent<Button>();
  ui().PointerDown(0, {200, 200});
  ui().PointerDown(1, {1700, 200});
  EXPECT_TRUE(left->IsPressed());
  EXPECT_TRUE(right->IsPressed());
  ui().PointerUp(0, {200, 200});
  EXPECT_FALSE(left->IsPressed());
  EXPECT_TRUE(right->IsPressed()) << "the other finger still holds its button";
  ui().PointerUp(1, {1700, 200});
  EXPECT_FALSE(right->IsPressed());
}

struct WorldCase {
  const char* what;
  Vec2 pixel;
  bool reachesWorld;
};

TEST_F(EventRoutingTest, press_should_reachTheWorldColliderWhenNoButtonTakesIt) {
  SceneObject& canvas = MakeCanvas();
  SceneObject& button = MakeButton("Fire", canvas, {1700, 300});
  SceneObject& pad = MakeRect("LookPad", canvas, {1440, 540}, {960, 1080});  // right half
  pad.AddComponent<Image>();
  Joystick* joystick = pad.AddComponent<Joystick>();
  joystick->joystickType = JoystickType::Dynamic;
  pad.GetTransform().SetSiblingIndex(0);  // the button draws over the pad
  SceneObject& box = world.CreateObject("Box");
  box.AddComponent<PointerRecorder>();
  worldTarget = &box;

  const WorldCase cases[] = {
      {"empty screen", {400, 500}, true},
      {"through the look pad's touch area", {1200, 800}, true},
      {"on a button", {1700, 300}, false},
  };
  for (const WorldCase& c : cases) {
    // The recorder keeps counting across cases, so the difference is what this press added.
    const int before = Rec(box).downs;
    ui().PointerDown(3, c.pixel);
    EXPECT_EQ(Rec(box).downs - before, c.reachesWorld ? 1 : 0) << c.what;
    if (c.reachesWorld) {
      EXPECT_EQ(Rec(box).last.worldPoint, Vec3(1, 2, 3)) << c.what;
    }
    ui().PointerUp(3, c.pixel);
  }
  EXPECT_EQ(Rec(box).ups, 2) << "each world press gets its release";
  EXPECT_EQ(Rec(button).downs, 1);
  EXPECT_EQ(joystick->IsHeld(), false);
}

TEST_F(EventRoutingTest, objectDeactivatedWhilePressed_should_notReceiveTheRelease) {
  SceneObject& canvas = MakeCanvas();
  SceneObject& a = MakeButton("A", canvas, {300, 300});
  world.RunStartPass();
  ui().PointerDown(0, {300, 300});
  a.SetActive(false);
  // The press is remembered under id 0, so the release has to respect that its target is no longer
  // active; the hidden object gets nothing, and the button drops its pressed state without it.
  ui().PointerUp(0, {300, 300});
  EXPECT_EQ(Rec(a).ups, 0);
  EXPECT_FALSE(a.GetComponent<Button>()->IsPressed()) << "hiding ends the press";
}

TEST_F(EventRoutingTest, dragInsideAScrollView_should_scrollAndCancelTheClick) {
  SceneObject& canvas = MakeCanvas();
  SceneObject& view = MakeRect("View", canvas, {500, 500}, {400, 200});
  view.AddComponent<Image>();
  SceneObject& content = MakeRect("Content", view, {0, 0}, {400, 1000});
  auto* crt = content.GetComponent<RectTransform>();
  // Pins the content's top edge to the view's top at y = 600, so its 1000 units hang down past the
  // view's bottom at 400 and 1000 - 200 = 800 of them can be scrolled.
  crt->anchorMin = crt->anchorMax = crt->pivot = {0.5f, 1.0f};
  auto* scroll = view.AddComponent<ScrollRect>();
  scroll->content = Ref<RectTransform>(crt);
  SceneObject& row = MakeButton("Row", content, {0, 0}, {400, 100});
  auto* rrt = row.GetComponent<RectTransform>();
  rrt->anchorMin = rrt->anchorMax = rrt->pivot = {0.5f, 1.0f};
  int clicks = 0;
  row.GetComponent<Button>()->AddClickListener([&] { ++clicks; });
  ui().UpdateLayout();

  ui().PointerDown(0, {500, 560});
  ui().PointerMove(0, {500, 600});  // 40 px, past the threshold
  // The row has moved up with the content to y 540..640 and its rect still covers this point, so
  // it is the drag and not the release position that stops the click.
  ui().PointerUp(0, {500, 600});
  EXPECT_EQ(clicks, 0);
  EXPECT_NEAR(scroll->normalizedPosition.y, 1.0f - 40.0f / 800.0f, 1e-4f);

  // Content outside the view is clipped: a row that lies below it cannot be pressed there.
  SceneObject& hidden = MakeButton("Hidden", content, {0, -300}, {400, 100});
  auto* hrt = hidden.GetComponent<RectTransform>();
  hrt->anchorMin = hrt->anchorMax = hrt->pivot = {0.5f, 1.0f};
  // Undoes the drag, which left the position at 0.95. At the top again, the hidden row spans y
  // 200..300.
  scroll->normalizedPosition = {0, 1};
  ui().UpdateLayout();
  // Proves first that the row's rect covers the point; otherwise the zero below could come from a
  // miss and not from the clipping at y = 400.
  ASSERT_TRUE(hrt->PixelRect().Contains({500, 250}));
  ui().PointerDown(1, {500, 250});
  EXPECT_EQ(Rec(hidden).downs, 0);
  ui().PointerUp(1, {500, 250});
}

}  // namespace
}  // namespace cc::ui::testing
