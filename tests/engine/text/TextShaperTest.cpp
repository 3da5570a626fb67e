// Shaping, bidi order, font fallback, line breaking, alignment and rich-text tags.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/text/FontLibrary.h"
#include "engine/text/GlyphAtlas.h"
#include "engine/text/TextShaper.h"

namespace cc {
namespace {

// The size-tag table below depends on this value: 64 is a ratio of 2 only because the base is 32,
// and +32 and -16 are offsets from it.
constexpr float kSize = 32.0f;

class TextShaperTest : public ::testing::Test {
 protected:
  ShapedText Shape(const std::string& text, ShapeOptions options = {}) { return shaper.Shape(text, kSize, options); }

  // The glyph made by the character at byte offset `source`; fails the test when there is none.
  static const PlacedGlyph& GlyphAt(const ShapedText& t, size_t source) {
    // Sources are byte offsets, not character counts. The first match wins, and the returned
    // reference points into the shaped text, so that text must outlive it.
    for (const PlacedGlyph& g : t.glyphs) {
      if (g.source == source) return g;
    }
    ADD_FAILURE() << "no glyph for byte " << source;
    // ADD_FAILURE does not end the test, so a reference still has to be returned. The static glyph
    // outlives the call.
    static PlacedGlyph none;
    return none;
  }
  static float CentreX(const PlacedGlyph& g) { return (g.quadMin.x + g.quadMax.x) * 0.5f; }

