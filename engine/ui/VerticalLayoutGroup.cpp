/*
 * Places the children in a single pass, with y as a cursor that starts at minus the top padding
 * and moves down by each height and gap. It writes anchors, pivot, position and size straight into
 * each child, then takes the group's own height from where the cursor ended.
 */
#include "engine/ui/VerticalLayoutGroup.h"

#include "engine/core/Registration.h"
#include "engine/ui/RectTransform.h"

namespace cc::ui {

void VerticalLayoutGroup::Apply() {
  RectTransform* self = GetComponent<RectTransform>();
  const float left = padding.x, right = padding.y, top = padding.z, bottom = padding.w;
  float y = -top;
  int count = 0;
  for (Transform* childT : GetTransform().Children()) {
    SceneObject& child = childT->Object();
    if (!child.ActiveSelf()) continue;
    RectTransform* rt = child.GetComponent<RectTransform>();
    if (!rt) continue;
    const float h = childHeight > 0.0f ? childHeight : rt->sizeDelta.y;
    // The gap goes in front of every placed child but the first, so skipped children leave no
    // hole.
    if (count > 0) y -= spacing;
    rt->anchorMin.y = rt->anchorMax.y = 1.0f;
    rt->pivot.y = 1.0f;
    if (childControlWidth) {
      rt->anchorMin.x = 0.0f;
      rt->anchorMax.x = 1.0f;
      rt->pivot.x = 0.5f;
      rt->sizeDelta.x = -(left + right);
    } else {
      rt->anchorMin.x = rt->anchorMax.x = 0.5f;
    }
    rt->anchoredPosition = Vec2((left - right) * 0.5f, y);
    rt->sizeDelta.y = h;
    y -= h;
    ++count;
  }
  if (fitContentHeight && self) {
    const Vec2 size = self->CanvasRect().Size();
    // With top 10, two children of 30, spacing 5 and bottom 10, y ends at -75 and the height
    // becomes 85.
    self->SetSize(Vec2(size.x, -y + bottom));
  }
}

CC_REGISTER_COMPONENT(VerticalLayoutGroup, cc::Component) {
  t.Field("padding", &VerticalLayoutGroup::padding);
  t.Field("spacing", &VerticalLayoutGroup::spacing);
  t.Field("childControlWidth", &VerticalLayoutGroup::childControlWidth);
  t.Field("childHeight", &VerticalLayoutGroup::childHeight);
  t.Field("fitContentHeight", &VerticalLayoutGroup::fitContentHeight);
}

}  // namespace cc::ui
