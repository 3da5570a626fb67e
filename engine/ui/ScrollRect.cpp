/*
 * Slides a content element behind a viewport. Drag converts pointer movement into a change of
 * normalizedPosition, and ApplyPosition converts that into the content's anchoredPosition. The
 * normalised position is the scroll state that counts: an offset written to the content directly
 * is overwritten on a scrolling axis at the next ApplyPosition.
 */
#include "engine/ui/ScrollRect.h"

#include "engine/core/Registration.h"
#include "engine/ui/RectTransform.h"

namespace cc::ui {

Vec2 ScrollRect::ScrollRange() const {
  const RectTransform* view = GetComponent<RectTransform>();
  const RectTransform* c = content.Get();
  if (!view || !c) return Vec2(0.0f);
  // Content smaller than the view gives 0, not a negative range.
  return glm::max(c->CanvasRect().Size() - view->CanvasRect().Size(), Vec2(0.0f));
}

void ScrollRect::ApplyPosition() {
  const RectTransform* view = GetComponent<RectTransform>();
  RectTransform* c = content.Get();
  if (!view || !c) return;
  normalizedPosition = glm::clamp(normalizedPosition, Vec2(0.0f), Vec2(1.0f));
  const Rect v = view->CanvasRect();
  const Rect r = c->CanvasRect();
  const Vec2 range = glm::max(r.Size() - v.Size(), Vec2(0.0f));
  // Adds the gap between the wanted and the current top edge, so it works with whatever anchors
  // the content has, and a repeated call adds nothing. With the view's top at 100, range 300 and
  // position 0.25, the content's top goes to 325.
  if (vertical) c->anchoredPosition.y += (v.max.y + (1.0f - normalizedPosition.y) * range.y) - r.max.y;
  if (horizontal) c->anchoredPosition.x += (v.min.x - normalizedPosition.x * range.x) - r.min.x;
}

void ScrollRect::Drag(Vec2 deltaPixels) {
  const RectTransform* view = GetComponent<RectTransform>();
  if (!view) return;
  const Vec2 units = deltaPixels / view->ScaleFactor();
  // With range 300, dragging up 30 units lowers y by 0.1. Axes with zero range are skipped below,
  // as they would divide by zero.
  const Vec2 range = ScrollRange();
  // Dragging the content up shows what lies below: towards y = 0.
  if (vertical && range.y > 0.0f) normalizedPosition.y -= units.y / range.y;
  if (horizontal && range.x > 0.0f) normalizedPosition.x -= units.x / range.x;
  normalizedPosition = glm::clamp(normalizedPosition, Vec2(0.0f), Vec2(1.0f));
  ApplyPosition();
}

CC_REGISTER_COMPONENT(ScrollRect, cc::Component) {
  t.Field("content", &ScrollRect::content);
  t.Field("horizontal", &ScrollRect::horizontal);
  t.Field("vertical", &ScrollRect::vertical);
  t.Field("normalizedPosition", &ScrollRect::normalizedPosition);
  t.Field("dragThreshold", &ScrollRect::dragThreshold);
}

}  // namespace cc::ui
