#pragma once
/// On-screen joysticks. The element's own rect is the touch area. A fixed stick is centred on its
/// background; a dynamic one moves its background to where the finger lands and reads the finger
/// relative to that point. Either gives a direction with each axis in [-1, 1], clamped to the unit
/// circle. Every processed touch position (the press and each drag) raises the moved state and
/// notifies the moved listeners with true; the release notifies them with false. Drag deltas in
/// pixels are reported per frame too, which a look pad uses.
///
/// Keys, gamepads and the driver feed the same joysticks: an external direction applies while no
/// finger holds the stick; virtual drags (the driver's stick look) press the stick at its centre and
/// move from there; mouse look and the right gamepad stick add a look distance per frame instead.
#include <functional>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace cc::ui {

class RectTransform;

enum class JoystickType { Fixed = 0, Dynamic = 1 };
/// What desktop and gamepad input feed: Auto means Move for a fixed stick and Look for a dynamic one.
enum class JoystickRole { Auto = 0, Move = 1, Look = 2, None = 3 };

class Joystick : public Component {
 public:
  JoystickType joystickType = JoystickType::Fixed;  ///< Fixed or dynamic (content key "joystickType").
  JoystickRole role = JoystickRole::Auto;   ///< Which desktop / gamepad input drives it.
  float handleRange = 1.0f;                 ///< Full deflection at this fraction of the background's radius, > 0.
  float deadZone = 0.0f;                    ///< Deflection (0..1) below which the direction reads zero.
  Ref<RectTransform> background;            ///< The stick's base (null: the touch area itself).
  Ref<RectTransform> handle;                ///< The knob that shows the direction, from a finger or keys and pads (optional).
  bool transparentArea = false;             ///< At start, makes the touch area's Image fully transparent (alpha 0).
  bool moved = false;                       ///< A touch position was processed in this frame (read only).

  /// Direction, each axis in [-1, 1], inside the unit circle.
  Vec2 Direction() const;
  float Horizontal() const { return Direction().x; }
  float Vertical() const { return Direction().y; }
  /// Held by a finger or a virtual drag.
  bool IsHeld() const { return mPointer != kNoPointer; }
  /// A touch position was processed this frame (press or drag); false when still or released.
  bool IsMoving() const { return moved; }
  /// Pixels dragged this frame (y up).
  Vec2 DragDelta() const { return mFrameDelta; }
  /// Mouse-look and right-stick distance of this frame, pixels (y up), fed by the UI system; the
  /// player's view turns in proportion to it, apart from the pad's own direction and moved state.
  Vec2 LookDistance() const { return mLookDistance; }
  void AddLookDistance(Vec2 pixels) { mLookDistance += pixels; }
  /// The resolved role (Auto resolved by type).
  JoystickRole EffectiveRole() const;

  /// Called with true for each processed touch position and with false on release. With an
  /// `owner`, the listener is called only while that component exists (so it may capture it);
  /// without one it must capture nothing that can die first. Listeners may not add listeners.
  ///   pad->AddMovedListener([](bool m) { Player::Moved = m; });
  void AddMovedListener(std::function<void(bool moved)> fn, Component* owner = nullptr) {
    mMovedListeners.push_back({std::move(fn), Ref<Component>(owner), owner != nullptr});
  }
  /// Called with each drag's delta in pixels (y up); `owner` as for AddMovedListener.
  void AddDragListener(std::function<void(Vec2 deltaPixels)> fn, Component* owner = nullptr) {
    mDragListeners.push_back({std::move(fn), Ref<Component>(owner), owner != nullptr});
  }

  /// Direction used while no finger holds the stick (keys, gamepad, driver); clamped to the unit circle.
  void SetExternalDirection(Vec2 direction);
  Vec2 ExternalDirection() const { return mExternal; }

  /// Pointer input (the event system and virtual drags call these; positions in window pixels).
  /// A second pointer while held is ignored; moves and releases of other pointers are ignored.
  void PointerDown(int pointerId, Vec2 pixel);
  void PointerDrag(int pointerId, Vec2 pixel);
  void PointerUp(int pointerId);
  /// The pointer holding the stick, or kNoPointer.
  int HeldBy() const { return mPointer; }
  /// Centre of the stick now, window pixels (the landing point while a dynamic stick is held).
  Vec2 CenterPixels() const;
  /// Radius of full deflection, pixels.
  float RadiusPixels() const;

  /// Direction of a finger at `pointer` for a stick centred at `center` with full deflection at
  /// `radius` pixels: clamped to the unit circle, zero inside the dead zone.
  static Vec2 ComputeDirection(Vec2 pointer, Vec2 center, float radius, float deadZone);

  /// Start of a frame's input (the UI system calls it): clears the per-frame drag and moved state.
  void BeginFrame();

  void Start() override;
  void OnDisable() override;

  static constexpr int kNoPointer = -1000;

 private:
  void Process(Vec2 pixel);
  void NotifyMoved(bool value);
  void PlaceHandle();
  RectTransform* Base() const;

  int mPointer = kNoPointer;
  Vec2 mCenter{0.0f};      // pixels, the press point of a dynamic stick
  Vec2 mLast{0.0f};        // last processed pixel
  Vec2 mInput{0.0f};       // direction from the finger
  Vec2 mExternal{0.0f};
  Vec2 mFrameDelta{0.0f};
  Vec2 mLookDistance{0.0f};
  Vec2 mRestPosition{0.0f};  // anchoredPosition of a dynamic background before the press
  bool mHasRest = false;
  template <class Fn>
  struct Listener {
    Fn fn;
    Ref<Component> owner;
    bool owned;
    bool Alive() const { return !owned || owner.Get() != nullptr; }
  };
  std::vector<Listener<std::function<void(bool)>>> mMovedListeners;
  std::vector<Listener<std::function<void(Vec2)>>> mDragListeners;
};

}  // namespace cc::ui
