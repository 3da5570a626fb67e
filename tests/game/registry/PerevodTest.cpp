// The localised text table: language choice, growth across starts, the texts of every language,
// and world labels.
#include "RegistryFixture.h"

#include "engine/core/World.h"
#include "engine/render/WorldLabel.h"
#include "Scripts/Game/Text3Dworld.h"

namespace registry_test {
namespace {

class PerevodTest : public RegistryTest {
 protected:
  /// Starts one Perevod component with the given system language; returns its choice.
  std::string StartPerevod(const std::string& systemLanguage) {
    // Has to be set before the frame, in which the new component makes its choice. The world is
    // kept between calls, so a second call adds a second component and lets the static text table
    // grow again.
    cc::AppServices::SetLanguageOverride(systemLanguage);
    Perevod* p = world.CreateObject("Perevod").AddComponent<Perevod>();
    world.Frame(1.0f / 60.0f);
    return p->SelectLanguage;
  }
  cc::World world;
};

struct LanguageCase {
  const char* system;    // system language name
  const char* selected;  // SelectLanguage
  const char* text14;    // localised text 14
};

class PerevodLanguage : public PerevodTest, public ::testing::WithParamInterface<LanguageCase> {};

TEST_P(PerevodLanguage, systemLanguage_should_selectItsTexts) {
  const LanguageCase& c = GetParam();
  EXPECT_EQ(StartPerevod(c.system), c.selected);
  // One start gives 101 slots, of which the first kTextCount hold texts and the rest the
  // placeholder "----". Fatal, because index 14 is read next.
  ASSERT_EQ(Perevod::_T.size(), 101u);
  EXPECT_EQ(Perevod::_T[14], c.text14);
}

// SelectLanguage keeps a name it does not know, while the texts fall back to English: "german"
// stays "german" but shows "Hospital". Only the Chinese variants are renamed, all to "Chinese".
INSTANTIATE_TEST_SUITE_P(
    Names, PerevodLanguage,
    ::testing::Values(LanguageCase{"ChineseTraditional", "Chinese", "醫院"},
                      LanguageCase{"ChineseSimplified", "Chinese", "醫院"},
                      LanguageCase{"Chinese", "Chinese", "醫院"},
                      LanguageCase{"German", "German", "Krankenhaus"},
                      LanguageCase{"Arabic", "Arabic", "مستشفى"},
                      LanguageCase{"Italian", "Italian", "Hospital"},
                      LanguageCase{"Unknown", "Unknown", "Hospital"},
                      // Names are matched exactly.
                      LanguageCase{"german", "german", "Hospital"},
                      LanguageCase{"English", "English", "Hospital"}),
    [](const auto& info) { return std::string(info.param.system); });

// Two different languages are needed to see the rewriting: with German twice, texts left over from
// the first start would look right.
TEST_F(PerevodTest, secondStart_should_appendPlaceholdersAndRewriteTheTexts) {
  StartPerevod("German");
  StartPerevod("Korean");
  ASSERT_EQ(Perevod::_T.size(), 202u);
  const Perevod::Texts* korean = Perevod::TextsOf("Korean");
  ASSERT_NE(korean, nullptr);
  for (size_t i = 0; i < Perevod::kTextCount; ++i) EXPECT_EQ(Perevod::_T[i], (*korean)[i]) << i;
  // The second start adds 101 more slots, 202 in all, but writes its texts to the front again. The
  // appended block therefore holds placeholders throughout, and text numbers stay valid across
  // starts.
  for (size_t i = Perevod::kTextCount; i < Perevod::_T.size(); ++i) EXPECT_EQ(Perevod::_T[i], "----") << i;
}

// ---- The texts themselves ----

constexpr int kMissionTexts[] = {0, 1, 3, 5, 17, 18, 19, 20};

// Compares bytes, which is sound for UTF-8: an ASCII character never occurs inside a longer
// sequence, so a search for "!" does not hit the full-width "！".
bool Contains(std::string_view s, std::string_view part) { return s.find(part) != std::string_view::npos; }

TEST(PerevodTexts, everyLanguage_should_haveTwentyOneNonEmptyTexts) {
  ASSERT_EQ(Perevod::Languages().size(), 11u);
  for (std::string_view language : Perevod::Languages()) {
    SCOPED_TRACE(std::string(language));
    const Perevod::Texts* texts = Perevod::TextsOf(language);
    ASSERT_NE(texts, nullptr);
    for (size_t i = 0; i < texts->size(); ++i) {
      EXPECT_FALSE((*texts)[i].empty()) << i;
      // A text that was never filled in would hold the placeholder, which is not empty and would
      // pass the check above.
      EXPECT_NE((*texts)[i], "----") << i;
    }
  }
}

// Story and mission messages are translated (not English left behind) and keep their numbers.
TEST(PerevodTexts, missionMessages_should_beTranslatedWithTheirNumbers) {
  const Perevod::Texts& english = *Perevod::TextsOf("English");
  for (std::string_view language : Perevod::Languages()) {
    // English is the reference, so comparing it with itself would fail for each message.
    if (language == "English") continue;
    SCOPED_TRACE(std::string(language));
    const Perevod::Texts& texts = *Perevod::TextsOf(language);
    for (int i : kMissionTexts) EXPECT_NE(texts[i], english[i]) << i;
    // The amount has to keep this exact form in all languages: "$1,000" or "1000 $" would fail.
    EXPECT_TRUE(Contains(texts[1], "$1000")) << texts[1];
    EXPECT_TRUE(Contains(texts[3], "$1000")) << texts[3];
    EXPECT_TRUE(Contains(texts[3], "F1 - 2")) << texts[3];
  }
}

TEST(PerevodTexts, punctuation_should_followEachLanguagesConvention) {
  const Perevod::Texts& chinese = *Perevod::TextsOf("Chinese");
  // Requires the full-width mark and also forbids the ASCII one, so a message that mixes both
  // fails.
  for (int i : kMissionTexts) {
    EXPECT_TRUE(Contains(chinese[i], "！")) << i;
    EXPECT_FALSE(Contains(chinese[i], "!")) << i;
  }
  for (const char* language : {"Japanese", "Korean", "Arabic"}) {
    const Perevod::Texts& texts = *Perevod::TextsOf(language);
    for (int i : kMissionTexts) {
      EXPECT_TRUE(Contains(texts[i], "!")) << language << " " << i;
      EXPECT_FALSE(Contains(texts[i], "！")) << language << " " << i;
    }
  }
  // French: a no-break space, never a plain one, before "!" and ":".
  for (std::string_view text : *Perevod::TextsOf("French")) {
    // Matches the plain space only, since the no-break space has other bytes. All the French texts
    // are checked here, not just the mission messages.
    EXPECT_FALSE(Contains(text, " !")) << text;
    EXPECT_FALSE(Contains(text, " :")) << text;
  }
  // The loop above would also accept "!" with no space before it at all, so one text has to show
  // that the no-break space is really there.
  EXPECT_TRUE(Contains(Perevod::TextsOf("French")->at(0), "\u00A0!"));
}

// A few characters that exist only in simplified Chinese.
TEST(PerevodTexts, chinese_should_useTraditionalCharacters) {
  for (std::string_view text : *Perevod::TextsOf("Chinese")) {
    // Each has a different traditional form, such as 醫 for 医 in text 14. The list is a sample: a
    // hit proves a simplified text, but no hit does not prove the opposite.
    for (const char* simplified : {"们", "车", "钱", "医", "钱", "继", "开", "这", "给", "杀", "会", "里", "务", "护"})
      EXPECT_FALSE(Contains(text, simplified)) << text << " has " << simplified;
  }
}

// ---- World labels ----

struct LabelCase {
  const char* language;
  int textId;
  const char* shown;
};

class Text3DworldTest : public PerevodTest, public ::testing::WithParamInterface<LabelCase> {};

TEST_P(Text3DworldTest, start_should_showTheLocalisedText) {
  const LabelCase& c = GetParam();
  // Runs a frame of its own, so the text table is filled before the sign is created and looks up
  // its text in the next frame.
  StartPerevod(c.language);
  cc::SceneObject& sign = world.CreateObject("Sign");
  cc::WorldLabel* label = sign.AddComponent<cc::WorldLabel>();
  // Shows whether the label was written to at all, which an empty text could not do for an ID
  // outside the table.
  label->text = "unchanged";
  sign.AddComponent<Text3Dworld>()->_TextId = c.textId;
  world.Frame(1.0f / 60.0f);
  EXPECT_EQ(label->text, c.shown);
}

// After one start the valid IDs are 0 to 100. 50 lies inside the table but behind the real texts,
// so the placeholder is shown; 101 is one past the end and -1 lies before the start, and both
// leave the label as it was.
INSTANTIATE_TEST_SUITE_P(Labels, Text3DworldTest,
                         ::testing::Values(LabelCase{"German", 14, "Krankenhaus"},
                                           LabelCase{"English", 15, "Store"},
                                           LabelCase{"English", 50, "----"},
                                           LabelCase{"English", 101, "unchanged"},
                                           LabelCase{"English", -1, "unchanged"}));

TEST_F(PerevodTest, worldLabelOnAnotherObject_should_getTheText) {
  StartPerevod("Russian");
  cc::WorldLabel* label = world.CreateObject("Text").AddComponent<cc::WorldLabel>();
  Text3Dworld* sign = world.CreateObject("Sign").AddComponent<Text3Dworld>();
  // The sign has no label of its own here, so the text can only arrive through this reference.
  // With _Label unset, as in the cases above, the label on the same object is used.
  sign->_Label = label;
  sign->_TextId = 16;
  world.Frame(1.0f / 60.0f);
  EXPECT_EQ(label->text, "Оружие");
}

}  // namespace
}  // namespace registry_test
