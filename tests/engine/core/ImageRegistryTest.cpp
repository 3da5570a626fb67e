// Images added for first use are drawn once, when first fetched, and are found by name before that.
#include <gtest/gtest.h>

#include "engine/core/Image.h"

namespace cc {
namespace {

TEST(ImageRegistry, image_added_for_first_use_should_be_drawn_once_when_fetched) {
  ImageRegistry& reg = ImageRegistry::Instance();
  int draws = 0;
  const uint32_t id = reg.AddOnFirstUse("test/first-use", [&](Image& img) {
    ++draws;
    img.width = 2;
    img.height = 1;
    img.pixels.assign(8, 200);
  });
  EXPECT_EQ(reg.FindByName("test/first-use"), id);
  EXPECT_EQ(draws, 0) << "finding by name draws nothing";
  Image* image = reg.Get(id);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(draws, 1);
  EXPECT_EQ(image->name, "test/first-use");
  EXPECT_EQ(image->width, 2);
  EXPECT_EQ(image->pixels.size(), 8u);
  EXPECT_EQ(reg.Get(id), image);
  EXPECT_EQ(draws, 1) << "drawn only once";
}

}  // namespace
}  // namespace cc
