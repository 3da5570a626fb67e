// Mouse look turns by the distance moved, scaled by the sensitivity, however many events carry it
// and however they fall into frames; the look pad keeps its per-drag rule.
#include <SDL.h>

#include "PlayerFixture.h"

namespace player_test {
namespace {

enum class Mode { Captured, RightButton };

struct LookCase {
  Mode mode;
  int events;          // the same distance split into this many motion events
  int eventsPerFrame;  // how many of them arrive before each frame
};

void PrintTo(const LookCase& c, std::ostream* os) {
  *os << (c.mode == Mode::Captured ? "captured" : "right button") << ", " << c.events << " events, "
      << c.eventsPerFrame << " per frame";
}

class MouseLookTest : public PlayerTest, public ::testing::WithParamInterface<LookCase> {
 protected:
  static void Send(const SDL_Event& e) { cc::Input::Instance().HandleEvent(e); }
  static void Key(Uint32 type, SDL_Scancode code) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.scancode = code;
    Send(e);
  }
  static void RightButton(bool down) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = SDL_BUTTON_RIGHT;
    Send(e);
  }
  static void Motion(int dx, int dy) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.xrel = dx;
    e.motion.yrel = dy;
    Send(e);
  }
  void BeginLook(Mode m) {
    if (m == Mode::Captured) {
      Key(SDL_KEYDOWN, SDL_SCANCODE_M);
      Key(SDL_KEYUP, SDL_SCANCODE_M);
    } else {
      RightButton(true);
    }
  }
  /// Moves the mouse by (dx, dy) pixels in `events` equal motion events, `perFrame` before each frame.
  void Look(int dx, int dy, int events, int perFrame) {
    for (int i = 0; i < events; ++i) {
      Motion(dx / events, dy / events);
      if ((i + 1) % perFrame == 0) Step();
    }
    Step(30);  // the view settles on the target
  }
};

TEST_P(MouseLookTest, sameDistance_should_turnTheSameWhateverTheEventRate) {
  const LookCase& c = GetParam();
  Build();
  Step();
  BeginLook(c.mode);
  Look(200, -100, c.events, c.eventsPerFrame);  // 200 px right, 100 px up (SDL's y grows down)
  const float perPixel = FPSController::kLookDegreesPerPixel;
  EXPECT_NEAR(fps->BodyRotationX(), 200.0f * perPixel, 1e-3f);
  EXPECT_NEAR(fps->CamRotationY(), 100.0f * perPixel, 1e-3f);
  EXPECT_FALSE(lookPad->GetComponent<cc::ui::Joystick>()->IsHeld()) << "mouse look leaves the touch pad free";
}

INSTANTIATE_TEST_SUITE_P(Rates, MouseLookTest,
                         ::testing::Values(LookCase{Mode::Captured, 1, 1}, LookCase{Mode::Captured, 5, 1},
                                           LookCase{Mode::Captured, 50, 1}, LookCase{Mode::Captured, 50, 10},
                                           LookCase{Mode::RightButton, 1, 1}, LookCase{Mode::RightButton, 5, 5},
                                           LookCase{Mode::RightButton, 50, 1}));

TEST_F(MouseLookTest, turn_should_scaleWithTheSensitivityAndStopWithTheLook) {
  Build();
  Step();
  FPSController::Sensitivity = 2.5f;
  BeginLook(Mode::RightButton);
  Look(40, 0, 4, 1);
  const float turned = 40.0f * 2.5f * FPSController::kLookDegreesPerPixel;
  EXPECT_NEAR(fps->BodyRotationX(), turned, 1e-3f);
  RightButton(false);
  Look(400, 0, 4, 1);  // plain mouse motion after the look ended
  EXPECT_NEAR(fps->BodyRotationX(), turned, 1e-3f);
  EXPECT_NEAR(fps->GetTransform().EulerAngles().y, turned, 0.05f) << "the body settled on the target";
}

}  // namespace
}  // namespace player_test
