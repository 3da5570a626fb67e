#pragma once
/// Glyph bitmaps rendered by FreeType (grayscale, R8) and packed on demand into atlas pages that
/// live in the ImageRegistry; a page's `version` is bumped whenever glyphs are added so the
/// renderer uploads it again. Main thread only.
#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "engine/core/Math.h"

namespace cc {

class FontLibrary;

struct GlyphAtlasSettings {
  int pageSize = 1024;      ///< Width and height of a page in pixels, >= 16.
  int padding = 1;          ///< Empty pixels around each glyph (avoids bleeding under bilinear sampling).
  int maxRasterSize = 160;  ///< Largest size glyphs are rendered at, pixels; bigger text scales the bitmap.
  std::string pageName = "glyph-atlas";  ///< Page images are named "<pageName>-<n>".
};

/// A glyph's place in the atlas, at the size it was rendered at (`rasterSize`).
struct AtlasGlyph {
  uint32_t image = 0;  ///< ImageRegistry id of the page; 0 for an empty glyph (space).
  Vec2 uvMin{0.0f};    ///< Top-left texture coordinate, 0..1.
  Vec2 uvMax{0.0f};    ///< Bottom-right texture coordinate, 0..1.
  Vec2 bearing{0.0f};  ///< From the pen on the baseline to the bitmap's top-left, pixels, y down.
  Vec2 size{0.0f};     ///< Bitmap size, pixels.
  float rasterSize = 0.0f;  ///< Pixel size the bitmap was rendered at; scale by wanted / rasterSize.
};

class GlyphAtlas {
 public:
  /// The atlas shared by the UI and world labels.
  static GlyphAtlas& Instance();

  /// An atlas of its own (tests, tools), drawing faces of `fonts`.
  explicit GlyphAtlas(GlyphAtlasSettings settings = {}, FontLibrary* fonts = nullptr);
  GlyphAtlas(const GlyphAtlas&) = delete;
  GlyphAtlas& operator=(const GlyphAtlas&) = delete;

  /// The glyph `glyphId` of FontLibrary face `face` for text of `pixelSize` (> 0), emboldened when
  /// `bold`; rendered and packed on first use. The reference stays valid for the atlas's lifetime.
  const AtlasGlyph& Get(int face, uint32_t glyphId, float pixelSize, bool bold);

  /// The size glyphs for `pixelSize` are rendered at: sizes are rounded up to a few buckets, and
  /// capped at maxRasterSize.
  int RasterSize(float pixelSize) const;

  /// Number of pages so far.
  int PageCount() const { return int(mPages.size()); }
  /// ImageRegistry id of page `index` (0..PageCount()-1).
  uint32_t PageImage(int index) const { return mPages[size_t(index)].image; }
  /// Number of distinct glyphs rendered so far.
  size_t GlyphCount() const { return mGlyphs.size(); }

  const GlyphAtlasSettings& Settings() const { return mSettings; }

 private:
  struct Page {
    uint32_t image = 0;
    int shelfY = 0;       // top of the open shelf
    int shelfHeight = 0;  // height of the open shelf
    int cursorX = 0;      // next free x on the open shelf
  };
  bool Place(int width, int height, int& pageIndex, int& x, int& y);
  void NewPage();

  GlyphAtlasSettings mSettings;
  FontLibrary* mFonts;
  std::vector<Page> mPages;
  std::map<std::tuple<int, uint32_t, int, bool>, AtlasGlyph> mGlyphs;
  bool mWarnedTooBig = false;
};

}  // namespace cc
