#pragma once
/// Platform input: turns the window's SDL events (mouse, keyboard by scancode, touch fingers,
/// gamepads) into an ordered queue of input events and held state, which the UI layer drains once
/// per frame (frame step 1) and routes to UI elements, joysticks and world colliders.
/// Engine layer only; runs on the main thread.
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <vector>

#include "engine/core/Math.h"

union SDL_Event;
struct _SDL_GameController;

namespace cc {

/// Tunables of the platform input.
struct InputSettings {
  float gamepadDeadZone = 0.15f;    ///< Stick deflection (0..1) below which a stick reads zero.
  float gamepadLookSpeed = 900.0f;  ///< Look distance in pixels per second at full right-stick deflection, > 0.
  float mouseLookScale = 1.0f;      ///< Look distance per mouse pixel while mouse-looking, > 0.
};

/// One input happening, in the order it arrived.
struct InputEvent {
  enum class Type {
    PointerDown,  ///< A finger or the left mouse button went down at `position`.
    PointerMove,  ///< A held pointer moved to `position` (by `delta`).
    PointerUp,    ///< A pointer was lifted at `position`.
    Key,          ///< Keyboard key `code` (an SDL_Scancode) went down or up (`down`); repeats are dropped.
    PadButton,    ///< Gamepad button `code` (an SDL_GameControllerButton) went down or up.
    LookDrag,     ///< Mouse look (captured, or right button held): `delta` in pixels moved (y up); the
                  ///< view turns by the distance, however many events carry it.
    LookRelease,  ///< The mouse look ended (capture off, right button up); releases a virtual pad drag.
    PadDrag,      ///< One drag of the look pad by `delta` pixels from its centre (the driver's stick look).
  };
  Type type = Type::PointerDown;
  int pointerId = 0;       ///< Finger number (>= 0) or -1 for the mouse.
  Vec2 position{0.0f};     ///< Pixels from the window's bottom-left.
  Vec2 delta{0.0f};        ///< Pixels (y up).
  int code = 0;            ///< Scancode or pad button.
  bool down = false;       ///< Key or pad button state.
};

class Input {
 public:
  /// The process's input state.
  static Input& Instance();

  InputSettings settings;

  /// Subscribes to the open window's events (once per window) and opens the game-controller
  /// subsystem; turns off SDL's synthetic mouse events from touches. Safe without a window.
  void AttachToWindow();
  /// Feeds one SDL event (the window listener calls this; tests may too).
  void HandleEvent(const SDL_Event& event);

  /// Size of the window in pixels, for flipping y and scaling finger positions; follows resizes.
  void SetScreenSize(Vec2 pixels) { mScreenSize = pixels; }
  Vec2 ScreenSize() const { return mScreenSize; }

  /// Takes every event queued since the last call, oldest first.
  std::vector<InputEvent> TakeEvents();
  /// Queues an event as if it came from the platform (driver, tests).
  void Push(const InputEvent& event);
  /// Presses or releases a key as if typed (driver): queues a Key event and updates KeyHeld.
  void InjectKey(int scancode, bool down);

  /// Whether a key (SDL_Scancode) is held now.
  bool KeyHeld(int scancode) const { return mHeldKeys.count(scancode) != 0; }
  /// Every held key.
  const std::set<int>& HeldKeys() const { return mHeldKeys; }
  /// Whether the key went down at least once since the last call for it, however short the press
  /// (down and up between two frames count); the call clears it. For keys acted on once per press.
  bool TakeKeyDown(int scancode) { return mKeyDowns.erase(scancode) != 0; }

  /// Left and right stick of the first gamepad, dead zone applied and rescaled so the axes run
  /// -1..1 (y up); zero without a gamepad.
  Vec2 MoveStick() const;
  Vec2 LookStick() const;

  /// Where the mouse rests with no button held (pixels from the bottom-left); nullopt while a button
  /// is held, the mouse looks, or after it left the window.
  std::optional<Vec2> MouseHover() const { return mHover; }

  /// True while mouse motion turns the view (right button held, or captured with M).
  bool MouseLookActive() const { return mRightHeld || mCaptured; }

  /// Clears queued events and held state (new world, tests).
  void Reset();

  /// Applies the dead zone to a raw stick vector (each axis -1..1): zero inside it, rescaled outside.
  static Vec2 ApplyDeadZone(Vec2 raw, float deadZone);

 private:
  Vec2 ToBottomLeft(float x, float y) const { return {x, mScreenSize.y - y}; }
  void SetCaptured(bool on);
  void EndMouseLookIfIdle(bool wasActive);

  std::vector<InputEvent> mQueue;
  std::set<int> mHeldKeys;
  std::set<int> mKeyDowns;  // keys that went down since their last TakeKeyDown
  Vec2 mScreenSize{1920.0f, 1080.0f};
  bool mLeftHeld = false;
  bool mRightHeld = false;
  bool mCaptured = false;
  std::optional<Vec2> mHover;
  int mListenerId = 0;
  const void* mAttachedWindow = nullptr;
  std::vector<_SDL_GameController*> mPads;
  std::map<std::pair<int64_t, int64_t>, int> mFingers;  // (touch device, SDL finger) -> finger number (lowest free)
};

}  // namespace cc
