#include "engine/ui/TextDrawing.h"

#include <algorithm>

#include "engine/ui/Text.h"

namespace cc::ui {

namespace {
// Rough measure: code points per line, at about half an em per character.
Vec2 RoughSize(const std::string& s, float size, float lineSpacing) {
  int lines = 1, col = 0, widest = 0;
  for (unsigned char ch : s) {
    if (ch == '\n') {
      ++lines;
      col = 0;
      continue;
    }
    if ((ch & 0xC0) != 0x80) widest = std::max(widest, ++col);
  }
  return {float(widest) * 0.55f * size, float(lines) * 1.2f * size * lineSpacing};
}
}  // namespace

float BestFitSize(const Text& text, Vec2 size) {
  if (!text.bestFit) return text.fontSize;
  float lo = std::max(1.0f, text.bestFitMinSize), hi = std::max(lo, text.bestFitMaxSize);
  const Vec2 atOne = RoughSize(text.text, 1.0f, text.lineSpacing);
  float best = hi;
  if (atOne.x > 0.0f) best = std::min(best, size.x / atOne.x);
  if (atOne.y > 0.0f) best = std::min(best, size.y / atOne.y);
  return std::clamp(best, lo, hi);
}

void DrawText(const Text&, const Rect&, float, Vec4, UiDrawList&) {}

}  // namespace cc::ui
