// Procedural sprites: drawn once by name into the image registry, with soft edges.
#include <gtest/gtest.h>

#include "engine/core/Image.h"
#include "engine/ui/Image.h"
#include "engine/ui/Sprites.h"

namespace cc::ui {
namespace {

// Checks that each procedural sprite name gives a stable, nonzero id for an RGBA8 image with both
// solid and half-transparent pixels, and that empty or unknown names give id 0.
TEST(Sprites, everyProceduralName_should_drawAShapeWithAntiAliasedEdgesOnce) {
  for (const std::string& name : ProceduralSpriteNames()) {
    const uint32_t id = SpriteId(name);
    ASSERT_NE(id, 0u) << name;
    EXPECT_EQ(SpriteId(name), id) << name << " is drawn only once";
    const ::cc::Image* img = ImageRegistry::Instance().Get(id);
    ASSERT_TRUE(img) << name;
    EXPECT_EQ(img->format, PixelFormat::RGBA8);
    int opaque = 0, clear = 0, partial = 0;
    // Alpha is the fourth byte of each RGBA8 pixel, hence the start at 3 and the step of 4.
    for (size_t i = 3; i < img->pixels.size(); i += 4) {
      const uint8_t a = img->pixels[i];
      (a == 255 ? opaque : a == 0 ? clear : partial)++;
    }
    EXPECT_GT(opaque, 0) << name;
    EXPECT_GT(partial, 0) << name << " has soft edges";
    if (name != "UI/RoundedRect" && name != "UI/Gradient") {
      EXPECT_GT(clear, 0) << name;
    }
  }
}

TEST(Sprites, unknownOrEmptyName_should_drawPlainColour) {
  EXPECT_EQ(SpriteId(""), 0u);
  EXPECT_EQ(SpriteId("Icons/NoSuchIcon"), 0u);
  Image img;
  img.sprite = "Icons/Heart";
  // This lookup has to come before SetSprite: it makes the component resolve the heart first, so
  // the later 0 shows that the earlier id was not kept.
  EXPECT_EQ(img.SpriteImage(), SpriteId("Icons/Heart"));
  img.SetSprite("");
  EXPECT_EQ(img.SpriteImage(), 0u) << "a changed sprite name is resolved again";
}

}  // namespace
}  // namespace cc::ui
