#pragma once
/// Root of a UI tree. Its rect fills the window; elements are laid out in canvas units of the
/// reference resolution (1920x1080) and scaled to the window, matching width and height by halves.
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace cc::ui {

class Canvas : public Component {
 public:
  Vec2 referenceResolution{1920.0f, 1080.0f};  ///< Canvas units of the reference screen, > 0.
  float matchWidthOrHeight = 0.5f;             ///< 0 scales by width, 1 by height, between: log-blend.
  int sortingOrder = 0;                        ///< Higher canvases draw on top and take pointers first.
  bool overrideSorting = false;                ///< A nested canvas uses its own sortingOrder (else its parent's).

  /// Pixels per canvas unit for a window size in pixels (> 0).
  static float ScaleFactorFor(Vec2 screen, Vec2 reference, float match);
  /// Pixels per canvas unit for the current UI screen size.
  float ScaleFactor() const;
  /// The canvas's size in canvas units (the screen divided by the scale factor).
  Vec2 CanvasSize() const;
  /// A root canvas has no canvas above it.
  bool IsRoot() const;
  /// The sorting order used for this canvas's elements (inherited for nested canvases without override).
  int EffectiveSortingOrder() const;

  void OnEnable() override;
};

}  // namespace cc::ui
