#pragma once
/// Stacks the active children with a RectTransform from the top, in sibling order.
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace cc::ui {

class VerticalLayoutGroup : public Component {
 public:
  Vec4 padding{0.0f};            ///< Left, right, top, bottom insets, canvas units.
  float spacing = 0.0f;          ///< Gap between children, canvas units.
  bool childControlWidth = true; ///< Children span the width inside the padding (else keep their width, centred).
  float childHeight = 0.0f;      ///< > 0: every child gets this height; else each keeps its own.
  bool fitContentHeight = true;  ///< Sets this element's height to what the children need (for scroll content).

  /// Positions the children (the UI system calls it each frame before drawing).
  void Apply();
};

}  // namespace cc::ui
