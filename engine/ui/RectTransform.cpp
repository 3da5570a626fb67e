/*
 * Turns anchors, pivot, position and size into rectangles. A rect is found by climbing: CanvasRect
 * asks ParentRect, which asks the nearest laid-out ancestor for its own CanvasRect, until a canvas
 * or the top of the hierarchy supplies the full canvas size. Nothing is cached here, so a query
 * repeats the climb and sees the current field values. The setters run the same maths backwards
 * and write just sizeDelta or anchoredPosition.
 */
#include "engine/ui/RectTransform.h"

#include <algorithm>

#include "engine/core/Registration.h"
#include "engine/ui/Canvas.h"

namespace cc::ui {

Rect Rect::Intersect(const Rect& o) const {
  Rect r{glm::max(min, o.min), glm::min(max, o.max)};
  // For disjoint rects max falls below min; raising it gives zero size instead of a negative one.
  // Spans 0..2 and 5..8 give min 5 and max 2, then max 5.
  r.max = glm::max(r.max, r.min);
  return r;
}

Rect RectTransform::Layout(const Rect& parent, Vec2 aMin, Vec2 aMax, Vec2 pivot, Vec2 pos, Vec2 sizeDelta) {
  const Vec2 ps = parent.Size();
  const Vec2 anchorLo = parent.min + ps * aMin;
  const Vec2 anchorHi = parent.min + ps * aMax;
  // On one axis, parent 0..200 with anchors 0 and 1 and sizeDelta -20 gives size 180; pivot 0.5 at
  // position 0 puts the rect at 10..190.
  const Vec2 size = (anchorHi - anchorLo) + sizeDelta;
  // The anchor reference point is where the pivot sits when anchoredPosition is zero.
  const Vec2 reference = anchorLo + (anchorHi - anchorLo) * pivot;
  const Vec2 pivotPoint = reference + pos;
  Rect r;
  r.min = pivotPoint - size * pivot;
  r.max = r.min + size;
  return r;
}

Canvas* RectTransform::GetCanvas() const { return Object().GetComponentInParent<Canvas>(); }

namespace {
// The nearest ancestor (not self) that has a RectTransform or Canvas.
SceneObject* LayoutParent(const SceneObject& o) {
  for (SceneObject* p = o.Parent(); p; p = p->Parent()) {
    if (p->GetComponent<RectTransform>() || p->GetComponent<Canvas>()) return p;
  }
  return nullptr;
}

}  // namespace

Rect RectTransform::FullCanvasRect(const SceneObject& o) {
  Canvas* c = o.GetComponentInParent<Canvas>();
  // Nested canvases share the root's units; the root decides the size.
  while (c && !c->IsRoot()) {
    // The search restarts at the parent because GetComponentInParent also looks at the object
    // itself and would find the same canvas again.
    SceneObject* up = c->Object().Parent();
    Canvas* above = up ? up->GetComponentInParent<Canvas>() : nullptr;
    if (!above) break;
    c = above;
  }
  return {Vec2(0.0f), c ? c->CanvasSize() : Vec2(1920.0f, 1080.0f)};
}

namespace {
Rect FullCanvas(const SceneObject& o) { return RectTransform::FullCanvasRect(o); }
}  // namespace

Rect RectTransform::ParentRect() const {
  SceneObject* p = LayoutParent(Object());
  if (!p) return FullCanvas(Object());
  // Canvas is tested first, so a parent that has both components counts as a canvas and its own
  // anchors are ignored.
  if (p->GetComponent<Canvas>()) return FullCanvas(*p);
  return p->GetComponent<RectTransform>()->CanvasRect();
}

Rect RectTransform::CanvasRect() const {
  if (Object().GetComponent<Canvas>()) return FullCanvas(Object());
  return Layout(ParentRect(), anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta);
}

float RectTransform::ScaleFactor() const {
  Canvas* c = GetCanvas();
  return c ? c->ScaleFactor() : 1.0f;
}

Rect RectTransform::PixelRect() const { return CanvasRect().Scaled(ScaleFactor()); }

void RectTransform::SetSize(Vec2 size) {
  const Rect parent = ParentRect();
  // Inverse of Layout's size line: in a parent 200 wide with anchors 0 and 1, a wanted width of
  // 150 stores -50.
  sizeDelta = size - parent.Size() * (anchorMax - anchorMin);
}

void RectTransform::SetPixelPosition(Vec2 pixel) {
  const Vec2 target = pixel / ScaleFactor();
  const Rect r = CanvasRect();
  const Vec2 current = r.min + r.Size() * pivot;
  // Layout adds anchoredPosition unscaled, so shifting it by the pivot's error lands exactly on
  // the target.
  anchoredPosition += target - current;
}

CC_REGISTER_COMPONENT(RectTransform, cc::Component) {
  t.Field("anchorMin", &RectTransform::anchorMin);
  t.Field("anchorMax", &RectTransform::anchorMax);
  t.Field("pivot", &RectTransform::pivot);
  t.Field("anchoredPosition", &RectTransform::anchoredPosition);
  t.Field("sizeDelta", &RectTransform::sizeDelta);
}

}  // namespace cc::ui
