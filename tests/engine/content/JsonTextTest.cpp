#include "engine/content/JsonText.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace cc {
namespace {

using Json = nlohmann::json;

// nlohmann's parser as the content used it before (comments skipped), or nullopt where it refuses.
std::optional<Json> Nlohmann(const std::string& text) {
  try {
    return Json::parse(text, nullptr, true, true);
  } catch (const Json::exception&) {
    return std::nullopt;
  }
}

// The content's reading must give exactly nlohmann's values, value types included (an unsigned 3
// and a float 3.0 compare equal as values, so the dumps and types are compared too).
void ExpectSameAsNlohmann(const std::string& text) {
  const std::optional<Json> expected = Nlohmann(text);
  ASSERT_TRUE(expected.has_value()) << text;
  size_t deep = 0;
  const std::optional<Json> read = ParseJsonText(text, 1000, deep);
  ASSERT_TRUE(read.has_value()) << text;
  EXPECT_EQ(deep, std::string::npos);
  EXPECT_EQ(*read, *expected) << text;
  EXPECT_EQ(read->dump(), expected->dump()) << text;
  EXPECT_EQ(read->type(), expected->type()) << text;
}

TEST(JsonText, wellFormedText_should_giveNlohmannsValues) {
  const std::string cases[] = {
      R"({"name": "Map0", "children": [], "empty": {}})",
      R"([0, -0, 7, -7, 18446744073709551615, 18446744073709551616, -9223372036854775808, -9223372036854775809])",
      R"([0.5, -1.25e3, 1E-2, 2e+8, 3.0, 1e308, 0.1, 2.2250738585072011e-308, 4.9e-324, 0.30000000000000004])",
      R"([123456789012345678901234567890, 1.00000000000000011102230246251565404236316680908203125])",
      R"({"a": 1, "a": "second wins", "b": [true, false, null], "c": {"d": 1}, "c": [2]})",
      R"(["\"\\\/\b\f\n\r\t", "\u0041\u00e9\u4e2d", "\ud83d\ude00", "caf\u00E9", "nul \u0000 inside"])",
      R"({"\u00e9": 1, "": 2})",
      "[\"plain UTF-8: caf\xc3\xa9 \xe4\xb8\xad \xf0\x9f\x98\x80\"]",
      "// a comment first\n{ /* inside */ \"k\" /* before the colon */ : 1 // to the end\r\n, \"l\": 2 }\n",
      "  \t\r\n[ 1 , [ 2 , [ 3 ] ] ]  \n",
      R"("just a string")",
      "42",
      // RapidJSON refuses these and nlohmann's parser reads them: a line comment ended by a lone
      // carriage return (RapidJSON's end at a line feed only) and a byte order mark.
      "[1, // note\r2]",
      "\xEF\xBB\xBF[1]",
      // A NUL byte ends the text for both parsers.
      std::string("[1]\0x", 5),
  };
  for (const std::string& text : cases) ExpectSameAsNlohmann(text);

  std::string deep;
  for (int i = 0; i < 1000; ++i) deep += i % 2 ? "{\"k\":" : "[";
  deep += "1";
  for (int i = 999; i >= 0; --i) deep += i % 2 ? "}" : "]";
  ExpectSameAsNlohmann(deep);
}

