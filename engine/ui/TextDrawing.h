#pragma once
/// Turns a UI Text into glyph quads of the draw list.
#include "engine/core/Math.h"
#include "engine/render/UiDrawList.h"
#include "engine/ui/RectTransform.h"

namespace cc::ui {

class Text;

/// Draws `text` inside `pixelRect` (window pixels) at `scale` pixels per canvas unit, clipped to
/// `clip` (x, y, width, height in pixels; zero size = no clip).
void DrawText(const Text& text, const Rect& pixelRect, float scale, Vec4 clip, UiDrawList& list);

/// Forgets shaped labels that were not drawn since the last call (the UI system calls it per frame).
void EndTextFrame();

/// The font size (canvas units) best fit chooses for the text in a rect of `size` canvas units.
float BestFitSize(const Text& text, Vec2 size);

}  // namespace cc::ui
