// The five item icons: known by name from program start, drawn when first used.
#include <algorithm>
#include <string>

#include <gtest/gtest.h>

#include "engine/core/Image.h"
#include "Scripts/Objects/ItemIcons.h"

namespace {

TEST(ItemIcons, everyIcon_should_resolveByNameAndBeDrawnOnFirstUse) {
  for (const char* prefab : {"AK12", "MP5", "F1", "Bananas", "Hamburger"}) {
    const std::string name = ItemIcons::SpriteOf(prefab);
    EXPECT_EQ(name, std::string("Items/") + prefab);
    const uint32_t id = cc::ImageRegistry::Instance().FindByName(name);
    ASSERT_NE(id, 0u) << name;
    const cc::Image* icon = cc::ImageRegistry::Instance().Get(id);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->width, 128);
    EXPECT_EQ(icon->height, 128);
    ASSERT_EQ(icon->pixels.size(), size_t(128 * 128 * 4));
    // Something opaque is drawn, and the corners stay clear.
    int opaque = 0;
    for (size_t i = 3; i < icon->pixels.size(); i += 4) opaque += icon->pixels[i] == 255 ? 1 : 0;
    EXPECT_GT(opaque, 500) << name;
    EXPECT_EQ(icon->pixels[3], 0) << name;
  }
}

}  // namespace
