/*
 * Turns font glyphs into grayscale bitmaps packed on texture pages. Get is the way in: it buckets
 * the size, looks the glyph up by face, glyph id, raster size and bold, and on a miss has FreeType
 * draw it, reserves a cell with Place and copies the pixels in. Pages fill shelf by shelf and
 * space is not given back, so texture coordinates stay fixed once handed out.
 */
#include "engine/text/GlyphAtlas.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/Image.h"
#include "engine/core/Log.h"
#include "engine/text/FontLibrary.h"

namespace cc {

GlyphAtlas& GlyphAtlas::Instance() {
  static GlyphAtlas atlas;
  return atlas;
}

GlyphAtlas::GlyphAtlas(GlyphAtlasSettings settings, FontLibrary* fonts)
    : mSettings(std::move(settings)), mFonts(fonts ? fonts : &FontLibrary::Instance()) {
  mSettings.pageSize = std::max(16, mSettings.pageSize);
  mSettings.padding = std::clamp(mSettings.padding, 0, 8);
  mSettings.maxRasterSize = std::max(4, mSettings.maxRasterSize);
}

int GlyphAtlas::RasterSize(float pixelSize) const {
  // The small slack keeps rounding noise from costing a size: 16.005 gives 16, not 17.
  int s = std::max(1, int(std::ceil(pixelSize - 0.01f)));
  // Small sizes are rendered exactly; larger ones share buckets, so best-fit text does not fill the
  // atlas with a copy per size.
  if (s > 96) {
    // Rounds up to a multiple of 16, so 100 becomes 112; the smaller buckets use 8 and 4, so 50
    // becomes 56 and 25 becomes 28.
    s = (s + 15) / 16 * 16;
  } else if (s > 48) {
    s = (s + 7) / 8 * 8;
  } else if (s > 24) {
    s = (s + 3) / 4 * 4;
  }
  return std::min(s, mSettings.maxRasterSize);
}

void GlyphAtlas::NewPage() {
  Image image;
  image.name = mSettings.pageName + "-" + std::to_string(mPages.size());
  image.width = mSettings.pageSize;
  image.height = mSettings.pageSize;
  image.format = PixelFormat::R8;
  image.pixels.assign(size_t(image.width) * size_t(image.height), 0);
  Page page;
  page.image = ImageRegistry::Instance().Add(std::move(image));
  mPages.push_back(page);
}

bool GlyphAtlas::Place(int width, int height, int& pageIndex, int& x, int& y) {
  const int size = mSettings.pageSize;
  if (width > size || height > size) return false;
  if (mPages.empty()) NewPage();
  // Only the newest page takes glyphs; gaps on earlier pages stay empty.
  Page* page = &mPages.back();
  if (page->cursorX + width > size) {  // next shelf
    page->shelfY += page->shelfHeight;
    page->shelfHeight = 0;
    page->cursorX = 0;
  }
  // A fresh page is sure to have room, since cells larger than a page were refused above.
  if (page->shelfY + height > size) {  // page full
    NewPage();
    page = &mPages.back();
  }
  pageIndex = int(mPages.size()) - 1;
  x = page->cursorX;
  y = page->shelfY;
  page->cursorX += width;
  page->shelfHeight = std::max(page->shelfHeight, height);
  return true;
}

const AtlasGlyph& GlyphAtlas::Get(int face, uint32_t glyphId, float pixelSize, bool bold) {
  const int raster = RasterSize(pixelSize);
  const auto key = std::make_tuple(face, glyphId, raster, bold);
  if (auto it = mGlyphs.find(key); it != mGlyphs.end()) return it->second;

  // Stored before rendering, so a glyph that fails or is empty is remembered with image 0 and not
  // tried again. Map nodes do not move, which keeps returned references valid.
  AtlasGlyph& glyph = mGlyphs[key];
  glyph.rasterSize = float(raster);
  const FontFace* font = mFonts->Face(face);
  if (!font) return glyph;
  FT_Face ft = font->ftFace;
  if (FT_Set_Pixel_Sizes(ft, 0, FT_UInt(raster)) != 0) return glyph;
  // Light hinting keeps the horizontal metrics the shaper used.
  if (FT_Load_Glyph(ft, glyphId, FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_LIGHT) != 0) return glyph;
  FT_GlyphSlot slot = ft->glyph;
  if (bold && slot->format == FT_GLYPH_FORMAT_OUTLINE) {
    // Outline units are 1/64 pixel, so the strength is 1/28 of the size: 64 units, one pixel, at
    // raster size 28.
    FT_Outline_Embolden(&slot->outline, FT_Pos(raster) * 64 / 28);
  }
  if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) return glyph;
  const FT_Bitmap& bmp = slot->bitmap;
  const int w = int(bmp.width);
  const int h = int(bmp.rows);
  if (w == 0 || h == 0 || bmp.pixel_mode != FT_PIXEL_MODE_GRAY) return glyph;

  const int pad = mSettings.padding;
  int pageIndex = 0;
  int x = 0;
  int y = 0;
  if (!Place(w + 2 * pad, h + 2 * pad, pageIndex, x, y)) {
    if (!mWarnedTooBig) {
      LogWarning("text: a glyph is larger than an atlas page and is not drawn");
      mWarnedTooBig = true;
    }
    return glyph;
  }
  Image* image = ImageRegistry::Instance().Get(mPages[size_t(pageIndex)].image);
  const int px = x + pad;
  const int py = y + pad;
  for (int row = 0; row < h; ++row) {
    // Bitmap rows may be padded, so the source steps by pitch and the page by its own width.
    const uint8_t* src = bmp.buffer + std::ptrdiff_t(row) * bmp.pitch;
    uint8_t* dst = image->pixels.data() + size_t(py + row) * size_t(image->width) + size_t(px);
    std::memcpy(dst, src, size_t(w));
  }
  ++image->version;

  const float inv = 1.0f / float(mSettings.pageSize);
  glyph.image = mPages[size_t(pageIndex)].image;
  glyph.uvMin = Vec2(float(px) * inv, float(py) * inv);
  glyph.uvMax = Vec2(float(px + w) * inv, float(py + h) * inv);
  // FreeType measures bitmap_top upwards from the baseline; the sign flips to y down.
  glyph.bearing = Vec2(float(slot->bitmap_left), -float(slot->bitmap_top));
  glyph.size = Vec2(float(w), float(h));
  return glyph;
}

}  // namespace cc
