#include "MenuSkyline.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/core/Registration.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

using namespace cc;

CC_REGISTER_COMPONENT(MenuSkyline, cc::Component) {
  t.Field("_Skyline", &MenuSkyline::_Skyline);
  t.Field("_LightUpSeconds", &MenuSkyline::_LightUpSeconds);
  t.Field("_WindowSpacing", &MenuSkyline::_WindowSpacing);
  t.Field("_WindowLit", &MenuSkyline::_WindowLit);
}

namespace {
// A fixed pseudo-random number in [0, 1) per window, so the pattern is the same on every visit
// (and the game's own random sequence is left alone).
float Hash01(uint32_t n) {
  n = (n ^ 61u) ^ (n >> 16);
  n *= 9u;
  n ^= n >> 4;
  n *= 0x27d4eb2du;
  n ^= n >> 15;
  return float(n & 0xffffffu) / float(0x1000000);
}
}  // namespace

void MenuSkyline::Start() {
  SceneObject* skyline = _Skyline.Get();
  if (!skyline || !mWindows.empty()) return;
  uint32_t n = 0;
  const float spacing = std::max(20.0f, _WindowSpacing);
  for (Transform* child : skyline->GetTransform().Children()) {
    SceneObject& building = child->Object();
    const ui::RectTransform* rt = building.GetComponent<ui::RectTransform>();
    if (!rt) continue;
    const float height = rt->sizeDelta.y;
    for (float y = 110.0f; y < height - 30.0f; y += spacing) {  // clear of the version label at the foot
      for (float column : {0.28f, 0.72f}) {
        ++n;
        if (Hash01(n * 7u + 3u) < 0.3f) continue;  // some rooms stay dark all night
        SceneObject& w = GetWorld().CreateObject("Window", &building);
        auto* wr = w.AddComponent<ui::RectTransform>();
        wr->anchorMin = wr->anchorMax = Vec2(column, 0.0f);
        wr->anchoredPosition = Vec2(0.0f, y);
        wr->sizeDelta = Vec2(16.0f, 24.0f);
        auto* img = w.AddComponent<ui::Image>();
        img->color = Color(1.0f, 0.82f, 0.45f, 0.0f);
        img->raycastTarget = false;
        mWindows.push_back({Ref<ui::Image>(img), Hash01(n) * _LightUpSeconds, Hash01(n * 13u + 1u) * 20.0f});
      }
    }
  }
}

void MenuSkyline::Update() {
  mTime += Time::deltaTime;
  for (const Window& w : mWindows) {
    ui::Image* img = w.image.Get();
    if (!img) continue;
    float target = mTime >= w.onAt ? _WindowLit : 0.0f;
    // Now and then a window goes dark for a moment.
    if (std::fmod(mTime + w.phase, 20.0f) > 18.5f) target = 0.1f * _WindowLit;
    img->color.a += (target - img->color.a) * std::min(1.0f, Time::deltaTime * 6.0f);
  }
}

int MenuSkyline::LitCount() const {
  int lit = 0;
  for (const Window& w : mWindows)
    if (const ui::Image* img = w.image.Get(); img && img->color.a > 0.5f * _WindowLit) ++lit;
  return lit;
}
