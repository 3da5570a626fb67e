/*
 * Turns pointer positions into a clamped direction, moves the knob and base to match, and notifies
 * listeners. One pointer owns the stick from PointerDown to PointerUp, and its direction overrides
 * the external one meanwhile. BeginFrame has to run before a frame's pointer input, because it
 * clears the drag sum and moved flag which that input fills.
 */
#include "engine/ui/Joystick.h"

#include "engine/core/Registration.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

namespace cc::ui {

namespace {
Vec2 ClampUnit(Vec2 v) {
  const float len = glm::length(v);
  return len > 1.0f ? v / len : v;
}
}  // namespace

Vec2 Joystick::ComputeDirection(Vec2 pointer, Vec2 center, float radius, float deadZone) {
  if (radius <= 0.0f) return Vec2(0.0f);
  // With radius 50, an offset of (60, 80) becomes (1.2, 1.6), length 2, and is clamped to (0.6,
  // 0.8).
  const Vec2 v = ClampUnit((pointer - center) / radius);
  // The rest is not rescaled: with a dead zone of 0.2, a deflection of 0.19 reads 0 and 0.21 reads
  // 0.21.
  return glm::length(v) < deadZone ? Vec2(0.0f) : v;
}

RectTransform* Joystick::Base() const {
  if (RectTransform* b = background.Get()) return b;
  return GetComponent<RectTransform>();
}

JoystickRole Joystick::EffectiveRole() const {
  if (role != JoystickRole::Auto) return role;
  return joystickType == JoystickType::Fixed ? JoystickRole::Move : JoystickRole::Look;
}

Vec2 Joystick::Direction() const { return IsHeld() ? mInput : mExternal; }

void Joystick::SetExternalDirection(Vec2 direction) {
  // Axes are limited before the circle, so (3, 1) becomes (1, 1) and then about (0.71, 0.71).
  mExternal = ClampUnit(glm::clamp(direction, Vec2(-1.0f), Vec2(1.0f)));
  if (!IsHeld()) PlaceHandle();  // the knob shows keys and pads as it shows a finger
}

Vec2 Joystick::CenterPixels() const {
  if (IsHeld() && joystickType == JoystickType::Dynamic) return mCenter;
  const RectTransform* b = Base();
  return b ? b->PixelRect().Center() : Vec2(0.0f);
}

float Joystick::RadiusPixels() const {
  const RectTransform* b = Base();
  if (!b) return 0.0f;
  // The base rect before a dynamic stick moved it has the same size, so this is stable while held.
  const Vec2 size = b->PixelRect().Size();
  // The shorter side decides: a 200x160 base with range 1 gives 80 pixels.
  return 0.5f * std::min(size.x, size.y) * handleRange;
}

void Joystick::PointerDown(int pointerId, Vec2 pixel) {
  if (IsHeld() || !IsActiveAndEnabled()) return;
  mPointer = pointerId;
  mLast = pixel;
  if (joystickType == JoystickType::Dynamic) {
    mCenter = pixel;
    if (RectTransform* b = background.Get()) {
      if (!mHasRest) {
        mRestPosition = b->anchoredPosition;
        mHasRest = true;
      }
      // The base appears under the finger.
      const Vec2 pivotOffset = (b->pivot - Vec2(0.5f)) * b->PixelRect().Size();
      // A pivot of (0, 0) on a 200x200 base shifts the target by (-100, -100), so the base's
      // centre lands under the finger.
      b->SetPixelPosition(pixel + pivotOffset);
    }
  } else {
    mCenter = CenterPixels();
  }
  // A fixed stick pressed off centre deflects at once, while a dynamic one starts at zero.
  Process(pixel);
}

void Joystick::PointerDrag(int pointerId, Vec2 pixel) {
  if (pointerId != mPointer || !IsHeld()) return;
  const Vec2 delta = pixel - mLast;
  mLast = pixel;
  // Summed, since several drags can arrive in one frame; listeners get each delta separately.
  mFrameDelta += delta;
  Process(pixel);
  const auto listeners = mDragListeners;
  for (const auto& l : listeners)
    if (l.Alive()) l.fn(delta);
}

void Joystick::PointerUp(int pointerId) {
  if (pointerId != mPointer || !IsHeld()) return;
  // Cleared first, so the knob and the listeners below already see the external direction.
  mPointer = kNoPointer;
  mInput = Vec2(0.0f);
  moved = false;
  if (joystickType == JoystickType::Dynamic && mHasRest) {
    if (RectTransform* b = background.Get()) b->anchoredPosition = mRestPosition;
  }
  PlaceHandle();
  NotifyMoved(false);
}

void Joystick::Process(Vec2 pixel) {
  mInput = ComputeDirection(pixel, mCenter, RadiusPixels(), deadZone);
  moved = true;
  PlaceHandle();
  NotifyMoved(true);
}

void Joystick::NotifyMoved(bool value) {
  const auto listeners = mMovedListeners;
  for (const auto& l : listeners)
    if (l.Alive()) l.fn(value);
}

void Joystick::PlaceHandle() {
  RectTransform* h = handle.Get();
  if (!h) return;
  const RectTransform* b = Base();
  const float scale = b ? b->ScaleFactor() : 1.0f;
  // The radius is in pixels but anchoredPosition is in canvas units: 90 pixels at scale 1.5 moves
  // the knob 60 units.
  h->anchoredPosition = Direction() * RadiusPixels() / scale;
}

// The finger and external directions are kept, so a still finger or a held key goes on steering.
void Joystick::BeginFrame() {
  mFrameDelta = Vec2(0.0f);
  mLookDistance = Vec2(0.0f);
  moved = false;
}

void Joystick::Start() {
  if (transparentArea) {
    if (Image* img = GetComponent<Image>()) img->color.a = 0.0f;
  }
}

void Joystick::OnDisable() {
  if (IsHeld()) PointerUp(mPointer);
  mExternal = Vec2(0.0f);
  // PointerUp may have placed the knob by the external direction, so it is placed again once that
  // is zero.
  PlaceHandle();
}

CC_REGISTER_COMPONENT(Joystick, cc::Component) {
  t.Field("joystickType", &Joystick::joystickType);
  t.Field("role", &Joystick::role);
  t.Field("handleRange", &Joystick::handleRange);
  t.Field("deadZone", &Joystick::deadZone);
  t.Field("background", &Joystick::background);
  t.Field("handle", &Joystick::handle);
  t.Field("transparentArea", &Joystick::transparentArea);
  t.Field("moved", &Joystick::moved);
  // What the stick reads now; writing it sets the external direction (as keys do).
  t.Property<Vec2>("direction", [](const Joystick& j) { return j.Direction(); },
                   [](Joystick& j, const Vec2& v) { j.SetExternalDirection(v); });
}

}  // namespace cc::ui
