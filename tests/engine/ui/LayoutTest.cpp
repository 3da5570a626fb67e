// Anchored layout in canvas units and pixels at a landscape and a tall phone screen.
#include <cmath>

#include "UiFixture.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/VerticalLayoutGroup.h"

namespace cc::ui::testing {
namespace {

// Builds anchored rects in code and compares their computed edges with worked numbers. A rect
// takes its anchors from its parent's rect, applies its offset and size there in canvas units, and
// is multiplied by the canvas scale to get pixels. The layout group and the scroll view work on
// top of that: they place their content, and the same rect query shows the result. Rects are read
// straight after the values are set, without a frame, while the group and the scroll position are
// applied by an explicit call.
struct LayoutCase {
  const char* what;
  Vec2 anchorMin, anchorMax, pivot, position, sizeDelta;
  // Expected rect in canvas units per screen: [0] 1920x1080, [1] 1080x2400.
  Rect expected[2];
};

// With match 0.5 the scale is sqrt(w/1920 * h/1080): 1 for 1920x1080, sqrt(1.25) for 1080x2400,
// whose canvas is then 965.98 x 2146.63 units.
constexpr float kPhoneW = 965.9814f, kPhoneH = 2146.6253f;

// The anchors give a span of the parent, sizeDelta is added to the size of that span, and the
// offset places the pivot. Bottom-right on 1920x1080: the pivot corner is at (1920 - 20, 30), so x
// runs 1600..1900 and y 30..180. Stretched: 1920 - 40 = 1880 by 1080 - 60 = 1020, centred, which
// leaves 20 and 30 at the edges.
const LayoutCase kCases[] = {
    {"centred box", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 100},
     {{{860, 490}, {1060, 590}}, {{kPhoneW / 2 - 100, kPhoneH / 2 - 50}, {kPhoneW / 2 + 100, kPhoneH / 2 + 50}}}},
    {"bottom-right corner with pivot", {1, 0}, {1, 0}, {1, 0}, {-20, 30}, {300, 150},
     {{{1600, 30}, {1900, 180}}, {{kPhoneW - 320, 30}, {kPhoneW - 20, 180}}}},
    {"stretched with insets", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-40, -60},
     {{{20, 30}, {1900, 1050}}, {{20, 30}, {kPhoneW - 20, kPhoneH - 30}}}},
    {"top bar", {0, 1}, {1, 1}, {0.5f, 1}, {0, -10}, {0, 120},
     {{{0, 950}, {1920, 1070}}, {{0, kPhoneH - 130}, {kPhoneW, kPhoneH - 10}}}},
    {"left edge, vertically centred", {0, 0.5f}, {0, 0.5f}, {0, 0.5f}, {50, 0}, {100, 400},
     {{{50, 340}, {150, 740}}, {{50, kPhoneH / 2 - 200}, {150, kPhoneH / 2 + 200}}}},
};

void ExpectRect(const Rect& got, const Rect& want, float tol, const std::string& what) {
  EXPECT_NEAR(got.min.x, want.min.x, tol) << what;
  EXPECT_NEAR(got.min.y, want.min.y, tol) << what;
  EXPECT_NEAR(got.max.x, want.max.x, tol) << what;
  EXPECT_NEAR(got.max.y, want.max.y, tol) << what;
}

class LayoutTest : public UiTest {};

TEST_F(LayoutTest, anchoredRects_should_followTheScreenSize) {
  const Vec2 screens[2] = {{1920, 1080}, {1080, 2400}};
  const float scales[2] = {1.0f, std::sqrt(1.25f)};
  SceneObject& canvas = MakeCanvas();
  for (int s = 0; s < 2; ++s) {
    ui().SetScreenSize(screens[s]);
    EXPECT_NEAR(canvas.GetComponent<Canvas>()->ScaleFactor(), scales[s], 1e-4f);
    for (const LayoutCase& c : kCases) {
      SceneObject& o = world.CreateObject(c.what, &canvas);
      auto* rt = o.AddComponent<RectTransform>();
      rt->anchorMin = c.anchorMin;
      rt->anchorMax = c.anchorMax;
      rt->pivot = c.pivot;
      rt->anchoredPosition = c.position;
      rt->sizeDelta = c.sizeDelta;
      const std::string what = std::string(c.what) + (s ? " on the phone" : " on 1920x1080");
      ExpectRect(rt->CanvasRect(), c.expected[s], 0.01f, what);
      // Pixels are canvas units times the scale: the centred box, 200 wide, is 200 * 1.118 = 223.6
      // px wide on the phone.
      ExpectRect(rt->PixelRect(), c.expected[s].Scaled(scales[s]), 0.02f, what + " in pixels");
      world.Destroy(&o);
    }
    world.Frame(0.0f);
  }
}

TEST_F(LayoutTest, nestedElement_should_beLaidOutInItsParentsRect) {
  SceneObject& canvas = MakeCanvas();
  SceneObject& panel = MakeRect("Panel", canvas, {400, 300}, {400, 200});  // spans 200..600 x 200..400
  SceneObject& child = world.CreateObject("Child", &panel);
  auto* rt = child.AddComponent<RectTransform>();
  rt->anchorMin = {1, 1};
  rt->anchorMax = {1, 1};
  // Anchor and pivot are both the top-right corner: the panel's (600, 400) moved by (-10, -10) is
  // the child's own corner at (590, 390).
  rt->pivot = {1, 1};
  rt->anchoredPosition = {-10, -10};
  rt->sizeDelta = {50, 40};
  ExpectRect(rt->CanvasRect(), {{540, 350}, {590, 390}}, 0.01f, "top-right child");
}

