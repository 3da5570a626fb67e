#pragma once
// The bot's hands: everything it does goes into the platform input queue as touches and look
// drags, exactly as fingers and a captured mouse arrive from the window. Nothing here writes a
// game field or calls a handler.
#include <cstdint>
#include <map>
#include <string>

#include "engine/core/Math.h"

namespace cc {
class World;
class SceneObject;
}  // namespace cc

class BotHands {
 public:
  /// Holds the move stick at `direction` (x right, y forward, each -1..1); zero lifts the finger.
  void Move(cc::World& world, cc::Vec2 direction);
  /// Drags the look pad by `pixels` this frame (x right, y up); zero ends the drag.
  void Look(cc::Vec2 pixels);
  /// Taps a screen point: press now, release after `holdFrames` frames (0: a person's press of
  /// about 50 ms of game time, three frames at 1/60 s).
  void Tap(cc::Vec2 pixel, int holdFrames = 0);
  /// Taps the active UI element of that name at its centre; false when none is shown.
  bool TapButton(cc::World& world, const std::string& name);
  /// Keeps the active UI element of that name pressed (true) or lets it go (false); false when it
  /// should be pressed and none is shown.
  bool HoldButton(cc::World& world, const std::string& name, bool held);
  /// Taps a world object where it appears on screen; false when it is behind the camera or off screen.
  bool TapWorld(cc::World& world, const cc::Vec3& point);
  /// Lifts every finger and ends the look drag.
  void ReleaseAll();
  /// Call once per frame before queuing new input: ends taps whose time is up.
  void BeginFrame();
  /// A tap is still held.
  bool Busy() const { return !mTaps.empty(); }

 private:
  struct HeldTap {
    cc::Vec2 pixel;
    int framesLeft;
  };
  int NewFinger();

  int mMoveFinger = -1;                       // finger on the move stick, -1 when lifted
  cc::Vec2 mMoveCenter{0.0f};                 // where that finger landed
  float mMoveRadius = 1.0f;                   // the stick's radius in pixels
  bool mLooking = false;                      // a look drag is in progress
  std::map<int, HeldTap> mTaps;               // finger -> tap being held
  struct HeldButton {
    int finger;
    cc::Vec2 pixel;
    uint64_t object;  // the element pressed: a new element of the same name is pressed anew
  };
  std::map<std::string, HeldButton> mHeldButtons;  // button name -> how it is held
  int mNextFinger = 40;                       // bot fingers are numbered from here, above real ones
};
