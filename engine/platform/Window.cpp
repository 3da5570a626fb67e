#include "engine/platform/Window.h"

#include <SDL.h>
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include <algorithm>
#include <chrono>
#include <thread>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "engine/core/Log.h"
#include "engine/platform/AppServices.h"
#include "engine/platform/KeyBindings.h"

#ifdef __EMSCRIPTEN__
// Resolves at the browser's next animation frame; the wasm stack waits meanwhile (asyncify).
EM_ASYNC_JS(void, CcWebNextAnimationFrame, (),
            { await new Promise(function(resolve) { requestAnimationFrame(function() { resolve(); }); }); });
#endif

namespace cc {

namespace {
Window* gInstance = nullptr;

#ifdef __EMSCRIPTEN__
// The canvas draws at the page's pixel ratio (SDL_WINDOW_ALLOW_HIGHDPI; web/library.js caps the
// ratio), so the drawable is larger than the canvas's CSS size, in which SDL reports the mouse.
// Mouse positions are scaled to drawable pixels, where the UI lays out and hit-tests; fingers come
// as fractions of the canvas and need nothing. Relative motion stays in CSS pixels, so mouse look
// turns as far per hand movement at any ratio.
void MouseToDrawablePixels(SDL_Window* window, int drawableWidth, int drawableHeight, SDL_Event& e) {
  int w = 0, h = 0;
  SDL_GetWindowSize(window, &w, &h);
  if (w <= 0 || h <= 0 || (w == drawableWidth && h == drawableHeight)) return;
  const double sx = double(drawableWidth) / double(w), sy = double(drawableHeight) / double(h);
  auto scale = [&](Sint32& x, Sint32& y) {
    x = Sint32(double(x) * sx);
    y = Sint32(double(y) * sy);
  };
  if (e.type == SDL_MOUSEMOTION) scale(e.motion.x, e.motion.y);
  else if (e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_MOUSEBUTTONUP) scale(e.button.x, e.button.y);
}
#endif

double NowSeconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}
}  // namespace

Window* Window::Instance() { return gInstance; }

Window::~Window() { Close(); }

bool Window::Open(const WindowSettings& settings) {
  if (gInstance) {
    LogError("Window: a window is already open; close it first");
    return false;
  }
  // A finger must never also count as a mouse, nor the mouse as a finger.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    LogError(std::string("Window: no display (") + SDL_GetError() + "); run with a display or --headless");
    return false;
  }
  mOwnsVideo = true;
#if defined(__GLIBC__)
  // malloc raises its threshold for serving a block by its own mapping each time such a block is
  // freed, up to 32 MB. A windowed run frees big blocks early (the navmesh build, the driver's
  // buffers), after which the driver's big passing blocks would come from the heap and keep its
  // pages resident; a fixed threshold gives them back when they are freed (about 10 MB in play).
  mallopt(M_MMAP_THRESHOLD, 128 * 1024);
  // Every thread that allocates gets a heap of its own, up to eight per core: the navmesh
  // workers and the GL driver's rasteriser threads each keep one, and what they free stays
  // resident in it (about 10 MB on a first run). Two heaps serve them as fast: none of them
  // allocates in a hot loop (rendered frames take as long either way).
  mallopt(M_ARENA_MAX, 2);
#endif

#ifdef __EMSCRIPTEN__
  // WebGL2: OpenGL ES 3.0.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
#else
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
#endif
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
#ifdef __EMSCRIPTEN__
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
#else
  // Without one a software driver does not hold 4 bytes of depth per window pixel (3.7 MB at
  // 1280 × 720) that nothing reads.
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, settings.depthBuffer ? 24 : 0);
#endif
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);

  Uint32 flags = SDL_WINDOW_OPENGL | (settings.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN);
  if (settings.resizable) flags |= SDL_WINDOW_RESIZABLE;
  if (settings.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
#ifdef __EMSCRIPTEN__
  // Sharp on phones: the canvas's backing store is its CSS size times the page's pixel ratio,
  // capped (web/library.js) so a phone's fill rate stays sane; the render scale applies on top.
  flags |= SDL_WINDOW_ALLOW_HIGHDPI;
#endif
  const int w = std::max(1, settings.width), h = std::max(1, settings.height);

  // No multisampling in the window itself: the renderer smooths the world view in a target of its
  // own at the levels that want it, so the levels drawn at a lower scale and the HUD do not hold
  // 4 samples of every window pixel (30 MB at 1280 × 720 with a software driver).
#ifdef __EMSCRIPTEN__
  // The browser resolves an antialiased canvas itself; the renderer draws the view straight into it.
  SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 1);
  SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, 4);
#else
  SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 0);
  SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, 0);
#endif
  mWindow = SDL_CreateWindow(settings.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
  if (mWindow) mContext = SDL_GL_CreateContext(mWindow);
  if (!mWindow || !mContext) {
    LogError(std::string("Window: could not create an OpenGL 3.3 core window (") + SDL_GetError() + ")");
    Close();
    return false;
  }
  SDL_GL_MakeCurrent(mWindow, static_cast<SDL_GLContext>(mContext));
  mFullscreen = settings.fullscreen;
  mWindowedWidth = w;
  mWindowedHeight = h;
  mQuit = false;
  gInstance = this;
  mAppliedVSync = AppServices::VSyncCount();
  SetVSync(mAppliedVSync);
  UpdateSize();
  return true;
}

