#pragma once
/// The UI service of a world: lays out every canvas, routes pointers (several at once), keys and
/// gamepad input to UI elements, joysticks and world colliders, and fills its draw list (handed to
/// the RenderSystem) each frame in which the world renders (World::Rendering()). Created by the first Canvas of a world
/// (or World::GetSystem<UISystem>()).
///
/// Routing: a press goes to the topmost interactive element under the pointer (canvases by sorting
/// order, then sibling order: later draws on top). The receiver is the nearest object, from the
/// element up, with a Button or Joystick (else the element itself). When nothing of the UI is hit,
/// or the receiver is a joystick's touch area, the press also goes to the world collider under the
/// pointer (a camera ray). Every component of the receiving object gets OnPointerDown; the release
/// goes to the objects that got the press, wherever the pointer is. Inactive objects get nothing.
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/EngineSystem.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/render/UiDrawList.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/RectTransform.h"

namespace cc::ui {

class Button;
class Canvas;
class ScrollRect;
class Text;
class Image;

/// Tunables of the UI system.
struct UiSettings {
  float worldPickDistance = 1000.0f;  ///< Metres a pointer's camera ray reaches into the world, > 0.
};

/// A world object found under a pointer.
struct WorldHit {
  SceneObject* object = nullptr;  ///< The object that gets the pointer events (a collider's body owner).
  Vec3 point{0.0f};               ///< World point of the hit.
};

/// Finds the world object under a pixel; false when nothing is there.
using WorldPicker = std::function<bool(World& world, Vec2 pixel, WorldHit& hit)>;

class UISystem : public EngineSystem {
 public:
  explicit UISystem(World& world);
  ~UISystem() override;

  UiSettings settings;

  // Screen.
  /// Fixes the screen size in pixels (tests, headless runs); a zero size follows the window again.
  void SetScreenSize(Vec2 pixels) { mScreenOverride = pixels; }
  /// The size UI lays out for: the fixed size, else the window's, else 1920x1080.
  Vec2 ScreenSize() const;
  /// ScreenSize() of a world's UI system (the window's or 1920x1080 when it has none).
  static Vec2 ScreenSizeOf(const World& world);

  // Pointers (window pixels, origin bottom-left; pointer -1 is the mouse, 0.. fingers).
  void PointerDown(int pointerId, Vec2 pixel);
  void PointerMove(int pointerId, Vec2 pixel);
  void PointerUp(int pointerId, Vec2 pixel);
  /// Presses an object directly, without hit testing (the driver's press/click): the receiver is
  /// found from `object` as for a hit.
  void PressObject(int pointerId, SceneObject& object, Vec2 pixel);
  /// Presses a world object directly (the driver's tap), as if a camera ray had hit it at `worldPoint`.
  void PressWorldObject(int pointerId, SceneObject& object, Vec3 worldPoint, Vec2 pixel);
  bool IsPointerDown(int pointerId) const { return mPointers.count(pointerId) != 0; }
  /// UI receiver and world object a held pointer pressed; null when none.
  SceneObject* PressedUiObject(int pointerId) const;
  SceneObject* PressedWorldObject(int pointerId) const;
  /// The topmost interactive element under a pixel (not yet resolved to its receiver); null when none.
  SceneObject* RaycastUi(Vec2 pixel);
  /// Replaces the world picking (default: main camera ray and physics ray cast).
  void SetWorldPicker(WorldPicker picker) { mPicker = std::move(picker); }

  // Keys and pad buttons (through the binding table).
  /// A key (SDL scancode) went down / up: presses / releases the bound button of the first binding
  /// whose target exists. Held movement keys feed the move stick every frame.
  void KeyDown(int scancode);
  void KeyUp(int scancode);
  void PadButton(int button, bool down);

