/*
 * Moves a UI image from the middle of the canvas to the backpack icon and destroys it on arrival.
 * Launch builds the object, Start works out both end points, and Update places the image between
 * them by its age.
 */
#include "Scripts/Game/PickupFly.h"

#include <algorithm>

#include "engine/core/Reflection.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "Scripts/Game/BackPackIco.h"
#include "Scripts/Objects/ItemIcons.h"
#include "Scripts/ObjectsGL.h"

using namespace cc;

CC_REGISTER_COMPONENT(PickupFly, cc::Component) { t.Field("_Time", &PickupFly::_Time); }

namespace {
constexpr float kSize = 150.0f;  // canvas units at the start
}

SceneObject* PickupFly::Launch(const std::string& prefab) {
  SceneObject* canvas = ObjectsGL::_Canvas.Get();
  if (!canvas || !canvas->GetWorld().FindObjectOfType<BackPackIco>()) return nullptr;
  SceneObject& o = canvas->GetWorld().CreateObject("PickupFly", canvas);
  o.SetLayer(canvas->Layer());
  auto* rect = o.AddComponent<ui::RectTransform>();
  // Both anchors sit at (0, 0) of the parent, so anchoredPosition can take the canvas coordinates
  // computed in Start.
  rect->anchorMin = rect->anchorMax = Vec2(0.0f);
  rect->sizeDelta = Vec2(kSize);
  auto* image = o.AddComponent<ui::Image>();
  image->SetSprite(ItemIcons::SpriteOf(prefab));
  image->raycastTarget = false;
  image->preserveAspect = true;
  o.AddComponent<PickupFly>();
  return &o;
}

void PickupFly::Start() {
  auto* rect = GetComponent<ui::RectTransform>();
  SceneObject* canvas = ObjectsGL::_Canvas.Get();
  const ui::Canvas* c = canvas ? canvas->GetComponent<ui::Canvas>() : nullptr;
  BackPackIco* icon = GetWorld().FindObjectOfType<BackPackIco>();
  auto* target = icon ? icon->GetComponent<ui::RectTransform>() : nullptr;
  // The icon may have gone since Launch checked for it; without an end point the object removes
  // itself.
  if (!rect || !c || !target) {
    Destroy(&Object());
    return;
  }
  mFrom = c->CanvasSize() * 0.5f;
  mTo = target->CanvasRect().Center();
  rect->anchoredPosition = mFrom;
}

void PickupFly::Update() {
  mAge += Time::deltaTime;
  // The lower bound on _Time avoids a division by zero; a zero duration ends the flight almost at
  // once.
  const float t = std::clamp(mAge / std::max(_Time, 1e-3f), 0.0f, 1.0f);
  // Eases in: quick to leave the centre, slowing into the icon.
  const float e = 1.0f - (1.0f - t) * (1.0f - t);
  // Halfway, t = 0.5 gives e = 0.75: three quarters of the path done and a size of about 88. At
  // the end the size is 67.5.
  if (auto* rect = GetComponent<ui::RectTransform>()) {
    rect->anchoredPosition = mFrom + (mTo - mFrom) * e;
    rect->sizeDelta = Vec2(kSize * (1.0f - 0.55f * e));
  }
  if (t >= 1.0f) Destroy(&Object());
}
