// Labels shaped into their rects in every language, and pointer presses reaching world colliders
// through the real camera ray and physics.
#include "UiFixture.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextDrawing.h"

namespace cc::ui::testing {
namespace {

// Covers two paths that need more than the stubbed UI world. TextTest draws a Text component
// straight into a fresh draw list and measures the box around the vertices, so placement is judged
// by geometry and not by pixels. WorldPickTest removes the fixture's stub picker, so a press goes
// through the UI system and a camera ray to a collider, and a recorder on that collider shows
// which presses the UI let through.
struct LanguageCase {
  const char* language;
  const char* sample;
};

// The language name serves only as object name and failure label; the sample string alone decides
// what is shaped.
const LanguageCase kLanguages[] = {
    {"English", "Try again"},       {"Russian", "Попробовать снова"}, {"German", "Noch einmal versuchen"},
    {"French", "Réessayer"},        {"Spanish", "Intentar de nuevo"}, {"Portuguese", "Tentar novamente"},
    {"Arabic", "حاول مرة أخرى"},     {"Japanese", "もう一度試す"},      {"Korean", "다시 시도"},
    {"ChineseTraditional", "再試一次"}, {"ChineseSimplified", "再试一次"},
};

class TextTest : public UiTest {
 protected:
  // Each call is a text frame of its own, ended before the caller measures the list.
  UiDrawList Draw(Text& t, const Rect& r) {
    UiDrawList list;
    DrawText(t, r, 1.0f, Vec4(0.0f), list);
    EndTextFrame();
    return list;
  }
  static Rect Bounds(const UiDrawList& list) {
    // Starts inside out so that the first vertex sets both corners. With no vertices the box stays
    // inverted, so a caller must know that something was drawn before relying on an upper bound.
    Rect b{Vec2(1e9f), Vec2(-1e9f)};
    for (const UiVertex& v : list.vertices) {
      b.min = glm::min(b.min, v.position);
      b.max = glm::max(b.max, v.position);
    }
    return b;
  }
};

TEST_F(TextTest, labelInEveryLanguage_should_drawGlyphsInsideItsRect) {
  SceneObject& canvas = MakeCanvas();
  const Rect rect{{100, 100}, {700, 200}};
  for (const LanguageCase& c : kLanguages) {
    Text* t = MakeRect(c.language, canvas, rect.Center(), rect.Size()).AddComponent<Text>();
    t->text = c.sample;
    t->fontSize = 40;
    const UiDrawList list = Draw(*t, rect);
    ASSERT_FALSE(list.commands.empty()) << c.language;
    EXPECT_NE(list.commands.front().image, 0u) << c.language << " draws from the glyph atlas";
    const Rect b = Bounds(list);
    EXPECT_GE(b.min.x, rect.min.x - 1) << c.language;
    EXPECT_LE(b.max.x, rect.max.x + 1) << c.language;
    // Alignment is left at its default, which these two checks require to be the middle centre:
    // here (400, 150), give or take 12.
    EXPECT_NEAR(b.Center().x, rect.Center().x, 12.0f) << c.language << " is centred";
    EXPECT_NEAR(b.Center().y, rect.Center().y, 12.0f) << c.language << " is centred";
  }
}

TEST_F(TextTest, alignment_should_placeTheLineAtTheChosenSideAndRow) {
  SceneObject& canvas = MakeCanvas();
  const Rect rect{{0, 0}, {800, 400}};
  Text* t = MakeRect("Label", canvas, rect.Center(), rect.Size()).AddComponent<Text>();
  t->text = "Money 250";
  t->fontSize = 40;
  t->alignment = TextAnchor::UpperRight;
  Rect b = Bounds(Draw(*t, rect));
  EXPECT_NEAR(b.max.x, rect.max.x, 6.0f);
  // Y grows upwards, so the top of the text is max.y. In a rect 400 high it must lie above 380
  // here, and the bottom below 20 for LowerLeft.
  EXPECT_GT(b.max.y, rect.max.y - 20.0f) << "the first line hangs from the top";
  t->alignment = TextAnchor::LowerLeft;
  b = Bounds(Draw(*t, rect));
  EXPECT_NEAR(b.min.x, rect.min.x, 6.0f);
  EXPECT_LT(b.min.y, rect.min.y + 20.0f);
  t->text = "حاول مرة أخرى";
  t->alignment = TextAnchor::MiddleLeft;
  b = Bounds(Draw(*t, rect));
  EXPECT_NEAR(b.max.x, rect.max.x, 6.0f) << "a right-to-left line starts at the right edge";
}

TEST_F(TextTest, bestFit_should_shrinkLongTextToTheRectWithinTheLimits) {
  SceneObject& canvas = MakeCanvas();
  Text* t = MakeRect("Label", canvas, {0, 0}, {300, 60}).AddComponent<Text>();
  t->text = "A rather long message that cannot fit at the largest size";
  // Without wrapping the width is the limit: 57 characters on one line of 300 leave little more
  // than 5 units each, which forces a size well below the maximum of 80.
  t->wrap = false;
  t->bestFit = true;
  t->bestFitMinSize = 8;
  t->bestFitMaxSize = 80;
  const float size = BestFitSize(*t, {300, 60});
  EXPECT_LT(size, 30.0f);
  EXPECT_GE(size, 8.0f);
  const Rect b = Bounds(Draw(*t, {{0, 0}, {300, 60}}));
  EXPECT_LE(b.Size().x, 301.0f);
  t->text = "Hi";
  EXPECT_EQ(BestFitSize(*t, {300, 200}), 80.0f) << "short text takes the maximum when it fits";
  // The new maximum exceeds the rect's height of 200, so the result must now come from the height
  // and not from the limit.
  t->bestFitMaxSize = 300;
  const float tall = BestFitSize(*t, {300, 200});
  EXPECT_GT(tall, 80.0f);
  EXPECT_LT(tall, 200.0f) << "the height limits it";
}

class WorldPickTest : public UiTest {
 protected:
  void SetUp() override {
    // The base class installs the stub picker, so it has to run before the next line removes it.
    UiTest::SetUp();
    ui().SetWorldPicker(nullptr);  // the real camera ray and physics
    // Matches the fixture's UI screen size, so a pointer position means the same pixel to the
    // canvas and to the camera ray.
    Camera::SetViewportSize({1920, 1080});
  }
  void TearDown() override {
    // The viewport size is static on Camera and would otherwise outlast this test's world.
    Camera::SetViewportSize({0, 0});
    UiTest::TearDown();
  }
};

TEST_F(WorldPickTest, pressThroughAJoystickArea_should_reachTheColliderUnderThePointer) {
  SceneObject& cam = world.CreateObject("Camera");
  cam.AddComponent<Camera>();
  cam.GetTransform().SetPosition({0, 0, -10});
  SceneObject& box = world.CreateObject("Box");
  // Centred on the origin with size 2, the box turns its face at z = -1 towards the camera at z =
  // -10.
  box.AddComponent<BoxCollider>()->size = {2, 2, 2};
  auto* rec = box.AddComponent<PointerRecorder>();
  SceneObject& canvas = MakeCanvas();
  // The pad covers x from 960 to 1920 and the shade 0 to 960, meeting at the middle of the view
  // where the box appears. Presses at 965 and 955 are both in front of the box, so only the UI
  // element above it explains their different outcomes.
  SceneObject& pad = MakeRect("LookPad", canvas, {1440, 540}, {960, 1080});
  pad.AddComponent<Image>();
  pad.AddComponent<Joystick>()->joystickType = JoystickType::Dynamic;
  SceneObject& shade = MakeRect("Shade", canvas, {480, 540}, {960, 1080});  // a panel over the left half
  shade.AddComponent<Image>();
  world.Frame(0.02f);

  // The box sits in the middle of the view, under the pad's left edge.
  ui().PointerDown(0, {965, 540});
  EXPECT_EQ(rec->downs, 1);
  EXPECT_NEAR(rec->last.worldPoint.z, -1.0f, 1e-3f) << "hit on the near face";
  EXPECT_TRUE(pad.GetComponent<Joystick>()->IsHeld()) << "the pad takes the press too";
  ui().PointerUp(0, {1500, 300});
  EXPECT_EQ(rec->ups, 1) << "the release goes to the pressed collider";

  ui().PointerDown(1, {955, 540});  // over the panel: it blocks the world
  EXPECT_EQ(rec->downs, 1);
  ui().PointerUp(1, {955, 540});
  ui().PointerDown(2, {1700, 100});  // on the pad but beside the box
  EXPECT_EQ(rec->downs, 1);
  ui().PointerUp(2, {1700, 100});
}

}  // namespace
}  // namespace cc::ui::testing
