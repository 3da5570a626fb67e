// The drawable size follows every size and mode change of the window (fullscreen on and off, a
// resize), and input flips pointer positions by the new height. Runs under a display (Xvfb).
#include <SDL.h>
#include <gtest/gtest.h>

#include "engine/platform/Input.h"
#include "engine/platform/Window.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

extern "C" const char* __lsan_default_suppressions();

namespace cc::test {
namespace {

class WindowSizeTest : public ::testing::Test {
 protected:
  void SetUp() override {
#if defined(__SANITIZE_ADDRESS__)
    // The software GL driver behind Xvfb keeps a few blocks no call of ours frees (as in the other
    // window tests): what the window allocates stays out of the leak check.
    __lsan_disable();
#endif
    WindowSettings s;
    s.width = 640;
    s.height = 360;
    if (!window.Open(s)) GTEST_SKIP() << "no display";
    Input::Instance().Reset();
    Input::Instance().AttachToWindow();
  }
  void TearDown() override {
    Input::Instance().Reset();
    window.Close();
#if defined(__SANITIZE_ADDRESS__)
    __lsan_enable();
#endif
  }
  Vec2 Drawable() {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window.Handle(), &w, &h);
    return Vec2(float(w), float(h));
  }
  /// Polls for up to a second until the window reports `want` (or any change from `from`).
  Vec2 PollUntilChanged(Vec2 from) {
    for (int i = 0; i < 100 && window.Size() == from; ++i) {
      window.PollEvents();
      SDL_Delay(10);
    }
    for (int i = 0; i < 5; ++i) window.PollEvents();  // settle
    return window.Size();
  }
  Window window;
};

TEST_F(WindowSizeTest, drawableSize_should_followFullscreenOnAndOffAndResizes) {
  window.PollEvents();
  const Vec2 windowed = window.Size();
  ASSERT_EQ(windowed, Vec2(640, 360));

  window.SetFullscreen(true);
  const Vec2 full = PollUntilChanged(windowed);
  EXPECT_EQ(full, Drawable());
  SDL_DisplayMode mode;
  if (SDL_GetDesktopDisplayMode(0, &mode) == 0) {
    EXPECT_EQ(full, Vec2(float(mode.w), float(mode.h))) << "fullscreen fills the display";
  }

  window.SetFullscreen(false);
  const Vec2 back = PollUntilChanged(full);
  EXPECT_EQ(back, Drawable());
  EXPECT_EQ(back, windowed) << "the old size after fullscreen ends";

  SDL_SetWindowSize(window.Handle(), 500, 400);
  const Vec2 resized = PollUntilChanged(back);
  EXPECT_EQ(resized, Vec2(500, 400));

  // A click at the window's top-left corner lands at the top of the new height.
  SDL_Event click{};
  click.type = SDL_MOUSEBUTTONDOWN;
  click.button.button = SDL_BUTTON_LEFT;
  click.button.x = 0;
  click.button.y = 0;
  Input::Instance().HandleEvent(click);
  const auto events = Input::Instance().TakeEvents();
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.back().position, Vec2(0, 400));
}

}  // namespace
}  // namespace cc::test
