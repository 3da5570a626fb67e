#pragma once
/// The game's one window with its OpenGL 3.3 core context (SDL2; GL entry points through libepoxy).
/// Engine layer only: game code never touches the window or SDL.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Math.h"

union SDL_Event;
struct SDL_Window;

namespace cc {

/// How the window opens.
struct WindowSettings {
  std::string title = "Closed City";  ///< Title bar text.
  int width = 1280;                   ///< Client width in pixels, > 0.
  int height = 720;                   ///< Client height in pixels, > 0.
  bool resizable = true;              ///< The user may resize it.
  bool fullscreen = false;            ///< Desktop fullscreen at start (F11 toggles).
  bool hidden = false;                ///< Opens without showing (off-screen tools).
  /// A depth buffer in the window itself. The renderer draws the world view into targets of its own
  /// and the HUD without depth, so only tools that draw 3D straight into the window ask for one
  /// (the browser's canvas always has one: the view is drawn straight into it there).
  bool depthBuffer = false;
};

class Window {
 public:
  /// The open window, or null before Open and after Close.
  static Window* Instance();

  Window() = default;
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  /// Creates the window and its GL context and makes this the Instance(). False (with a message on
  /// stderr) when there is no display, GL 3.3 core is unavailable, or a window is already open.
  bool Open(const WindowSettings& settings = {});
  /// Destroys the context and window; the Instance() becomes null. Safe to call twice.
  void Close();
  bool IsOpen() const { return mWindow != nullptr; }

  using EventListener = std::function<void(const SDL_Event&)>;
  /// Adds a listener that sees every SDL event PollEvents takes from the queue, in order of adding.
  /// Returns an id for RemoveEventListener. Listeners must not add or remove listeners.
  int AddEventListener(EventListener listener);
  void RemoveEventListener(int id);

  /// Drains SDL's event queue: forwards each event to the listeners, toggles fullscreen on F11, and
  /// re-reads the drawable size on every window event and once more after the queue is empty, so
  /// a size or mode change is never missed. False once the user asked to quit.
  bool PollEvents();
  /// Presents the back buffer. The swap interval follows AppServices::VSyncCount() whenever that
  /// value changes.
  void SwapBuffers();
  /// Drawable size in pixels.
  Vec2 Size() const { return Vec2(float(mWidth), float(mHeight)); }
  int Width() const { return mWidth; }
  int Height() const { return mHeight; }
  /// Swap interval: 0 off, 1 every refresh, 2 every other, -1 adaptive (falls back to 1).
  void SetVSync(int interval);
  void SetFullscreen(bool on);
  bool Fullscreen() const { return mFullscreen; }
  /// True after the user asked to quit.
  bool QuitRequested() const { return mQuit; }

  /// Frame limiter: sleeps, then spins, until 1/targetFps seconds have passed since the previous
  /// call. targetFps 0 uses AppServices::TargetFrameRate(); a negative rate (or a target of <= 0
  /// there) does not wait.
  void WaitForNextFrame(int targetFps = 0);

  /// The SDL window (engine use only; null when closed).
  SDL_Window* Handle() const { return mWindow; }

 private:
  void UpdateSize();

  SDL_Window* mWindow = nullptr;
  void* mContext = nullptr;  // SDL_GLContext
  int mWidth = 0;
  int mHeight = 0;
  bool mFullscreen = false;
  int mWindowedWidth = 0;  // window size before fullscreen, restored when it ends
  int mWindowedHeight = 0;
  bool mQuit = false;
  bool mOwnsVideo = false;
  struct Listener {
    int id;
    EventListener fn;
  };
  std::vector<Listener> mListeners;
  int mNextListenerId = 1;
  double mLastFrameSeconds = -1.0;
  int mAppliedVSync = -100;  // AppServices' vsync count last applied
};

}  // namespace cc
