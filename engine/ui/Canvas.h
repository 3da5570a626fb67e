#pragma once
/// Root of a UI tree. Its rect fills the window; elements are laid out in canvas units of the
/// reference resolution (1920x1080) and scaled to the window, matching width and height by halves.
/// A minimum size keeps the canvas at least that many units wide and tall on extreme shapes (tall
/// portrait, very wide screens) by shrinking the scale, so a layout that fits it fits everywhere.
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace cc::ui {

class Canvas : public Component {
 public:
  Vec2 referenceResolution{1920.0f, 1080.0f};  ///< Canvas units of the reference screen, > 0.
  float matchWidthOrHeight = 0.5f;             ///< 0 scales by width, 1 by height, between: log-blend.
  Vec2 minimumSize{0.0f, 0.0f};                ///< Smallest canvas size in units per axis; 0: no minimum.
  int sortingOrder = 0;                        ///< Higher canvases draw on top and take pointers first.
  bool overrideSorting = false;                ///< A nested canvas uses its own sortingOrder (else its parent's).

  /// Pixels per canvas unit for a window size in pixels (> 0), never more than lets the canvas be
  /// `minimum` units in each axis where that is positive.
  static float ScaleFactorFor(Vec2 screen, Vec2 reference, float match, Vec2 minimum = Vec2(0.0f));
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
