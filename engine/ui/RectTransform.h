#pragma once
/// Layout of a UI element inside its parent: anchors, pivot, position and size. A RectTransform
/// sits beside the object's Transform; its values are local to the parent element, so reparenting
/// without keeping the world position keeps the layout.
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace cc::ui {

class Canvas;

/// An axis-aligned rectangle; origin bottom-left, y up.
struct Rect {
  Vec2 min{0.0f};
  Vec2 max{0.0f};
  Vec2 Size() const { return max - min; }
  Vec2 Center() const { return (min + max) * 0.5f; }
  bool Contains(Vec2 p) const { return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y; }
  /// Overlap of two rects (zero size when they do not overlap).
  Rect Intersect(const Rect& o) const;
  Rect Scaled(float s) const { return {min * s, max * s}; }
};

class RectTransform : public Component {
 public:
  Vec2 anchorMin{0.5f, 0.5f};     ///< Lower-left anchor as a fraction of the parent rect, 0..1.
  Vec2 anchorMax{0.5f, 0.5f};     ///< Upper-right anchor as a fraction of the parent rect, 0..1.
  Vec2 pivot{0.5f, 0.5f};         ///< Point of this rect (fraction of its size) placed at the anchor reference point.
  Vec2 anchoredPosition{0.0f};    ///< Pivot offset from the anchor reference point, canvas units.
  Vec2 sizeDelta{100.0f, 100.0f}; ///< Size minus the anchors' span, canvas units.

  /// The rect for a parent rect (pure layout maths, canvas units).
  static Rect Layout(const Rect& parent, Vec2 anchorMin, Vec2 anchorMax, Vec2 pivot, Vec2 anchoredPosition,
                     Vec2 sizeDelta);
  /// This element's rect in canvas units (reference pixels, origin at the canvas's bottom-left).
  Rect CanvasRect() const;
  /// This element's rect in window pixels (origin bottom-left).
  Rect PixelRect() const;
  /// The rect of the parent element (or the whole canvas), canvas units.
  Rect ParentRect() const;
  /// The whole canvas of an object (its topmost canvas's size), canvas units; 1920x1080 without one.
  static Rect FullCanvasRect(const SceneObject& o);
  /// The canvas this element belongs to: the nearest Canvas on this object or an ancestor; null when none.
  Canvas* GetCanvas() const;
  /// Canvas units to pixels for this element's canvas (1 without a canvas).
  float ScaleFactor() const;
  /// Size in canvas units.
  Vec2 Size() const { return CanvasRect().Size(); }
  /// Sets the size keeping the anchors (sizeDelta is adjusted).
  void SetSize(Vec2 size);
  /// Places the pivot at a pixel position (anchoredPosition is adjusted).
  void SetPixelPosition(Vec2 pixel);
};

}  // namespace cc::ui