void Window::Close() {
  if (mContext) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(mContext));
  mContext = nullptr;
  if (mWindow) SDL_DestroyWindow(mWindow);
  mWindow = nullptr;
  if (mOwnsVideo) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    // The last SDL user out also releases SDL's own helpers (D-Bus and the like).
    if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
  }
  mOwnsVideo = false;
  if (gInstance == this) gInstance = nullptr;
  mWidth = mHeight = 0;
}

int Window::AddEventListener(EventListener listener) {
  const int id = mNextListenerId++;
  mListeners.push_back({id, std::move(listener)});
  return id;
}

void Window::RemoveEventListener(int id) {
  std::erase_if(mListeners, [id](const Listener& l) { return l.id == id; });
}

bool Window::PollEvents() {
  if (!mWindow) return false;
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    switch (e.type) {
      case SDL_QUIT:
        mQuit = true;
        break;
      case SDL_WINDOWEVENT:
        // Any size or mode change (resize, maximise, restore, fullscreen, another display) moves
        // the drawable; listeners see the new size with the event.
        UpdateSize();
        if (e.window.event == SDL_WINDOWEVENT_CLOSE) mQuit = true;
        break;
      case SDL_KEYDOWN:
        if (!e.key.repeat && KeyTriggers(e.key.keysym.scancode, kFullscreenAction)) SetFullscreen(!mFullscreen);
        break;
      default:
        break;
    }
#ifdef __EMSCRIPTEN__
    MouseToDrawablePixels(mWindow, mWidth, mHeight, e);
#endif
    for (const Listener& l : mListeners) l.fn(e);
  }
  // Some window managers (and none at all) change the size without an event: read it every frame.
  UpdateSize();
  return !mQuit;
}

void Window::SwapBuffers() {
  if (!mWindow) return;
  if (const int want = AppServices::VSyncCount(); want != mAppliedVSync) {
    mAppliedVSync = want;
    SetVSync(want);
  }
  SDL_GL_SwapWindow(mWindow);
}

void Window::SetVSync(int interval) {
  if (!mWindow) return;
  if (SDL_GL_SetSwapInterval(interval) != 0 && interval < 0) SDL_GL_SetSwapInterval(1);
}

void Window::SetFullscreen(bool on) {
  if (!mWindow) return;
  if (on && !mFullscreen) SDL_GetWindowSize(mWindow, &mWindowedWidth, &mWindowedHeight);
  if (SDL_SetWindowFullscreen(mWindow, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0) mFullscreen = on;
  // Without a window manager nothing puts the old size back: ask for it.
  if (!on && mWindowedWidth > 0 && mWindowedHeight > 0) SDL_SetWindowSize(mWindow, mWindowedWidth, mWindowedHeight);
  // Leaving fullscreen restores the size the window had; the drawable follows once the system has
  // applied it, which PollEvents reads in the frames after.
  UpdateSize();
}

void Window::UpdateSize() {
  if (!mWindow) return;
  SDL_GL_GetDrawableSize(mWindow, &mWidth, &mHeight);
  if (mWidth <= 0 || mHeight <= 0) SDL_GetWindowSize(mWindow, &mWidth, &mHeight);
}

void Window::WaitForNextFrame(int targetFps) {
  if (targetFps == 0) targetFps = AppServices::TargetFrameRate();
#ifdef __EMSCRIPTEN__
  // The game's loop runs as one long call (asyncify) and the browser paces it: each frame is handed
  // over here and the loop goes on at the browser's next animation frame (none come while the page
  // is hidden, so a hidden game pauses). Frames are skipped while a lower target rate asks for it.
  const double period = targetFps > 0 ? 1.0 / double(targetFps) : 0.0;
  do {
    CcWebNextAnimationFrame();
  } while (period > 0.0 && mLastFrameSeconds >= 0.0 && NowSeconds() < mLastFrameSeconds + period - 0.004);
  mLastFrameSeconds = NowSeconds();
#else
  const double now = NowSeconds();
  if (targetFps <= 0) {
    mLastFrameSeconds = now;
    return;
  }
  const double period = 1.0 / double(targetFps);
  double deadline = mLastFrameSeconds + period;
  // After a long stall (or on the first call) start counting afresh instead of rushing to catch up.
  if (mLastFrameSeconds < 0.0 || now > deadline + period) {
    mLastFrameSeconds = now;
    return;
  }
  // Sleep most of the wait (the OS oversleeps by a millisecond or so), then spin to the deadline.
  const double sleepFor = deadline - now - 0.0015;
  if (sleepFor > 0.0) std::this_thread::sleep_for(std::chrono::duration<double>(sleepFor));
  while (NowSeconds() < deadline) std::this_thread::yield();
  mLastFrameSeconds = deadline;
#endif
}

}  // namespace cc
