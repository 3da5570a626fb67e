/*
 * Turns pointer events and programmatic presses into handler calls. Both paths go through Press
 * and Release, which keep a count of current holds, and each stage runs the content bindings
 * before the C++ listeners. Disabling the button drains that count through Release, so release
 * handlers still run for a held press.
 */
#include "engine/ui/Button.h"

#include <set>

#include "engine/core/Log.h"
#include "engine/ui/RectTransform.h"

namespace cc::ui {

Color Button::CurrentTint() const {
  if (!interactable) return disabledColor;
  if (IsPressed()) return pressedColor;
  return mHovered ? highlightedColor : normalColor;
}

void Button::Invoke(const std::vector<ButtonBinding>& bindings, const std::string& buttonName) {
  // Shared by all buttons for the whole run and keyed by the full text, so one binding failing for
  // a new reason logs again.
  static std::set<std::string> warned;
  // Copy: a handler may change the list (or destroy the button at the end of the frame).
  const std::vector<ButtonBinding> list = bindings;
  for (const ButtonBinding& b : list) {
    auto fail = [&](const std::string& why) {
      const std::string msg = "button '" + buttonName + "': " + b.component + "." + b.handler + ": " + why;
      if (warned.insert(msg).second) LogWarning(msg);
    };
    SceneObject* target = b.target.Get();
    if (!target) { fail("target object is missing"); continue; }
    Component* c = target->GetComponentByTypeName(b.component);
    if (!c) { fail("object '" + target->Name() + "' has no such component"); continue; }
    const TypeInfo* type = c->Type();
    const HandlerInfo* h = type ? type->FindHandler(b.handler) : nullptr;
    if (!h) { fail("no such handler is registered"); continue; }
    h->call(*c);
  }
}

void Button::CallAll(const std::vector<Owned>& listeners) {
  // Copied for the same reason as in Invoke. The owner is tested just before each call, so a
  // listener whose owner is gone by then is skipped.
  const std::vector<Owned> copy = listeners;
  for (const Owned& l : copy)
    if (l.fn && (!l.owned || l.owner.Get())) l.fn();
}

void Button::Press() {
  if (!interactable || !IsActiveAndEnabled()) return;
  // Only the first of overlapping presses clears a cancelled click. Two fingers take the count 0,
  // 1, 2, and the button stays pressed until both have left.
  if (mPressCount++ == 0) mClickCancelled = false;
  Invoke(onPress, Object().Name());
  CallAll(mPress);
}

void Button::Release(bool click) {
  if (mPressCount == 0) return;
  // Lowered before any handler runs, so a handler that disables the button does not release this
  // press twice.
  --mPressCount;
  // Decided before the release handlers, so one that changes `interactable` cannot affect this
  // click.
  const bool counts = click && !mClickCancelled && interactable;
  Invoke(onRelease, Object().Name());
  CallAll(mRelease);
  if (counts) {
    Invoke(onClick, Object().Name());
    CallAll(mClick);
  }
}

void Button::OnPointerDown(const PointerEvent&) { Press(); }

void Button::OnPointerUp(const PointerEvent& event) {
  const RectTransform* rt = GetComponent<RectTransform>();
  // Without a RectTransform there is no area to test, and the release counts as a click.
  Release(!rt || rt->PixelRect().Contains(event.screenPosition));
}

void Button::OnDisable() {
  // Hidden while held: the press ends without a click, so held flags in game code are cleared.
  while (mPressCount > 0) Release(false);
  mHovered = false;
}

CC_REGISTER_COMPONENT(Button, cc::Component) {
  t.Field("interactable", &Button::interactable);
  t.Field("normalColor", &Button::normalColor);
  t.Field("highlightedColor", &Button::highlightedColor);
  t.Field("pressedColor", &Button::pressedColor);
  t.Field("disabledColor", &Button::disabledColor);
  t.Field("defaultButton", &Button::defaultButton);
  t.Field("cancelButton", &Button::cancelButton);
  t.Field("onClick", &Button::onClick);
  t.Field("onPress", &Button::onPress);
  t.Field("onRelease", &Button::onRelease);
}

}  // namespace cc::ui