TEST_F(LayoutTest, reparentingWithoutKeepingWorldPosition_should_keepLocalLayoutValues) {
  SceneObject& canvas = MakeCanvas();
  SceneObject& a = MakeRect("A", canvas, {300, 300}, {200, 200});
  SceneObject& b = MakeRect("B", canvas, {1500, 800}, {400, 200});
  SceneObject& child = world.CreateObject("Child", &a);
  auto* rt = child.AddComponent<RectTransform>();
  rt->anchorMin = rt->anchorMax = {0, 0};
  rt->pivot = {0, 0};
  rt->anchoredPosition = {10, 20};
  rt->sizeDelta = {30, 40};
  ExpectRect(rt->CanvasRect(), {{210, 220}, {240, 260}}, 0.01f, "under A");
  // With false the local values are kept and the rect moves along: from A's corner (200, 200) plus
  // (10, 20) to B's corner (1300, 700) plus the same.
  child.GetTransform().SetParent(&b.GetTransform(), false);
  EXPECT_EQ(rt->anchoredPosition, Vec2(10, 20));
  EXPECT_EQ(rt->sizeDelta, Vec2(30, 40));
  ExpectRect(rt->CanvasRect(), {{1310, 720}, {1340, 760}}, 0.01f, "under B");
}

TEST_F(LayoutTest, verticalLayout_should_stackActiveChildrenBySiblingOrder) {
  SceneObject& canvas = MakeCanvas();
  SceneObject& list = MakeRect("List", canvas, {500, 500}, {300, 10});
  auto* rt = list.GetComponent<RectTransform>();
  rt->pivot = {0.5f, 1.0f};  // grows downwards from y = 500
  auto* group = list.AddComponent<VerticalLayoutGroup>();
  // In order left, right, top, bottom: 10 and 20 narrow the rows, and 5 is the gap above the first
  // one, which puts its top at 500 - 5 = 495.
  group->padding = {10, 20, 5, 7};
  group->spacing = 4;
  const float heights[] = {50, 30, 40};
  std::vector<RectTransform*> rows;
  for (int i = 0; i < 3; ++i) {
    SceneObject& row = MakeRect("Row" + std::to_string(i), list, {0, 0}, {80, heights[i]});
    rows.push_back(row.GetComponent<RectTransform>());
  }
  world.Find(rows[1]->Object().Id())->SetActive(false);
  rows[2]->GetTransform().SetSiblingIndex(0);  // order now: Row2, Row0, (Row1 hidden)
  group->Apply();
  // Content width 300 - 10 - 20 = 270 starting at x = 350 + 10.
  ExpectRect(rows[2]->CanvasRect(), {{360, 455}, {630, 495}}, 0.01f, "first row");
  // 4 below the first row's 455 is 451, and 50 down from there is 401. The hidden row takes
  // neither height nor spacing.
  ExpectRect(rows[0]->CanvasRect(), {{360, 401}, {630, 451}}, 0.01f, "second row after spacing");
  EXPECT_NEAR(rt->CanvasRect().Size().y, 5 + 40 + 4 + 50 + 7, 0.01f) << "height fits the children";
}

TEST_F(LayoutTest, scrollPosition_should_placeTheContentInTheView) {
  SceneObject& canvas = MakeCanvas();
  SceneObject& view = MakeRect("View", canvas, {500, 500}, {200, 100});  // y 450..550
  SceneObject& content = MakeRect("Content", view, {0, 0}, {200, 500});
  auto* crt = content.GetComponent<RectTransform>();
  crt->anchorMin = crt->anchorMax = {0.5f, 1.0f};
  crt->pivot = {0.5f, 1.0f};
  auto* scroll = view.AddComponent<ScrollRect>();
  scroll->content = Ref<RectTransform>(crt);
  struct Case {
    float y;
    float contentTop;
  } cases[] = {{1.0f, 550.0f}, {0.0f, 950.0f}, {0.5f, 750.0f}};
  for (const Case& c : cases) {
    scroll->normalizedPosition = {0, c.y};
    // Carries the new position over to the content. With 500 - 100 = 400 units to scroll, 1 puts
    // the content's top at the view's top, 550, and 0 lifts it to 550 + 400 = 950.
    scroll->ApplyPosition();
    EXPECT_NEAR(crt->CanvasRect().max.y, c.contentTop, 0.01f) << "position " << c.y;
  }
  // Dragging the content up by 100 units (of 400 scrollable) moves the position towards the bottom.
  scroll->normalizedPosition = {0, 1};
  scroll->Drag({0, 100});
  EXPECT_NEAR(scroll->normalizedPosition.y, 0.75f, 1e-4f);
  scroll->Drag({0, 10000});
  EXPECT_EQ(scroll->normalizedPosition.y, 0.0f) << "clamped";
}

}  // namespace
}  // namespace cc::ui::testing
