/*
 * Checks how AppServices derives a language name from locale strings and environment variables,
 * which URLs it agrees to open, and how it keeps its frame settings. The larger checks are table
 * driven, one parameterised body running over rows of inputs and expected results. AppServices
 * keeps its override, last URL and settings between calls, so tests set a known state first or
 * replace values afterwards.
 */
#include "engine/platform/AppServices.h"

#include <gtest/gtest.h>

#include <optional>
#include <regex>

#include "PlatformTestSupport.h"

namespace cc {
namespace {

struct LocaleCase {
  const char* locale;
  const char* language;
};

class LanguageFromLocale : public ::testing::TestWithParam<LocaleCase> {};

TEST_P(LanguageFromLocale, locale_should_mapToEnglishName) {
  EXPECT_EQ(AppServices::LanguageFromLocale(GetParam().locale), GetParam().language);
}

// Rows whose script and region disagree fix the precedence: zh_Hant_CN is traditional although
// zh_CN is simplified, and zh-Hans-HK is simplified although zh_HK is traditional. Other rows vary
// the letter case, the separator and suffixes such as .UTF-8 or @euro, none of which may change
// the result.
INSTANTIATE_TEST_SUITE_P(
    Table, LanguageFromLocale,
    ::testing::Values(
        // The languages the game has texts for, in the forms systems report them.
        LocaleCase{"en_US.UTF-8", "English"}, LocaleCase{"EN_gb", "English"}, LocaleCase{"de_DE", "German"},
        LocaleCase{"de", "German"}, LocaleCase{"ru_RU.UTF-8", "Russian"}, LocaleCase{"fr_CA", "French"},
        LocaleCase{"es_ES@euro", "Spanish"}, LocaleCase{"pt-BR", "Portuguese"}, LocaleCase{"it_IT", "Italian"},
        LocaleCase{"tr_TR.UTF-8", "Turkish"}, LocaleCase{"ar_EG", "Arabic"}, LocaleCase{"ja_JP", "Japanese"},
        LocaleCase{"ko_KR.UTF-8", "Korean"},
        // Chinese: script first, then region, else the plain name.
        LocaleCase{"zh_TW", "ChineseTraditional"}, LocaleCase{"zh_HK.UTF-8", "ChineseTraditional"},
        LocaleCase{"zh_MO", "ChineseTraditional"}, LocaleCase{"zh-Hant", "ChineseTraditional"},
        LocaleCase{"zh_Hant_CN", "ChineseTraditional"}, LocaleCase{"zh_CN.UTF-8", "ChineseSimplified"},
        LocaleCase{"zh_SG", "ChineseSimplified"}, LocaleCase{"zh-Hans-HK", "ChineseSimplified"},
        LocaleCase{"zh", "Chinese"}, LocaleCase{"zh.UTF-8", "Chinese"}, LocaleCase{"zh_US", "Chinese"},
        // Not a language.
        LocaleCase{"C", "Unknown"}, LocaleCase{"C.UTF-8", "Unknown"}, LocaleCase{"POSIX", "Unknown"},
        LocaleCase{"xx_YY", "Unknown"}, LocaleCase{"", "Unknown"}, LocaleCase{"_DE", "Unknown"},
        LocaleCase{"12_DE", "Unknown"}));

TEST(LanguageFromParts, regionReportedApart_should_stillPickTheChineseVariant) {
  EXPECT_EQ(AppServices::LanguageFromParts("zh", "TW"), "ChineseTraditional");
  EXPECT_EQ(AppServices::LanguageFromParts("zh", "CN"), "ChineseSimplified");
  EXPECT_EQ(AppServices::LanguageFromParts("zh", ""), "Chinese");
  EXPECT_EQ(AppServices::LanguageFromParts("pt", "BR"), "Portuguese");
}

// The locale variables in the order they are consulted; nullopt = unset.
struct EnvCase {
  // Becomes the suffix of the generated test name, so it must be unique in the table and hold only
  // letters, digits or underscores.
  const char* name;
  std::optional<std::string> language, lcAll, lcMessages, lang;
  const char* expected;
};

class SystemLanguage : public ::testing::TestWithParam<EnvCase> {
 protected:
  // Runs after a failed case too, so an override left set cannot hide the environment from the
  // next case.
  void TearDown() override { AppServices::SetLanguageOverride(""); }
};

TEST_P(SystemLanguage, environment_should_decideTheLanguage) {
  const EnvCase& c = GetParam();
  // Each row decides all four variables, the unset ones included, so the locale of the machine
  // running the test cannot affect the result.
  test::ScopedEnv language("LANGUAGE", c.language), lcAll("LC_ALL", c.lcAll),
      lcMessages("LC_MESSAGES", c.lcMessages), lang("LANG", c.lang);
  EXPECT_EQ(AppServices::LanguageFromEnvironment(), c.expected);
  EXPECT_EQ(AppServices::SystemLanguage(), c.expected);

  // The override must win over the environment and leave nothing behind once removed. No row
  // expects Korean, so the environment alone cannot satisfy this check.
  AppServices::SetLanguageOverride("Korean");
  EXPECT_EQ(AppServices::SystemLanguage(), "Korean");
  AppServices::SetLanguageOverride("");
  EXPECT_EQ(AppServices::SystemLanguage(), c.expected);
}

// LANGUAGE may be a colon-separated list: in xx:zh_CN:en, xx matches no language, so zh_CN gives
// ChineseSimplified, and neither the later en nor de_DE from LANG is used.
INSTANTIATE_TEST_SUITE_P(
    Table, SystemLanguage,
    ::testing::Values(EnvCase{"LangOnly", std::nullopt, std::nullopt, std::nullopt, "zh_TW.UTF-8", "ChineseTraditional"},
                      EnvCase{"LcAllBeatsLang", std::nullopt, "ja_JP.UTF-8", std::nullopt, "de_DE.UTF-8", "Japanese"},
                      EnvCase{"LcMessagesBeatsLang", std::nullopt, std::nullopt, "ru_RU", "de_DE", "Russian"},
                      EnvCase{"LanguageListSkipsUnknown", "xx:zh_CN:en", std::nullopt, std::nullopt, "de_DE",
                              "ChineseSimplified"},
                      EnvCase{"EmptyIsSkipped", "", "", std::nullopt, "tr_TR", "Turkish"},
                      EnvCase{"PlainC", std::nullopt, std::nullopt, std::nullopt, "C", "Unknown"},
                      EnvCase{"NothingSet", std::nullopt, std::nullopt, std::nullopt, std::nullopt, "Unknown"}),
    [](const auto& info) { return std::string(info.param.name); });

struct UrlCase {
  const char* url;
  bool accepted;
};

class OpenURL : public ::testing::TestWithParam<UrlCase> {
 protected:
  void SetUp() override { AppServices::SetHeadless(true); }
};

// Headless, so nothing is launched: an accepted URL is only recorded, a refused one leaves the
// record alone and says why on stderr.
TEST_P(OpenURL, scheme_should_decideWhetherTheURLIsOpened) {
  // Records a known URL that no row uses, so a refused one can be seen to leave it unchanged. It
  // comes before the capture, which keeps its output out of the log.
  ASSERT_TRUE(AppServices::OpenURL("https://before.example/"));
  ::testing::internal::CaptureStderr();
  const bool opened = AppServices::OpenURL(GetParam().url);
  const std::string log = ::testing::internal::GetCapturedStderr();

  EXPECT_EQ(opened, GetParam().accepted);
  EXPECT_EQ(AppServices::LastOpenedURL(), GetParam().accepted ? GetParam().url : "https://before.example/");
  EXPECT_EQ(log.find("refusing") != std::string::npos, !GetParam().accepted) << log;
}

INSTANTIATE_TEST_SUITE_P(
    Table, OpenURL,
    ::testing::Values(UrlCase{"https://example.com/privacy?lang=de#top", true}, UrlCase{"http://example.com", true},
                      UrlCase{"HTTPS://EXAMPLE.COM/", true}, UrlCase{"mailto:support@example.com", true},
                      UrlCase{"file:///etc/passwd", false}, UrlCase{"javascript:alert(1)", false},
                      UrlCase{"ftp://example.com/", false}, UrlCase{"example.com", false}, UrlCase{"", false},
                      UrlCase{"https://", false}, UrlCase{"--help", false}, UrlCase{"https://a b", false},
                      UrlCase{"https://example.com/\n--version", false}, UrlCase{" https://example.com", false}));

TEST(AppServices, frameSettings_should_holdWhatWasSetWithVSyncNeverNegative) {
  AppServices::SetTargetFrameRate(160);
  AppServices::SetVSyncCount(0);
  EXPECT_EQ(AppServices::TargetFrameRate(), 160);
  EXPECT_EQ(AppServices::VSyncCount(), 0);
  AppServices::SetVSyncCount(-3);
  EXPECT_EQ(AppServices::VSyncCount(), 0);
  // The settings outlive this test, so 160 and 0 are replaced before other tests run.
  AppServices::SetTargetFrameRate(-1);
  AppServices::SetVSyncCount(1);
}

TEST(AppServices, version_should_beTheProjectVersion) {
  // The pattern must cover the whole string: 1.2.3 and 1.2.3-beta match, while 1.2 and v1.2.3 do
  // not.
  EXPECT_TRUE(std::regex_match(std::string(AppServices::Version()), std::regex(R"(\d+\.\d+\.\d+.*)")));
}

}  // namespace
}  // namespace cc
