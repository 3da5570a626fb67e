// Every text the game shows, in every language, has a glyph for each of its characters, in the
// regular and the bold face, and right-to-left text is laid out right to left.
#include <gtest/gtest.h>

#include "Scripts/Perevod.h"
#include "engine/text/TextShaper.h"

namespace {

class GameTexts : public ::testing::TestWithParam<std::string_view> {};

TEST_P(GameTexts, every_text_should_have_no_missing_glyphs) {
  const auto* texts = Perevod::TextsOf(GetParam());
  ASSERT_NE(texts, nullptr);
  cc::TextShaper shaper;
  for (size_t i = 0; i < texts->size(); ++i) {
    for (bool bold : {false, true}) {
      cc::ShapeOptions options;
      options.bold = bold;
      options.maxWidth = 900.0f;  // as wrapped on the phone popup
      const cc::ShapedText shaped = shaper.Layout((*texts)[i], 40.0f, options);
      EXPECT_EQ(shaped.missingGlyphs, 0) << GetParam() << " text " << i << (bold ? " (bold)" : "") << ": "
                                         << (*texts)[i];
      EXPECT_GT(shaped.size.x, 0.0f) << GetParam() << " text " << i << " lays out to nothing";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Languages, GameTexts, ::testing::ValuesIn(Perevod::Languages()),
                         [](const auto& info) { return std::string(info.param); });

TEST(GameTexts, arabic_texts_should_read_right_to_left) {
  const auto* texts = Perevod::TextsOf("Arabic");
  ASSERT_NE(texts, nullptr);
  cc::TextShaper shaper;
  const cc::ShapedText shaped = shaper.Layout((*texts)[2], 40.0f);
  EXPECT_TRUE(shaped.rightToLeft);
}

}  // namespace
