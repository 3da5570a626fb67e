/*
 * Builds a ring of circle images once, then animates it by alpha alone. Start fills mDots; Update
 * advances mTime, asks LeadDot which dot leads and fades the others by their distance behind it.
 */
#include "LoadingSpinner.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Registration.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

using namespace cc;

CC_REGISTER_COMPONENT(LoadingSpinner, cc::Component) {
  t.Field("_HideWhenShown", &LoadingSpinner::_HideWhenShown);
  t.Field("_Dots", &LoadingSpinner::_Dots);
  t.Field("_Radius", &LoadingSpinner::_Radius);
  t.Field("_DotSize", &LoadingSpinner::_DotSize);
  t.Field("_Turns", &LoadingSpinner::_Turns);
}

void LoadingSpinner::Start() {
  // A ring that already exists is kept, so a second call adds no dots.
  if (!mDots.empty()) return;
  const int dots = std::clamp(_Dots, 1, 32);
  for (int i = 0; i < dots; ++i) {
    // Clockwise from the top.
    const float angle = float(i) / float(dots) * 360.0f * kDeg2Rad;
    SceneObject& d = GetWorld().CreateObject("Dot", &Object());
    auto* rt = d.AddComponent<ui::RectTransform>();
    rt->anchoredPosition = Vec2(std::sin(angle), std::cos(angle)) * _Radius;
    rt->sizeDelta = Vec2(_DotSize);
    auto* img = d.AddComponent<ui::Image>();
    img->sprite = "UI/Circle";
    img->color = Color(0.93f, 0.42f, 0.16f, 0.2f);
    img->raycastTarget = false;
    mDots.emplace_back(img);
  }
}

int LoadingSpinner::LeadDot() const {
  const int dots = int(mDots.size());
  if (dots == 0) return -1;
  // The fraction of the current turn picks the dot: with 8 dots and 1 turn per second, 0.3 s gives
  // 2.4, so dot 2.
  const float turn = std::fmod(mTime * _Turns, 1.0f);
  return std::min(dots - 1, int(turn * float(dots)));
}

void LoadingSpinner::Update() {
  if (SceneObject* shown = _HideWhenShown.Get(); shown && shown->ActiveSelf()) {
    Object().SetActive(false);
    return;
  }
  mTime += Time::deltaTime;
  const int dots = int(mDots.size());
  const int lead = LeadDot();
  for (int i = 0; i < dots; ++i) {
    ui::Image* img = mDots[size_t(i)].Get();
    if (!img) continue;
    // Adding dots keeps the remainder from going negative: with lead 0 of 8, dot 7 is 1 behind and
    // gets alpha 0.78. From 4 behind, the 0.15 floor applies.
    const int behind = (lead - i + dots) % dots;  // 0 for the lead dot, then the tail
    img->color.a = std::max(0.15f, 1.0f - 0.22f * float(behind));
  }
}
