#pragma once
/// A pressable UI element. A press calls the press bindings; the release calls the release
/// bindings (even if the pointer has left), then the click bindings when the pointer is still over
/// the button. Bindings name a handler registered for a component type (CC_REGISTER_COMPONENT's
/// t.Handler), so content wires buttons to game code; C++ listeners may be added too.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Registration.h"

namespace cc::ui {

/// One button binding: call `handler` of the `component` on the `target` object.
struct ButtonBinding {
  Ref<SceneObject> target;  ///< Object path in content ("Canvas/Panel"), id from the driver.
  std::string component;    ///< Registered component type name (or a base of it).
  std::string handler;      ///< Registered handler name, e.g. "_StartGame".

  static void Reflect(RecordBuilder<ButtonBinding>& r) {
    r.Field("target", &ButtonBinding::target);
    r.Field("component", &ButtonBinding::component);
    r.Field("handler", &ButtonBinding::handler);
  }
};

class Button : public Component {
 public:
  bool interactable = true;                     ///< A non-interactable button ignores pointers and keys.
  Color normalColor{1.0f, 1.0f, 1.0f, 1.0f};   ///< Tint of the button's Image at rest.
  Color highlightedColor{1.15f, 1.15f, 1.15f, 1.0f};  ///< Tint while the mouse is over it (and not held).
  Color pressedColor{0.75f, 0.75f, 0.75f, 1.0f};  ///< Tint while held.
  Color disabledColor{0.6f, 0.6f, 0.6f, 0.5f};   ///< Tint while not interactable.
  /// The screen's default button: Enter, Space and the pad's A press the topmost one shown, and
  /// it is drawn with a focus ring so the player sees what those keys do.
  bool defaultButton = false;
  /// The screen's cancel button: Escape and the pad's B press the topmost one shown.
  bool cancelButton = false;
  std::vector<ButtonBinding> onClick;    ///< Called on a release over the button after a press on it.
  std::vector<ButtonBinding> onPress;    ///< Called when a pointer or key presses it.
  std::vector<ButtonBinding> onRelease;  ///< Called when that press ends, wherever the pointer is.

  using Listener = std::function<void()>;
  /// C++ listeners, called after the bindings. They may destroy or deactivate objects (also this
  /// one). With an `owner`, a listener is called only while that component exists (so it may
  /// capture it); without one it must capture nothing that can die first.
  void AddClickListener(Listener fn, Component* owner = nullptr) { mClick.push_back({std::move(fn), Ref<Component>(owner), owner != nullptr}); }
  void AddPressListener(Listener fn, Component* owner = nullptr) { mPress.push_back({std::move(fn), Ref<Component>(owner), owner != nullptr}); }
  void AddReleaseListener(Listener fn, Component* owner = nullptr) { mRelease.push_back({std::move(fn), Ref<Component>(owner), owner != nullptr}); }

  /// Held by a pointer or key now.
  bool IsPressed() const { return mPressCount > 0; }
  /// The mouse is over it (the UI system sets this from the hover position every frame).
  bool IsHovered() const { return mHovered; }
  void SetHovered(bool hovered) { mHovered = hovered; }
  /// Tint for the button's Image now (disabled, pressed, hovered or normal colour, in that order).
  Color CurrentTint() const;
  /// The press being held will not count as a click when released (a drag scrolled its list).
  void CancelClick() { mClickCancelled = true; }

  /// Presses and releases programmatically (keys, driver). `click`: the release counts as a click.
  void Press();
  void Release(bool click);

  void OnPointerDown(const PointerEvent& event) override;
  void OnPointerUp(const PointerEvent& event) override;
  void OnDisable() override;

  /// Calls every binding of a list; a binding that names nothing logs a message once and is skipped.
  static void Invoke(const std::vector<ButtonBinding>& bindings, const std::string& buttonName);

 private:
  int mPressCount = 0;
  bool mClickCancelled = false;
  bool mHovered = false;
  struct Owned {
    Listener fn;
    Ref<Component> owner;
    bool owned;
  };
  static void CallAll(const std::vector<Owned>& listeners);
  std::vector<Owned> mClick, mPress, mRelease;
};

}  // namespace cc::ui
