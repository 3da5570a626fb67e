#pragma once
/// A scroll view: its own rect is the viewport, which clips `content`; the content is placed from
/// the normalised position every frame and dragged by pointers pressed anywhere inside the view.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace cc::ui {

class RectTransform;

class ScrollRect : public Component {
 public:
  Ref<RectTransform> content;            ///< The scrolled element (usually a child of the view).
  bool horizontal = false;               ///< Scrolls left-right.
  bool vertical = true;                  ///< Scrolls up-down.
  Vec2 normalizedPosition{0.0f, 1.0f};   ///< 0..1 per axis: x 0 = left edge shown, y 1 = top shown, y 0 = bottom.
  float dragThreshold = 10.0f;           ///< Pixels a press must move before it scrolls (and stops being a click).

  /// Places the content for the current normalised position (the UI system calls it each frame).
  void ApplyPosition();
  /// Scrolls by a pointer drag of `deltaPixels` (y up), clamping the position to 0..1.
  void Drag(Vec2 deltaPixels);
  /// How far the content exceeds the view, canvas units (>= 0 per axis).
  Vec2 ScrollRange() const;
};

}  // namespace cc::ui
