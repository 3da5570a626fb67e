/*
 * Shapes labels and emits one quad per glyph into the draw list. Shaped results are cached by
 * component serial, and DrawText reshapes when the string, style, width or pixel size differs from
 * the cached copy. EndTextFrame has to run after the frame's last DrawText: it evicts entries not
 * stamped with the current frame number and then advances that number.
 */
#include "engine/ui/TextDrawing.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "engine/text/TextShaper.h"
#include "engine/ui/Text.h"

namespace cc::ui {

namespace {

ShapeOptions OptionsFor(const Text& text, float widthPixels) {
  ShapeOptions o;
  o.bold = text.bold;
  o.color = text.color;
  // Zero stands for no wrapping; alignWidth still carries the full width, so unwrapped lines can
  // be aligned in the rect.
  o.maxWidth = text.wrap ? widthPixels : 0.0f;
  o.alignWidth = widthPixels;
  o.lineSpacing = text.lineSpacing > 0.0f ? text.lineSpacing : 1.0f;
  // The enum runs row by row with three columns, so the remainder is the column and the quotient,
  // used in DrawText, is the row: LowerCenter is 7, giving column 1 and row 2.
  switch (int(text.alignment) % 3) {
    // Left means the reading start: a right-to-left paragraph hangs from the right edge.
    case 0: o.align = HorizontalAlign::Start; break;
    case 1: o.align = HorizontalAlign::Center; break;
    default: o.align = HorizontalAlign::Right; break;
  }
  return o;
}

// Shaped labels by component, reshaped only when what they depend on changes.
struct CacheEntry {
  std::string text;
  float pixelSize = 0.0f;
  float width = 0.0f;
  Color color{0.0f};
  int alignment = 0;
  bool bold = false, wrap = false;
  float lineSpacing = 0.0f;
  ShapedText shaped;
  int64_t lastUsedFrame = 0;
};

struct TextCache {
  std::unordered_map<uint64_t, CacheEntry> entries;  // by component serial
  int64_t frame = 0;
  TextShaper shaper;
};

TextCache& Cache() {
  static TextCache cache;
  return cache;
}

}  // namespace

float BestFitSize(const Text& text, Vec2 size) {
  if (!text.bestFit) return text.fontSize;
  const float lo = std::max(1.0f, text.bestFitMinSize);
  const float hi = std::max(lo, text.bestFitMaxSize);
  // Canvas units are laid out as pixels here; the fit does not depend on the scale.
  const ShapeOptions o = OptionsFor(text, size.x);
  auto fits = [&](float s) {
    const ShapedText t = Cache().shaper.Layout(text.text, s, o);
    // Half a unit of slack keeps tiny overruns from rejecting a size.
    return t.size.x <= size.x + 0.5f && t.size.y <= size.y + 0.5f;
  };
  if (fits(hi)) return hi;
  float a = lo, b = hi;  // fits(a) assumed (the minimum is used when nothing fits)
  // Eight halvings narrow the default range 10..72 to about a quarter of a unit before the result
  // is rounded down.
  for (int i = 0; i < 8; ++i) {
    const float m = 0.5f * (a + b);
    if (fits(m)) a = m;
    else b = m;
  }
  return std::floor(a);
}

void DrawText(const Text& text, const Rect& r, float scale, Vec4 clip, UiDrawList& list) {
  if (text.text.empty() || text.color.a <= 0.0f) return;
  TextCache& cache = Cache();
  const float width = r.Size().x;
  CacheEntry& e = cache.entries[text.Serial()];
  const bool stale = e.text != text.text || e.width != width || e.color != text.color ||
                     e.alignment != int(text.alignment) || e.bold != text.bold || e.wrap != text.wrap ||
                     e.lineSpacing != text.lineSpacing;
  float size = text.fontSize;
  // Best fit is worked out on each draw because it also depends on the rect's height, which the
  // cache entry does not hold. The floor on the scale avoids dividing by zero.
  if (stale || text.bestFit) size = BestFitSize(text, r.Size() / std::max(scale, 1e-6f));
  const float pixelSize = std::max(1.0f, size * scale);
  // Scale changes reach the cache through the pixel size, which is known just now and so is
  // compared apart from the other fields.
  if (stale || e.pixelSize != pixelSize) {
    e.text = text.text;
    e.width = width;
    e.color = text.color;
    e.alignment = int(text.alignment);
    e.bold = text.bold;
    e.wrap = text.wrap;
    e.lineSpacing = text.lineSpacing;
    e.pixelSize = pixelSize;
    e.shaped = cache.shaper.Shape(text.text, pixelSize, OptionsFor(text, width));
  }
  e.lastUsedFrame = cache.frame;
  const int row = int(text.alignment) / 3;  // 0 upper, 1 middle, 2 lower
  const float h = e.shaped.size.y;
  const float top = row == 0 ? r.max.y : row == 1 ? r.Center().y + h * 0.5f : r.min.y + h;
  for (const PlacedGlyph& g : e.shaped.glyphs) {
    // Glyph quads measure y downwards from the text's top while the rect has y up, so the ends
    // swap: with top 100, a quad at 5..20 becomes 80..95.
    const Vec2 min(r.min.x + g.quadMin.x, top - g.quadMax.y);
    const Vec2 max(r.min.x + g.quadMax.x, top - g.quadMin.y);
    list.AddQuad(min, max, g.uvMin, g.uvMax, g.color, g.image, clip);
  }
}

void EndTextFrame() {
  TextCache& cache = Cache();
  for (auto it = cache.entries.begin(); it != cache.entries.end();) {
    // Labels drawn this frame carry the current number and stay; the increment comes after the
    // sweep, or they would be erased too.
    if (it->second.lastUsedFrame < cache.frame) it = cache.entries.erase(it);
    else ++it;
  }
  ++cache.frame;
}

}  // namespace cc::ui
