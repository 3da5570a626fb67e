// What a button shows: the highlighted tint under a resting mouse, the pressed tint while a key
// holds it, and a focus ring on the default button; the role keys pick the topmost one shown.
#include <SDL.h>

#include "UiFixture.h"
#include "engine/platform/KeyBindings.h"

namespace cc::ui::testing {
namespace {

// Drives buttons through the platform input singleton and checks the tint, press state and clicks
// that come out of it. Mouse motions and injected keys go into Input first, and a world frame then
// carries them to the buttons, so the tests run a frame between an input and its check. The focus
// ring is found by geometry instead, by looking through a freshly built draw list.
class ButtonStatesTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    Input::Instance().SetScreenSize({1920.0f, 1080.0f});
  }
  // Takes y from the top as SDL does, while the buttons are placed with y from the bottom; the
  // tests convert with 1080 - y, so 400 up is passed as 680. No mouse button is held, so the
  // motion can hover but not press.
  static void MouseAt(int x, int yFromTop) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = yFromTop;
    Input::Instance().HandleEvent(e);
  }
  /// Quads drawn with the button's sprite that are larger than the button: its focus ring.
  int RingQuads(const SceneObject& button) {
    UiDrawList list;
    ui().BuildDrawList(list);
    const Rect r = button.GetComponent<RectTransform>()->PixelRect();
    int rings = 0;
    // Quads are runs of four vertices whose first and third are opposite corners. A ring must
    // reach more than 1 px past the button on all four sides yet be less than 40 px wider in
    // total, which leaves out the button's own quad and much larger ones.
    for (size_t v = 0; v + 3 < list.vertices.size(); v += 4) {
      const Vec2 lo = list.vertices[v].position, hi = list.vertices[v + 2].position;
      if (lo.x < r.min.x - 1.0f && hi.x > r.max.x + 1.0f && lo.y < r.min.y - 1.0f && hi.y > r.max.y + 1.0f &&
          hi.x - lo.x < r.Size().x + 40.0f)
        ++rings;
    }
    return rings;
  }
};

TEST_F(ButtonStatesTest, restingMouse_should_highlightTheButtonUnderItOnly) {
  SceneObject& canvas = MakeCanvas();
  Button* a = MakeButton("A", canvas, {400, 400}).GetComponent<Button>();
  Button* b = MakeButton("B", canvas, {900, 400}).GetComponent<Button>();
  MouseAt(400, 1080 - 400);
  world.Frame(0.016f);
  EXPECT_TRUE(a->IsHovered());
  EXPECT_FALSE(b->IsHovered());
  EXPECT_EQ(a->CurrentTint(), a->highlightedColor);
  MouseAt(900, 1080 - 400);
  world.Frame(0.016f);
  EXPECT_FALSE(a->IsHovered());
  EXPECT_TRUE(b->IsHovered());
  MouseAt(1500, 100);
  world.Frame(0.016f);
  EXPECT_FALSE(b->IsHovered());
  EXPECT_EQ(b->CurrentTint(), b->normalColor);
}

TEST_F(ButtonStatesTest, confirmKey_should_pressTheTopmostDefaultButtonAndShowThePress) {
  SceneObject& screen = MakeCanvas("Screen", 0);
  Button* start = MakeButton("Start", screen, {400, 400}).GetComponent<Button>();
  start->defaultButton = true;
  world.Frame(0.016f);
  EXPECT_EQ(RingQuads(start->Object()), 1) << "the default button wears a focus ring";

  Input::Instance().InjectKey(SDL_SCANCODE_RETURN, true);
  world.Frame(0.016f);
  EXPECT_TRUE(start->IsPressed());
  EXPECT_EQ(start->CurrentTint(), start->pressedColor);
  Input::Instance().InjectKey(SDL_SCANCODE_RETURN, false);
  world.Frame(0.016f);
  EXPECT_EQ(Rec(start->Object()).downs, 0) << "a key press is not a pointer press";
  EXPECT_FALSE(start->IsPressed());

  // A panel over the screen with its own default button takes the key.
  SceneObject& panel = MakeCanvas("Panel", 5);
  Button* ok = MakeButton("Ok", panel, {900, 400}).GetComponent<Button>();
  ok->defaultButton = true;
  int okClicks = 0, startClicks = 0;
  ok->AddClickListener([&] { ++okClicks; });
  // Added after the first Return press, so that press is not in the count and the final 1 comes
  // from the last Return alone.
  start->AddClickListener([&] { ++startClicks; });
  Input::Instance().InjectKey(SDL_SCANCODE_SPACE, true);
  world.Frame(0.016f);
  Input::Instance().InjectKey(SDL_SCANCODE_SPACE, false);
  world.Frame(0.016f);
  EXPECT_EQ(okClicks, 1);
  EXPECT_EQ(startClicks, 0);

  ok->interactable = false;
  EXPECT_EQ(RingQuads(ok->Object()), 0) << "no ring on a button that cannot be pressed";
  Input::Instance().InjectKey(SDL_SCANCODE_RETURN, true);
  world.Frame(0.016f);
  Input::Instance().InjectKey(SDL_SCANCODE_RETURN, false);
  world.Frame(0.016f);
  EXPECT_EQ(startClicks, 1) << "then the screen's own default button";
}

TEST_F(ButtonStatesTest, escape_should_pressTheCancelButtonBeforeAnyNamedBinding) {
  SceneObject& canvas = MakeCanvas();
  // Nothing but its name marks this button, which is enough for Escape until another button
  // carries the cancel flag.
  Button* gear = MakeButton("IcoSetup", canvas, {1800, 1000}).GetComponent<Button>();
  Button* close = MakeButton("ButtonContinue", canvas, {900, 400}).GetComponent<Button>();
  int gearClicks = 0, closeClicks = 0;
  gear->AddClickListener([&] { ++gearClicks; });
  close->AddClickListener([&] { ++closeClicks; });
  // One full key stroke with a frame after each half, so the press and the release are handled in
  // separate frames.
  auto escape = [&] {
    Input::Instance().InjectKey(SDL_SCANCODE_ESCAPE, true);
    world.Frame(0.016f);
    Input::Instance().InjectKey(SDL_SCANCODE_ESCAPE, false);
    world.Frame(0.016f);
  };
  escape();
  EXPECT_EQ(gearClicks, 1) << "no cancel button shown: Escape opens the settings";
  close->cancelButton = true;
  escape();
  EXPECT_EQ(closeClicks, 1);
  EXPECT_EQ(gearClicks, 1);
}

}  // namespace
}  // namespace cc::ui::testing
