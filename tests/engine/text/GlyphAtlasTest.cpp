// Glyph packing into atlas pages shared with the renderer.
#include <gtest/gtest.h>

#include <set>

#include "engine/core/Image.h"
#include "engine/text/FontLibrary.h"
#include "engine/text/GlyphAtlas.h"
#include "engine/text/TextShaper.h"

namespace cc {
namespace {

// Sum of the page's pixels under a glyph's uv rect: non-zero once the bitmap was written there.
int InkUnder(const AtlasGlyph& g) {
  const Image* image = ImageRegistry::Instance().Get(g.image);
  int sum = 0;
  // The uv range is a 0 to 1 fraction of the page, so multiplying by the page size gives pixels.
  // The end is exclusive: on a 96-pixel page, uv 0.25 to 0.5 reads columns 24 to 47.
  const int x0 = int(g.uvMin.x * float(image->width)), x1 = int(g.uvMax.x * float(image->width));
  const int y0 = int(g.uvMin.y * float(image->height)), y1 = int(g.uvMax.y * float(image->height));
  for (int y = y0; y < y1; ++y) {
    // Pages hold one byte per pixel (R8), so the index is row times width plus column: row 2,
    // column 5 of a 96-pixel page is element 197.
    for (int x = x0; x < x1; ++x) sum += image->pixels[size_t(y) * size_t(image->width) + size_t(x)];
  }
  return sum;
}

// A 96 by 96 page has 9216 pixels, about 354 for each of the 26 letters, less than a 19 by 19
// square. Capitals at size 40 need more, which forces a second page.
TEST(GlyphAtlas, full_page_should_start_a_new_page_and_keep_glyphs_apart) {
  GlyphAtlasSettings settings;
  settings.pageSize = 96;
  settings.pageName = "test-atlas-small";
  GlyphAtlas atlas(settings);
  TextShaper shaper(&atlas);
  const ShapedText t = shaper.Shape("ABCDEFGHIJKLMNOPQRSTUVWXYZ", 40.0f);
  ASSERT_EQ(t.glyphs.size(), 26u);
  EXPECT_GT(atlas.PageCount(), 1);

  std::set<uint32_t> pages;
  for (int i = 0; i < atlas.PageCount(); ++i) {
    const Image* page = ImageRegistry::Instance().Get(atlas.PageImage(i));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->format, PixelFormat::R8);
    EXPECT_EQ(page->width, 96);
    EXPECT_GT(page->version, 1u);  // glyphs were added after registration
    pages.insert(atlas.PageImage(i));
  }
  // Glyphs on the same page never overlap.
  for (size_t a = 0; a < t.glyphs.size(); ++a) {
    const PlacedGlyph& ga = t.glyphs[a];
    EXPECT_TRUE(pages.count(ga.image)) << a;
    EXPECT_GE(ga.uvMin.x, 0.0f);
    EXPECT_LE(ga.uvMax.y, 1.0f);
    // Starting at a + 1 compares each pair once, 325 pairs for 26 glyphs.
    for (size_t b = a + 1; b < t.glyphs.size(); ++b) {
      const PlacedGlyph& gb = t.glyphs[b];
      if (ga.image != gb.image) continue;
      // Two rectangles are apart when one ends before the other begins on at least one axis.
      // Shared edges pass, because the uv end is exclusive.
      const bool apart = ga.uvMax.x <= gb.uvMin.x || gb.uvMax.x <= ga.uvMin.x || ga.uvMax.y <= gb.uvMin.y ||
                         gb.uvMax.y <= ga.uvMin.y;
      EXPECT_TRUE(apart) << "glyphs " << a << " and " << b << " overlap";
    }
  }
}

TEST(GlyphAtlas, glyphs_should_be_cached_per_size_bucket_and_bold) {
  GlyphAtlasSettings settings;
  settings.pageName = "test-atlas-cache";
  GlyphAtlas atlas(settings);
  const int face = FontLibrary::Instance().PrimaryFace(FontScript::Latin, CjkVariant::Traditional, false);
  ASSERT_GE(face, 0);
  const uint32_t glyph = 36;  // some outline glyph of the face

  const AtlasGlyph first = atlas.Get(face, glyph, 50.0f, false);
  EXPECT_GT(InkUnder(first), 0);
  const uint64_t version = ImageRegistry::Instance().Get(first.image)->version;
  const size_t count = atlas.GlyphCount();

  struct Case {
    float size;
    bool bold;
    bool added;
  };
  // The rows depend on their order, since the count carries over from one to the next: it stays,
  // stays, then grows by one three times. The 900 row adds nothing because the 500 row has already
  // made the capped bitmap.
  const Case cases[] = {
      {50.0f, false, false},  // same glyph
      {52.0f, false, false},  // same bucket
      {20.0f, false, true},   // small sizes are exact
      {50.0f, true, true},    // emboldened is another bitmap
      {500.0f, false, true},  // capped at the largest raster size
      {900.0f, false, false},
  };
  size_t expected = count;
  for (const Case& c : cases) {
    const AtlasGlyph g = atlas.Get(face, glyph, c.size, c.bold);
    if (c.added) ++expected;
    EXPECT_EQ(atlas.GlyphCount(), expected) << c.size << (c.bold ? " bold" : "");
    EXPECT_LE(g.rasterSize, float(settings.maxRasterSize));
  }
  // Adding other bitmaps must not move a glyph that is already placed, while the higher version
  // tells users of the page that its pixels changed.
  EXPECT_EQ(atlas.Get(face, glyph, 50.0f, false).uvMin, first.uvMin);
  EXPECT_GT(ImageRegistry::Instance().Get(first.image)->version, version);
  EXPECT_EQ(atlas.RasterSize(16.0f), 16);
  EXPECT_EQ(atlas.RasterSize(1000.0f), settings.maxRasterSize);
}

// Image 0 means there is nothing to draw. Spaces give no glyphs and are not counted as missing,
// yet they still take up width.
TEST(GlyphAtlas, unknown_face_and_blank_glyphs_should_yield_no_image) {
  GlyphAtlasSettings settings;
  settings.pageName = "test-atlas-blank";
  GlyphAtlas atlas(settings);
  EXPECT_EQ(atlas.Get(9999, 5, 32.0f, false).image, 0u);
  const ShapedText spaces = TextShaper(&atlas).Shape("   ", 32.0f);
  EXPECT_TRUE(spaces.glyphs.empty());
  EXPECT_EQ(spaces.missingGlyphs, 0);
  EXPECT_GT(spaces.size.x, 0.0f);
}

}  // namespace
}  // namespace cc