// Whatever nlohmann refuses is refused the same way: RapidJSON's reading gives up and nlohmann's
// parser throws its own exception (the content's messages are made from it), at the same byte.
TEST(JsonText, malformedText_should_failAsNlohmannFails) {
  const std::string cases[] = {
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
      "[NaN]",
      "[1e400]",  // out of a double's range: nlohmann throws out_of_range, not parse_error
      "[Infinity]",
      "{} {}",
      "[\"tab\tinside\"]",
      R"(["\x"])",
      R"(["\u12"])",
      // RapidJSON itself accepts a lone low surrogate escape (it checks only the pairs that start
      // with a high one); the builder refuses the bytes it decodes to, in values and keys.
      R"(["\udc00"])",
      R"({"\udfff": 1})",
      R"(["\ud800x"])",
      "[\"overlong \xc0\xaf\"]",
      "[\"surrogate \xed\xa0\x80\"]",
      "[\"cut \xe4\xb8\"]",
      "[\"past the range \xf4\x90\x80\x80\"]",
      "[1] /* never closed",
      "[1] / 2",
      "[\"never closed",
      // RapidJSON takes a NUL byte in a line comment for the end of the text too, and would read
      // this as [1]: text holding a NUL byte is left to nlohmann's parser.
      std::string("[1] // \0 x", 10),
      std::string("[\"nul \0 inside\"]", 15),
      std::string("[1, /* \0 */ 2]", 15),
  };
  for (const std::string& text : cases) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(Nlohmann(text).has_value()) << "the case is not malformed";
    EXPECT_FALSE(ReadJsonWithRapidJson(text, 1000).has_value());
    std::string expected;
    size_t expectedByte = 0;
    try {
      const Json unexpected = Json::parse(text, nullptr, true, true);
      ADD_FAILURE() << unexpected.dump();
    } catch (const Json::exception& e) {
      expected = e.what();
      if (const auto* p = dynamic_cast<const Json::parse_error*>(&e)) expectedByte = p->byte;
    }
    try {
      size_t deep = 0;
      const std::optional<Json> read = ParseJsonText(text, 1000, deep);
      ADD_FAILURE() << "read malformed text as " << (read ? read->dump() : "too deep");
    } catch (const Json::exception& e) {
      EXPECT_EQ(e.what(), expected);
      const auto* p = dynamic_cast<const Json::parse_error*>(&e);
      EXPECT_EQ(p ? p->byte : 0, expectedByte);
    }
  }
}

// Arrays and objects nest as deep as allowed and no deeper; text nesting deeper is refused at the
// first bracket past the limit, also where it is malformed before that bracket (the nesting is
// checked before anything is parsed). A line comment ended by a lone carriage return runs to the
// next line feed for the nesting check (as nlohmann's parser reads it, the rest of the line is
// values): such text is read as nlohmann reads it, however deep.
TEST(JsonText, nestingPastTheLimit_should_beRefusedAtTheBracketPastIt) {
  struct Case {
    std::string text;
    int limit;
    size_t tooDeepAt;  // npos: read
  };
  const size_t read = std::string::npos;
  const Case cases[] = {
      {"[[{\"a\": []}]]", 4, read},     // as deep as allowed
      {"[[{\"a\": []}]]", 3, 8},        // one deeper
      {"[[[[1]]]]", 3, 3},              // the innermost array
      {"[\"[[[[\", [[1]]]", 3, read},   // brackets in a string do not count
      {"[/* [[[[ */ [[1]]]", 3, read},  // nor in a comment
      {"[1,, [[[[1]]]]]", 3, 7},        // malformed before the bracket past the limit
      {"[[[[1]]]] x", 3, 3},            // malformed after it
      {"// \r[[[[1]]]]", 3, read},      // the comment's lone carriage return
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(NestingPastLimit(c.text, c.limit), c.tooDeepAt);
    size_t deep = 0;
    const std::optional<Json> value = ParseJsonText(c.text, c.limit, deep);
    EXPECT_EQ(deep, c.tooDeepAt);
    EXPECT_EQ(value.has_value(), c.tooDeepAt == read);
    if (value) {
      EXPECT_EQ(value->dump(), Json::parse(c.text, nullptr, true, true).dump());
    }
  }
}

// Every file the game ships is read by RapidJSON itself (not left to nlohmann's parser), and to
// nlohmann's values.
TEST(JsonText, shippedContent_should_beReadByRapidJsonToNlohmannsValues) {
  int files = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(CC_SOURCE_CONTENT_DIR)) {
    if (entry.path().extension() != ".json") continue;
    std::ifstream in(entry.path(), std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    SCOPED_TRACE(entry.path().string());
    const std::optional<Json> expected = Nlohmann(text);
    ASSERT_TRUE(expected.has_value());
    const std::optional<Json> read = ReadJsonWithRapidJson(text, 1000);
    ASSERT_TRUE(read.has_value()) << "left to nlohmann's parser";
    EXPECT_EQ(*read, *expected);
    EXPECT_EQ(read->dump(), expected->dump());
    ++files;
  }
  EXPECT_GT(files, 20);
}

}  // namespace
}  // namespace cc
