#pragma once
/// Text layout: UTF-8 in, positioned glyphs out. Runs are split by script and font (with fallback),
/// ordered right to left where FriBidi says so, shaped with HarfBuzz (Arabic joins, CJK uses the
/// regional CJK face), broken into lines and aligned. Optional rich-text tags for world labels:
///   <b>…</b>, <color=#RRGGBB>…</color> (or #RRGGBBAA, or a few names such as red), <size=N>…</size>
///   (N pixels, N% of the base size, or +N / -N pixels relative to it), <i>…</i> (accepted, drawn upright).
/// Unknown or malformed tags stay in the text as written. Main thread only.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"

namespace cc {

class GlyphAtlas;

/// Horizontal placement of each line. Start is left for left-to-right paragraphs and right for
/// right-to-left ones.
enum class HorizontalAlign { Start, Left, Center, Right };

/// Paragraph direction: Auto takes it from the paragraph's first strong character (left to right
/// when there is none).
enum class TextDirection { Auto, LeftToRight, RightToLeft };

struct ShapeOptions {
  bool bold = false;                ///< Bold face for the whole text (tags can add bold to parts).
  bool richText = false;            ///< Parse and strip the tags listed above.
  Color color{1.0f, 1.0f, 1.0f, 1.0f};  ///< Glyph colour where no <color> tag applies, RGBA 0..1.
  float maxWidth = 0.0f;            ///< Wrap width in pixels; <= 0 breaks lines only at "\n".
  float alignWidth = 0.0f;          ///< Width lines are aligned in, pixels; <= 0 uses the widest line.
  HorizontalAlign align = HorizontalAlign::Start;
  TextDirection direction = TextDirection::Auto;
  float lineSpacing = 1.0f;         ///< Multiplier of the font's line height, > 0.
  std::string language;             ///< BCP 47 hint ("ja", "zh-Hant", "ko", "ar"...); empty: from the text.
};

/// One glyph to draw: a textured quad.
struct PlacedGlyph {
  uint32_t image = 0;      ///< ImageRegistry id of the atlas page (R8, used as alpha).
  Vec2 uvMin{0.0f};        ///< Top-left texture coordinate, 0..1.
  Vec2 uvMax{0.0f};        ///< Bottom-right texture coordinate, 0..1.
  Vec2 quadMin{0.0f};      ///< Top-left corner in pixels from the text origin (top-left, y down).
  Vec2 quadMax{0.0f};      ///< Bottom-right corner, pixels.
  Color color{1.0f};       ///< RGBA 0..1.
  int face = -1;           ///< FontLibrary face id.
  uint32_t glyphId = 0;    ///< Glyph in that face; 0 is the "missing" box.
  uint32_t source = 0;     ///< Byte offset in the input string of the character that made the glyph.
  int line = 0;            ///< Line index, 0-based.
};

struct ShapedText {
  std::vector<PlacedGlyph> glyphs;  ///< Drawable glyphs (spaces have none), in visual order per line.
  Vec2 size{0.0f};                  ///< Widest line × total line height, pixels.
  int lineCount = 0;                ///< Lines laid out (0 for an empty string).
  int missingGlyphs = 0;            ///< Characters (not controls or spaces) no installed font can draw.
  bool rightToLeft = false;         ///< The first paragraph runs right to left.
  float firstBaseline = 0.0f;       ///< Baseline of the first line, pixels from the top.
};

class TextShaper {
 public:
  /// A shaper drawing into `atlas` (the shared atlas by default), with the process's fonts.
  explicit TextShaper(GlyphAtlas* atlas = nullptr);

  /// Lays out `text` (UTF-8; invalid bytes show as U+FFFD) at `pixelSize` (em size, > 0) and
  /// renders any new glyphs into the atlas.
  ShapedText Shape(std::string_view text, float pixelSize, const ShapeOptions& options = {});

  /// The same layout without touching the atlas: size, line count and missing characters only
  /// (`glyphs` stays empty).
  ShapedText Layout(std::string_view text, float pixelSize, const ShapeOptions& options = {});

 private:
  ShapedText Run(std::string_view text, float pixelSize, const ShapeOptions& options, bool draw);
  GlyphAtlas* mAtlas;
};

/// Width and height in pixels of `text` on one line per "\n" at `pixelSize`, plain (no tags).
Vec2 MeasureText(std::string_view text, float pixelSize, bool bold = false);

/// `text` with the rich-text tags removed (what a label shows), e.g. for logs and the driver.
std::string StripRichTextTags(std::string_view text);

}  // namespace cc