  TextShaper shaper;
};

TEST_F(TextShaperTest, arabic_should_join_letters_and_run_right_to_left) {
  const std::string text = "مرحبا بالعالم";
  const ShapedText joined = Shape(text);
  EXPECT_TRUE(joined.rightToLeft);
  EXPECT_EQ(joined.missingGlyphs, 0);

  // Every letter of the first word is in a joined form: its glyph differs from the letter alone.
  const std::string word = "مرحبا";
  // The word forms two joined runs, because its second letter does not connect to the one after
  // it. No letter is left isolated, so the comparison holds for all five. The word is also the
  // start of the full text, so its byte offsets are valid in both.
  for (size_t at = 0; at < word.size(); at += 2) {  // two bytes per Arabic letter
    const ShapedText alone = Shape(word.substr(at, 2));
    ASSERT_EQ(alone.glyphs.size(), 1u);
    EXPECT_NE(GlyphAt(joined, at).glyphId, alone.glyphs[0].glyphId) << "letter at byte " << at;
  }

  // The first logical character is drawn rightmost, the first word right of the second.
  const float first = CentreX(GlyphAt(joined, 0));
  for (const PlacedGlyph& g : joined.glyphs) {
    if (g.source != 0) {
      EXPECT_LT(CentreX(g), first);
    }
    // The word is 10 bytes long, so byte 10 is the space and larger offsets belong to the second
    // word. Byte 8 is the last letter of the first word and therefore its leftmost; the extra unit
    // allows for quads that touch.
    if (g.source > word.size()) {
      EXPECT_LT(g.quadMax.x, GlyphAt(joined, word.size() - 2).quadMin.x + 1.0f);
    }
  }
}

struct OrderCase {
  const char* text;
  std::vector<std::string> leftToRight;  // first occurrences, in the order they must appear left to right
  bool rightToLeft;
};

TEST_F(TextShaperTest, mixed_directions_should_keep_latin_and_digits_left_to_right) {
  // Digits that follow Latin letters take their direction, so "ABC 123" stays one left-to-right
  // run, to the left of the Arabic word. In the last row the two Arabic words swap sides around
  // "12", while 1 still comes before 2.
  const OrderCase cases[] = {
      {"ابدأ ABC 123", {"A", "B", "C", "1", "2", "3", "ا"}, true},
      {"Hello مرحبا world", {"H", "o", "ا", "ح", "م", "w", "d"}, false},
      {"حاول 12 مرة", {"ة", "م", "1", "2", "ل", "ح"}, true},
  };
  for (const OrderCase& c : cases) {
    const std::string text = c.text;
    const ShapedText t = Shape(text);
    EXPECT_EQ(t.rightToLeft, c.rightToLeft) << text;
    EXPECT_EQ(t.missingGlyphs, 0) << text;
    float previous = -1e9f;
    for (const std::string& needle : c.leftToRight) {
      // Byte offsets in the text are what the glyphs carry as their source, so the result of find
      // can be looked up directly.
      const size_t at = text.find(needle);
      ASSERT_NE(at, std::string::npos);
      const float x = CentreX(GlyphAt(t, at));
      EXPECT_GT(x, previous) << text << ": '" << needle << "' is not right of the one before";
      previous = x;
    }
  }
}

struct LanguageSample {
  const char* language;
  std::vector<const char*> sentences;
};

// Labels and messages as the game shows them, one set per language.
const LanguageSample kSamples[] = {
    {"English", {"Your brother was killed! We need to get together urgently!", "You have accumulated $1000 !"}},
    {"German", {"Nicht genug Geld", "Wir brauchen andere Autos!", "Hauptmenü", "Empfindlichkeit"}},
    {"Russian", {"Не хватает денег", "Нам нужны другие машины!", "Чувствительность", "Жизни:"}},
    {"French", {"Nous avons besoin d'autres voitures\u00a0!", "L'élément est terminé", "Hôpital", "Vie\u00a0:"}},
    {"Chinese", {"歡迎來到城市", "錢不夠", "我們需要其他汽車！", "再試一次", "靈敏度", "主菜單", "沒有消息", "醫院"}},
    {"Japanese", {"お金が足りない", "他の車が必要です!", "アイテムは終了しました", "メインメニュー", "続行"}},
    {"Korean", {"돈이 부족합니다", "다른 차가 필요합니다!", "다시 시도하십시오", "메인 메뉴"}},
    {"Spanish", {"No hay suficiente dinero", "¡Necesitamos otros coches!", "El artículo ha terminado", "Menú principal"}},
    {"Turkish", {"Yeterli para yok", "Başka arabalara ihtiyacımız var!", "Öğe bitti", "Ömür:", "Mağaza"}},
    {"Arabic", {"المال غير كافٍ", "نحتاج سيارات أخرى!", "القائمة الرئيسية", "لا توجد رسائل", "مستشفى"}},
    {"Portuguese", {"Dinheiro insuficiente", "Precisamos de outros carros!", "Nenhuma mensagem", "Loja"}},
};

TEST_F(TextShaperTest, every_language_sample_should_have_no_missing_glyphs) {
  for (const LanguageSample& s : kSamples) {
    for (const char* sentence : s.sentences) {
      // Bold text draws from separate bold faces, so coverage in the regular weight proves nothing
      // about bold.
      for (bool bold : {false, true}) {
        ShapeOptions o;
        o.bold = bold;
        const ShapedText t = Shape(sentence, o);
        EXPECT_EQ(t.missingGlyphs, 0) << s.language << (bold ? " bold: " : ": ") << sentence;
        EXPECT_FALSE(t.glyphs.empty()) << s.language << ": " << sentence;
        // Glyph 0 is the font's own "not defined" shape. This check catches such a shape even if
        // the missing count stays at 0.
        for (const PlacedGlyph& g : t.glyphs) EXPECT_NE(g.glyphId, 0u) << s.language << ": " << sentence;
      }
    }
  }
}

// Regional forms of a Han character share one code point, so the character alone cannot decide the
// face. The rest of the text does: without kana the first row takes the Traditional Chinese face,
// and the kana in the second select the Japanese one.
TEST_F(TextShaperTest, han_characters_should_use_the_regional_cjk_face) {
  struct Case {
    const char* text;
    size_t hanByte;  // a Han character inside the text
    const char* family;
  };
  const Case cases[] = {
      {"歡迎來到城市", 0, "Noto Sans CJK TC"},
      {"他の車が必要です!", 0, "Noto Sans CJK JP"},  // kana make the text Japanese
  };
  for (const Case& c : cases) {
    const ShapedText t = Shape(c.text);
    const FontFace* face = FontLibrary::Instance().Face(GlyphAt(t, c.hanByte).face);
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->family, c.family) << c.text;
  }
}

// Missing characters are counted per occurrence, not per distinct character: the second row has
// U+0378 three times over two lines and gives 3.
TEST_F(TextShaperTest, missing_glyphs_should_count_only_drawable_characters) {
  struct Case {
    const char* text;
    int missing;
  };
  const Case cases[] = {
      {"a\u0378b", 1},                 // unassigned code point: no font has it
      {"\u0378 \u0378\n\u0378", 3},    // spaces and line feeds never count
      {" \t\n\u200d\u00a0", 0},        // spaces, controls, joiners
      {"\xff\xfe", 0},                 // malformed UTF-8 shows as U+FFFD, which fonts draw
  };
  for (const Case& c : cases) EXPECT_EQ(Shape(c.text).missingGlyphs, c.missing) << c.text;
}

TEST_F(TextShaperTest, wrapping_should_break_at_words_or_between_cjk_characters) {
  // The limits are measured with the same shaper size rather than written as numbers, so the table
  // does not depend on the metrics of one font. The 1 added to them leaves room for rounding.
  auto width = [](const char* s) { return MeasureText(s, kSize).x; };
  struct Case {
    const char* text;
    float maxWidth;
    int lines;
    const char* firstOfLastLine;  // the character that starts the last line (empty: not checked)
  };
  // A limit of 0 turns wrapping off, but line feeds still break. An empty line counts, so
  // "a\nb\n\nc" has 4 lines, and a final line feed opens one more, so "a\n" has 2. The space at a
  // break does not count towards the width: "aaa" fits a line that has no room for "aaa ".
  const Case cases[] = {
      {"one two three", width("one two") + 1.0f, 2, "three"},
      {"one two three", 0.0f, 1, ""},
      {"歡迎來到城市", width("歡迎來") + 1.0f, 2, "到"},
      // The full-width "！" may not start a line, so the character before it moves down too.
      {"我們需要其他汽車！", width("我們需要其他汽車") + 1.0f, 2, "車"},
      // A word longer than the line is cut between characters.
      {"mmmmmmmmm", width("mmm") + 1.0f, 3, ""},
      {"aaa aaa aaa", width("aaa") + 1.0f, 3, "aaa"},
      {"a\nb\n\nc", 0.0f, 4, "c"},
      {"a\n", 0.0f, 2, ""},
  };
  for (const Case& c : cases) {
    ShapeOptions o;
    o.maxWidth = c.maxWidth;
    const std::string text = c.text;
    const ShapedText t = Shape(text, o);
    EXPECT_EQ(t.lineCount, c.lines) << text;
    if (c.maxWidth > 0.0f) {
      EXPECT_LE(t.size.x, c.maxWidth) << text;
    }
    // The height of a single line is the unit, so empty lines must be as tall as filled ones: four
    // lines give four times this height.
    const float lineHeight = Shape("x").size.y;
    EXPECT_NEAR(t.size.y, lineHeight * float(c.lines), 0.01f) << text;
    if (*c.firstOfLastLine) {
      // The last occurrence is wanted, because "aaa" is in its text three times; rfind gives byte
      // 8, the start of the third word.
      const PlacedGlyph& g = GlyphAt(t, text.rfind(c.firstOfLastLine));
      EXPECT_EQ(g.line, c.lines - 1) << text;
      for (const PlacedGlyph& other : t.glyphs) {
        // The expected character must be the leftmost on its line, which proves that the break
        // fell right before it. This works because the rows checked here run left to right.
        if (other.line == g.line) {
          EXPECT_GE(other.quadMin.x, g.quadMin.x - 1.0f) << text;
        }
      }
    }
  }
}

TEST_F(TextShaperTest, lines_should_align_in_the_box_and_rtl_should_default_to_right) {
  struct Case {
    const char* text;
    HorizontalAlign align;
    float expectLeft;  // where the ink starts, as a fraction of the free space (0 left, 0.5 centred, 1 right)
  };
  const float box = 600.0f;
  // Start follows the direction of the text, so the Arabic label goes to the right edge without
  // being told to, and an explicit Left overrides that.
  const Case cases[] = {
      {"Continue", HorizontalAlign::Start, 0.0f},
      {"متابعة", HorizontalAlign::Start, 1.0f},
      {"Continue", HorizontalAlign::Center, 0.5f},
      {"Continue", HorizontalAlign::Right, 1.0f},
      {"متابعة", HorizontalAlign::Left, 0.0f},
  };
  for (const Case& c : cases) {
    ShapeOptions o;
    o.align = c.align;
    o.alignWidth = box;
    const ShapedText t = Shape(c.text, o);
    float minX = 1e9f;
    for (const PlacedGlyph& g : t.glyphs) minX = std::min(minX, g.quadMin.x);
    // The measured size is that of the text, not of the box. A label 120 wide in the 600 box has
    // 480 free, so centred ink starts near 240. The tolerance of 8 covers the gap between the pen
    // position and the first ink.
    const float expected = (box - t.size.x) * c.expectLeft;
    EXPECT_NEAR(minX, expected, kSize * 0.25f) << c.text;
  }
}

TEST_F(TextShaperTest, rich_text_tags_should_style_glyphs_and_not_be_drawn) {
  const std::string text = "<color=#FF0000>Red</color> <b>bold</b> <size=200%>Big</size> <color=#00FF0080>x</color>";
  ShapeOptions o;
  o.richText = true;
  o.color = Color(0.2f, 0.3f, 0.4f, 1.0f);
  const ShapedText t = Shape(text, o);
  // Spaces make no glyphs, so 3 + 4 + 3 + 1 letters give 11.
  EXPECT_EQ(t.glyphs.size(), std::string("RedboldBigx").size());
  EXPECT_EQ(t.missingGlyphs, 0);
  // Sources index the text as written, tags included, which is why the lookups below can use
  // offsets found in the tagged string.
  for (const PlacedGlyph& g : t.glyphs) EXPECT_NE(text[g.source], '<') << "tag drawn at byte " << g.source;

  EXPECT_EQ(GlyphAt(t, text.find("Red")).color, Color(1, 0, 0, 1));
  // The closing color tag brings back the color from the options, not white or the last one used.
  EXPECT_EQ(GlyphAt(t, text.find("bold")).color, o.color);
  // The last two hex digits are alpha: 0x80 is 128, and 128 / 255 is about 0.502. Six digits, as
  // for "Red", leave alpha at 1.
  EXPECT_NEAR(GlyphAt(t, text.find("x<")).color.a, float(0x80) / 255.0f, 1e-4f);

  // Bold draws from a bold face; <size=200%> doubles the glyph.
  const ShapedText plain = Shape("b B");
  const FontFace* boldFace = FontLibrary::Instance().Face(GlyphAt(t, text.find("bold")).face);
  ASSERT_NE(boldFace, nullptr);
  EXPECT_TRUE(boldFace->bold);
  const PlacedGlyph& big = GlyphAt(t, text.find("Big"));
  // Byte 2 of "b B" is the capital, the same letter that starts "Big", so the two heights can be
  // compared.
  const PlacedGlyph& normal = GlyphAt(plain, 2);
  EXPECT_NEAR(big.quadMax.y - big.quadMin.y, 2.0f * (normal.quadMax.y - normal.quadMin.y), 3.0f);

  EXPECT_EQ(StripRichTextTags(text), "Red bold Big x");
}

TEST_F(TextShaperTest, size_tags_should_accept_pixels_percent_and_offsets) {
  ShapeOptions o;
  o.richText = true;
  const ShapedText plain = Shape("H", o);
  const float base = plain.glyphs.at(0).quadMax.y - plain.glyphs.at(0).quadMin.y;
  struct Case {
    const char* text;
    float ratio;
  };
  // A percentage is taken of the base size, not of the enclosing tag: after <size=64>, <size=50%>
  // gives 16, a ratio of 0.5, where half of 64 would give 1. A closing tag returns to the size
  // before it, and an unclosed tag lasts to the end of the text.
  const Case cases[] = {
      {"<size=64>H", 2.0f}, {"<size=64px>H", 2.0f}, {"<size=\"64\">H", 2.0f}, {"<size=+32>H", 2.0f},
      {"<size=50%>H", 0.5f}, {"<size=-16>H", 0.5f}, {"<size=64><size=50%>H", 0.5f}, {"<size=64></size>H", 1.0f},
  };
  for (const Case& c : cases) {
    const ShapedText t = Shape(c.text, o);
    ASSERT_EQ(t.glyphs.size(), 1u) << c.text;
    EXPECT_NEAR(t.glyphs[0].quadMax.y - t.glyphs[0].quadMin.y, base * c.ratio, 2.0f) << c.text;
  }
}

TEST_F(TextShaperTest, unknown_tags_and_plain_mode_should_keep_the_text_as_written) {
  struct Case {
    const char* text;
    bool rich;
    size_t drawn;
  };
  // A tag is consumed only if both its name and its value are understood; otherwise its characters
  // are drawn. "<color=#12>" is 11 characters, and the x makes 12. Spaces do not count, so "a < b
  // > c" draws 5.
  const Case cases[] = {
      {"<b>x</b>", false, 8},
      {"<colour=red>x", true, 13},
      {"<color=#12>x", true, 12},
      {"a < b > c", true, 5},
      {"<size=50%>x</size></b></color>", true, 1},  // stray closing tags are dropped
  };
  for (const Case& c : cases) {
    ShapeOptions o;
    o.richText = c.rich;
    EXPECT_EQ(Shape(c.text, o).glyphs.size(), c.drawn) << c.text;
  }
}

TEST_F(TextShaperTest, layout_should_measure_like_shape_without_glyphs) {
  const char* text = "Go through the missions! Earn money! Become a king!";
  ShapeOptions o;
  o.maxWidth = 400.0f;
  const ShapedText shaped = Shape(text, o);
  const ShapedText measured = shaper.Layout(text, kSize, o);
  EXPECT_TRUE(measured.glyphs.empty());
  EXPECT_EQ(measured.lineCount, shaped.lineCount);
  // The sizes are compared exactly, so Layout and Shape must break lines and add up widths in the
  // same way.
  EXPECT_EQ(measured.size, shaped.size);
  // Guards the comparison above: with a single line, the wrapping would not have been exercised.
  EXPECT_GT(shaped.lineCount, 1);
  // Empty text has no height either, unlike the empty line after a line feed, which counts as a
  // full line.
  EXPECT_EQ(MeasureText("", kSize), Vec2(0.0f));
  // The factor is 1.9 and not 2 because widths need not scale exactly with the size.
  EXPECT_GT(MeasureText("Start", 2.0f * kSize).x, 1.9f * MeasureText("Start", kSize).x);
}

}  // namespace
}  // namespace cc
