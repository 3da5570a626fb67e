// The UI system's canvases and joysticks follow components added, destroyed and moved during play,
// its one-pass layout gives every element the rect RectTransform::PixelRect gives, and it builds
// the draw list only in frames that render.
#include "UiFixture.h"
#include "engine/render/UiDrawList.h"

namespace cc::ui::testing {
namespace {

// Drives the UI system through the fixture's world, advancing frames by hand at a sixtieth of a
// second. The tests alternate between changing the scene and asking the system about it, and
// several questions come before the next frame on purpose: an answer refreshed only once per frame
// would fail them. Raycasts, pointer events and joystick lookups go straight to the system. The
// layout test fills a draw list of its own, while the last test reads the one the frame leaves in
// the system.
class RegistryTest : public UiTest {
 protected:
  Joystick& MakeMoveStick(SceneObject& canvas, const std::string& name, Vec2 center) {
    SceneObject& area = MakeRect(name, canvas, center, {300, 300});
    Joystick* j = area.AddComponent<Joystick>();
    j->role = JoystickRole::Move;
    return *j;
  }
  void Step(int n = 1) {
    for (int i = 0; i < n; ++i) world.Frame(1.0f / 60.0f);
  }
};

TEST_F(RegistryTest, canvasAddedOrDestroyedDuringPlay_should_takeOrStopTakingPointers) {
  MakeCanvas("Hud");
  Step(3);
  SceneObject& popup = MakeCanvas("Popup", 5);
  // The default size of 200 by 100 makes the button span 300 to 500 across and 350 to 450 up, so
  // the pointer at (400, 400) is at its centre.
  SceneObject& button = MakeButton("Ok", popup, {400, 400});
  EXPECT_EQ(ui().RaycastUi({400, 400}), &button) << "before its first frame";
  Step();
  ui().PointerDown(0, {400, 400});
  ui().PointerUp(0, {400, 400});
  EXPECT_EQ(Rec(button).downs, 1);
  world.Destroy(&popup);
  EXPECT_EQ(ui().RaycastUi({400, 400}), nullptr) << "pending destruction already counts";
  Step();
  EXPECT_EQ(ui().RaycastUi({400, 400}), nullptr);
}

TEST_F(RegistryTest, joystickLookup_should_followSiblingOrderChanges) {
  SceneObject& canvas = MakeCanvas();
  Joystick& left = MakeMoveStick(canvas, "Left", {300, 300});
  Joystick& right = MakeMoveStick(canvas, "Right", {1500, 300});
  Step();
  EXPECT_EQ(ui().FindJoystick(JoystickRole::Move), &left);
  // Sibling order decides among the enabled Move sticks. At index 0 Right overtakes Left; once
  // Right is inactive Left is first again; with Left's component disabled too, only Late remains.
  right.Object().GetTransform().SetSiblingIndex(0);
  EXPECT_EQ(ui().FindJoystick(JoystickRole::Move), &right);
  right.Object().SetActive(false);
  EXPECT_EQ(ui().FindJoystick(JoystickRole::Move), &left);
  Joystick& late = MakeMoveStick(canvas, "Late", {900, 300});
  left.SetEnabled(false);
  EXPECT_EQ(ui().FindJoystick(JoystickRole::Move), &late) << "added after the last lookup";
}

TEST_F(RegistryTest, collectedRects_should_matchPixelRectOfEveryElement) {
  ui().SetScreenSize({1080, 2400});  // a scale factor other than 1
  SceneObject& canvas = MakeCanvas();
  SceneObject& panel = MakeRect("Panel", canvas, {400, 600}, {600, 800});
  SceneObject& group = world.CreateObject("NoRect", &panel);  // layout passes through it
  struct Case {
    const char* name;
    Vec2 anchorMin, anchorMax, pivot, position, size;
  };
  // The cases differ in which axes have separate anchors: none in corner, both in stretched and
  // only x in bar.
  const Case cases[] = {
      {"corner", {1, 1}, {1, 1}, {1, 1}, {-10, -10}, {50, 40}},
      {"stretched", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -30}},
      {"bar", {0, 0.5f}, {1, 0.5f}, {0.5f, 0}, {5, 7}, {0, 60}},
  };
  std::vector<RectTransform*> rects;
  for (const Case& c : cases) {
    SceneObject& o = world.CreateObject(c.name, &group);
    auto* rt = o.AddComponent<RectTransform>();
    rt->anchorMin = c.anchorMin;
    rt->anchorMax = c.anchorMax;
    rt->pivot = c.pivot;
    rt->anchoredPosition = c.position;
    rt->sizeDelta = c.size;
    o.AddComponent<Image>();
    rects.push_back(rt);
    SceneObject& inner = world.CreateObject(std::string(c.name) + "/inner", &o);
    auto* irt = inner.AddComponent<RectTransform>();
    irt->anchorMin = {0.25f, 0.0f};
    irt->anchorMax = {0.75f, 0.5f};
    inner.AddComponent<Image>();
    rects.push_back(irt);
  }
  panel.AddComponent<Image>();
  rects.push_back(panel.GetComponent<RectTransform>());
  UiDrawList list;
  ui().BuildDrawList(list);
  // One quad of four vertices per image: three cases with an inner element each, plus the panel,
  // give 7 rects and 28 vertices.
  ASSERT_EQ(list.vertices.size(), 4 * rects.size());
  for (RectTransform* rt : rects) {
    const Rect want = rt->PixelRect();
    bool drawn = false;
    // Draw order is not assumed, so each quad is tried. Vertices 0 and 2 hold the opposite
    // corners, and the comparison is exact, so both layout paths must yield the same floats.
    for (size_t q = 0; q < list.vertices.size(); q += 4)
      drawn = drawn || (list.vertices[q].position == want.min && list.vertices[q + 2].position == want.max);
    EXPECT_TRUE(drawn) << rt->Object().Name();
  }
}

TEST_F(RegistryTest, drawList_should_beBuiltOnlyInFramesThatRender) {
  SceneObject& canvas = MakeCanvas();
  MakeButton("Ok", canvas, {400, 400});
  Step();
  EXPECT_TRUE(ui().DrawList().vertices.empty()) << "a headless frame draws nothing";
  world.SetRendering(true);
  Step();
  EXPECT_EQ(ui().DrawList().vertices.size(), 4u);
  world.SetRendering(false);
}

}  // namespace
}  // namespace cc::ui::testing
