#include "engine/content/FastJson.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace cc {
namespace {

using Json = nlohmann::json;

// The general parser as the content loads it (comments skipped), or nullopt where it refuses.
std::optional<Json> General(const std::string& text) {
  try {
    return Json::parse(text, nullptr, true, true);
  } catch (const Json::exception&) {
    return std::nullopt;
  }
}

// The quick reader must build exactly what the general parser builds, value types included (an
// unsigned 3 and a float 3.0 compare equal as values, so the dumps are compared too).
void ExpectSameAsGeneral(const std::string& text) {
  const std::optional<Json> general = General(text);
  const std::optional<Json> quick = ParseJsonQuickly(text);
  ASSERT_TRUE(general.has_value()) << text;
  ASSERT_TRUE(quick.has_value()) << "gave up on well-formed text: " << text;
  EXPECT_EQ(*quick, *general) << text;
  EXPECT_EQ(quick->dump(), general->dump()) << text;
  EXPECT_EQ(quick->type(), general->type()) << text;
}

TEST(FastJson, wellFormedText_should_giveTheGeneralParsersValues) {
  const char* cases[] = {
      R"({"name": "Map0", "children": [], "empty": {}})",
      R"([0, -0, 7, -7, 18446744073709551615, 18446744073709551616, -9223372036854775808, -9223372036854775809])",
      R"([0.5, -1.25e3, 1E-2, 2e+8, 3.0, 1e308, 0.1])",
      R"({"a": 1, "a": "second wins", "b": [true, false, null]})",
      R"(["\"\\\/\b\f\n\r\t", "\u0041\u00e9\u4e2d", "\ud83d\ude00", "caf\u00E9"])",
      "[\"plain UTF-8: caf\xc3\xa9 \xe4\xb8\xad \xf0\x9f\x98\x80\"]",
      "// a comment first\n{ /* inside */ \"k\" /* before the colon */ : 1 // to the end\r\n, \"l\": 2 }\n",
      "  \t\r\n[ 1 , [ 2 , [ 3 ] ] ]  \n",
      R"("just a string")",
      "42",
  };
  for (const char* text : cases) ExpectSameAsGeneral(text);
}

// Whatever the general parser refuses, the quick reader refuses too (the caller then asks the
// general parser for its message); text that merely looks odd must not slip through.
TEST(FastJson, malformedText_should_beLeftToTheGeneralParser) {
  const char* cases[] = {
      "",
      "{",
      R"({"a": 1,})",
      "[1, 2,]",
      R"({"a" 1})",
      "[01]",
      "[1.]",
      "[.5]",
      "[1e]",
      "[-]",
      "[+1]",
      "[tru]",
      "[nul]",
      "{} {}",
      "[\"tab\tinside\"]",
      R"(["\x"])",
      R"(["\u12"])",
      R"(["\udc00"])",
      R"(["\ud800x"])",
      "[\"overlong \xc0\xaf\"]",
      "[\"surrogate \xed\xa0\x80\"]",
      "[\"cut \xe4\xb8\"]",
      "[\"past the range \xf4\x90\x80\x80\"]",
      "[1] /* never closed",
      "[1] / 2",
      "[\"never closed",
  };
  for (const char* text : cases) {
    EXPECT_FALSE(General(text).has_value()) << "the case is not malformed: " << text;
    EXPECT_FALSE(ParseJsonQuickly(text).has_value()) << text;
  }
}

// Arrays and objects nest as deep as allowed and no deeper; a comment ended by a lone carriage
// return is left to the general reading (where the content's nesting check reads it as the rest
// of the line up to the next line feed).
TEST(FastJson, nestingPastTheLimitAndLoneCarriageReturns_should_beLeftToTheGeneralParser) {
  EXPECT_TRUE(ParseJsonQuickly("[[{\"a\": []}]]", 4).has_value());
  EXPECT_FALSE(ParseJsonQuickly("[[{\"a\": []}]]", 3).has_value());
  EXPECT_FALSE(ParseJsonQuickly("[[[[1]]]]", 3).has_value());
  EXPECT_TRUE(ParseJsonQuickly("[1, // note\r\n2]").has_value());
  EXPECT_FALSE(ParseJsonQuickly("[1, // note\r2]").has_value());
}

// Every file the game ships is read by the quick reader, and to the same values.
TEST(FastJson, shippedContent_should_readAsTheGeneralParserReadsIt) {
  int files = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(CC_SOURCE_CONTENT_DIR)) {
    if (entry.path().extension() != ".json") continue;
    std::ifstream in(entry.path(), std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    SCOPED_TRACE(entry.path().string());
    ExpectSameAsGeneral(text);
    ++files;
  }
  EXPECT_GT(files, 20);
}

}  // namespace
}  // namespace cc