  // Joysticks.
  /// The first active joystick of a role; null when none.
  Joystick* FindJoystick(JoystickRole role);
  /// Every active, enabled joystick.
  std::vector<Joystick*> ActiveJoysticks();
  /// Move-stick direction from outside (driver), held until changed; nullopt ends it.
  void SetMoveOverride(std::optional<Vec2> direction) { mMoveOverride = direction; }
  /// One look-pad drag of `delta` pixels (the driver's stick look); the pad is pressed at its centre
  /// first if it is not held by this virtual pointer.
  void LookDrag(Vec2 delta);
  /// Ends the virtual look drag.
  void LookRelease();
  /// Mouse look (captured mouse, right button held) or right-stick look by `distance` pixels: added
  /// to the look pad's look distance of this frame, which turns the view in proportion.
  void MouseLook(Vec2 distance);

  // Frame.
  /// Layout groups and scroll views.
  void UpdateLayout();
  /// Draws every active canvas into `list` (cleared first).
  void BuildDrawList(UiDrawList& list);
  /// The draw list of the last frame that rendered.
  const UiDrawList& DrawList() const { return mDrawList; }

  /// One element as BuildDrawList draws it: a visible image (alpha > 0) or a non-empty text.
  struct DrawnElement {
    SceneObject* object;  ///< Valid until the end of the frame.
    Rect pixel;           ///< Its rect in window pixels, origin bottom-left.
    const Text* text;     ///< The text drawn there, or null.
    const Image* image;   ///< The image drawn there, or null.
  };
  /// What the UI draws this frame, in draw order (later on top), clipped-away elements left out:
  /// what a person sees of the UI. Does not shape text or build geometry.
  std::vector<DrawnElement> DrawnElements();

  void OnInput(World& world) override;
  void OnLateUpdate(World& world) override;
  void OnSceneLoaded(World& world) override;
  int Order() const override { return -100; }

  /// Pointer ids used by virtual inputs.
  static constexpr int kLookPointer = -2;

 private:
  struct Element {
    SceneObject* object;
    Rect clip;  // pixels; zero size = no clip
    bool clipped;
    Rect pixel;   // its rect in pixels (RectTransform::PixelRect), when it has a RectTransform
    float scale;  // pixels per canvas unit of its canvas
  };
  struct Layout {
    Rect full;          // the whole canvas, canvas units
    Rect parent;        // the layout parent's rect, canvas units
    float scale = 1.0f; // of the nearest canvas
  };
  struct PointerState {
    Ref<SceneObject> ui;
    Ref<SceneObject> world;
    Ref<ScrollRect> scroll;
    Ref<Joystick> joystick;
    Vec2 pressPixel{0.0f};
    Vec2 lastPixel{0.0f};
    bool dragging = false;
  };
  void CollectElements();
  void Visit(SceneObject& o, Layout layout, const Rect& clip, bool clipped, bool isRoot);
  void RefreshRegistry();
  void Deliver(SceneObject& target, bool down, const PointerEvent& e);
  void BeginPress(int pointerId, SceneObject* hitUi, Vec2 pixel, bool pickWorld);
  void ApplyHeldInput();
  Button* FindButton(const std::string& name);
  void UpdateHover();

  World& mWorld;
  UiDrawList mDrawList;
  Vec2 mScreenOverride{0.0f};
  std::vector<Element> mElements;  // draw order
  std::map<int, PointerState> mPointers;
  std::map<int, Ref<Button>> mKeyPresses;  // key or pad code -> button it holds
  std::optional<Vec2> mMoveOverride;
  Vec2 mLookPixel{0.0f};  // where the virtual look pointer is, pixels
  WorldPicker mPicker;
  Ref<Button> mHovered;
  std::vector<Ref<Canvas>> mCanvases;      // every canvas, in hierarchy order
  std::vector<Ref<Joystick>> mJoysticks;   // every joystick
  std::vector<Ref<Component>> mArrangers;  // every layout group and scroll rect (the first of its object)
  std::pair<uint64_t, uint64_t> mRegistryStamp{0, 0};  // component set and hierarchy versions of the lists
  bool mRegistryValid = false;
};

}  // namespace cc::ui
