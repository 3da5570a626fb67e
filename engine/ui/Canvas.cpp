/*
 * Works out how many pixels a canvas unit covers and which sorting order a nested canvas takes.
 * CanvasSize divides the screen by that same scale.
 */
#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Registration.h"
#include "engine/ui/UISystem.h"
#include "engine/core/World.h"

namespace cc::ui {

float Canvas::ScaleFactorFor(Vec2 screen, Vec2 reference, float match, Vec2 minimum) {
  // A zero-sized window would otherwise reach log2 and later a division by the scale.
  if (screen.x <= 0.0f || screen.y <= 0.0f || reference.x <= 0.0f || reference.y <= 0.0f) return 1.0f;
  const float m = Clamp(match, 0.0f, 1.0f);
  const float logW = std::log2(screen.x / reference.x);
  const float logH = std::log2(screen.y / reference.y);
  // Blending logarithms makes opposite ratios cancel: twice the width and half the height give 1
  // at match 0.5, where a plain average gives 1.25.
  float scale = std::exp2(logW + (logH - logW) * m);
  // A 1080x1920 window with a 1920x1080 reference scales by 1; a minimum width of 1920 lowers that
  // to 0.5625.
  if (minimum.x > 0.0f) scale = std::min(scale, screen.x / minimum.x);
  if (minimum.y > 0.0f) scale = std::min(scale, screen.y / minimum.y);
  return scale;
}

float Canvas::ScaleFactor() const {
  return ScaleFactorFor(UISystem::ScreenSizeOf(GetWorld()), referenceResolution, matchWidthOrHeight, minimumSize);
}

Vec2 Canvas::CanvasSize() const { return UISystem::ScreenSizeOf(GetWorld()) / ScaleFactor(); }

bool Canvas::IsRoot() const {
  SceneObject* p = Object().Parent();
  return !p || !p->GetComponentInParent<Canvas>();
}

int Canvas::EffectiveSortingOrder() const {
  if (IsRoot() || overrideSorting) return sortingOrder;
  // Not being a root guarantees a parent and a canvas above it, so neither pointer is null here.
  return Object().Parent()->GetComponentInParent<Canvas>()->EffectiveSortingOrder();
}

void Canvas::OnEnable() {
  // A canvas brings the UI system into its world.
  GetWorld().GetSystem<UISystem>();
}

CC_REGISTER_COMPONENT(Canvas, cc::Component) {
  t.Field("referenceResolution", &Canvas::referenceResolution);
  t.Field("matchWidthOrHeight", &Canvas::matchWidthOrHeight);
  t.Field("minimumSize", &Canvas::minimumSize);
  t.Field("sortingOrder", &Canvas::sortingOrder);
  t.Field("overrideSorting", &Canvas::overrideSorting);
}

}  // namespace cc::ui
