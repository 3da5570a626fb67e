#include "engine/content/JsonText.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <rapidjson/reader.h>

namespace cc {
namespace {

using Json = nlohmann::json;

// A string RapidJSON decoded from a `\u` escape of a lone low surrogate (it checks only that a high
// surrogate is followed by a low one) comes out as the bytes ED B0..BF xx, which nlohmann refuses.
// Raw surrogate bytes in the text are refused by RapidJSON's encoding check, so such bytes in a
// decoded string can only come from that escape.
bool HoldsEncodedSurrogate(const char* s, size_t length) {
  const char* end = s + length;
  for (const char* p = s; (p = static_cast<const char*>(std::memchr(p, '\xED', size_t(end - p)))) != nullptr; ++p) {
    if (p + 1 < end && static_cast<unsigned char>(p[1]) >= 0xA0) return true;
  }
  return false;
}

// Builds the values as RapidJSON reads them: a stack of the arrays and objects still open, each
// value added to the innermost one (under the key read before it, the last of equal keys winning).
class ValueBuilder : public rapidjson::BaseReaderHandler<rapidjson::UTF8<>, ValueBuilder> {
 public:
  explicit ValueBuilder(int maxNesting) : maxNesting_(size_t(std::max(0, maxNesting))) {}

  Json root;

  bool Null() { return Put(Json(nullptr)); }
  bool Bool(bool b) { return Put(Json(b)); }
  // RapidJSON calls Int/Int64 for numbers with a minus sign and Uint/Uint64 for the others, as
  // nlohmann gives them (so -0 is a signed 0); numbers too big for 64 bits come as Double.
  bool Int(int i) { return Put(Json(static_cast<Json::number_integer_t>(i))); }
  bool Uint(unsigned u) { return Put(Json(static_cast<Json::number_unsigned_t>(u))); }
  bool Int64(int64_t i) { return Put(Json(static_cast<Json::number_integer_t>(i))); }
  bool Uint64(uint64_t u) { return Put(Json(static_cast<Json::number_unsigned_t>(u))); }
  bool Double(double d) { return Put(Json(d)); }
  bool String(const char* s, rapidjson::SizeType length, bool) {
    if (HoldsEncodedSurrogate(s, length)) return false;
    return Put(Json(std::string_view(s, length)));
  }
  bool StartObject() { return Open(Json::value_t::object); }
  bool Key(const char* s, rapidjson::SizeType length, bool) {
    if (HoldsEncodedSurrogate(s, length)) return false;
    key_.assign(s, length);
    return true;
  }
  bool EndObject(rapidjson::SizeType) { return Close(); }
  bool StartArray() { return Open(Json::value_t::array); }
  bool EndArray(rapidjson::SizeType) { return Close(); }

 private:
  // Adds a value where it belongs: to the root, the end of the innermost array or its key in the
  // innermost object. Open containers are never moved: only the innermost one grows.
  Json& Add(Json&& value) {
    if (open_.empty()) return root = std::move(value);
    Json& top = *open_.back();
    if (top.is_array()) return top.get_ref<Json::array_t&>().emplace_back(std::move(value));
    return top.get_ref<Json::object_t&>().insert_or_assign(key_, std::move(value)).first->second;
  }
  bool Put(Json&& value) {
    Add(std::move(value));
    return true;
  }
  bool Open(Json::value_t type) {
    if (open_.size() >= maxNesting_) return false;
    open_.push_back(&Add(Json(type)));
    return true;
  }
  bool Close() {
    open_.pop_back();
    return true;
  }

  size_t maxNesting_;
  std::vector<Json*> open_;
  std::string key_;
};

}  // namespace

std::optional<Json> ReadJsonWithRapidJson(const std::string& text, int maxNesting) {
  // RapidJSON takes a NUL byte for the end of the text wherever it meets one outside a string, also
  // inside a line comment ("[1] // \0 x" would be [1], which nlohmann refuses): text holding one is
  // left to nlohmann's parser.
  if (text.find('\0') != std::string::npos) return std::nullopt;
  // Without kParseStopWhenDoneFlag anything but whitespace and comments after the value is refused,
  // as nlohmann does; no trailing commas, NaN or Infinity (none of their flags).
  constexpr unsigned kFlags = rapidjson::kParseCommentsFlag | rapidjson::kParseFullPrecisionFlag;
  // Text of ASCII bytes alone is well-formed UTF-8 (nearly every content file is): RapidJSON's
  // check of each string's bytes is needed only where one is not ASCII.
  const bool ascii = std::all_of(text.begin(), text.end(), [](char c) { return (c & 0x80) == 0; });
  rapidjson::StringStream in(text.c_str());
  rapidjson::Reader reader;
  ValueBuilder builder(maxNesting);
  const rapidjson::ParseResult parsed = ascii
                                            ? reader.Parse<kFlags>(in, builder)
                                            : reader.Parse<kFlags | rapidjson::kParseValidateEncodingFlag>(in, builder);
  if (parsed.IsError()) return std::nullopt;
  return std::move(builder.root);
}

size_t NestingPastLimit(const std::string& text, int maxNesting) {
  int depth = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '"') {
      for (++i; i < text.size() && text[i] != '"'; ++i) {
        if (text[i] == '\\') ++i;
      }
    } else if (c == '/' && i + 1 < text.size() && text[i + 1] == '/') {
      i = std::min(text.find('\n', i), text.size());
    } else if (c == '/' && i + 1 < text.size() && text[i + 1] == '*') {
      const size_t end = text.find("*/", i + 2);
      i = end == std::string::npos ? text.size() : end + 1;
    } else if (c == '[' || c == '{') {
      if (++depth > maxNesting) return i;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return std::string::npos;
}

std::optional<Json> ParseJsonText(const std::string& text, int maxNesting, size_t& tooDeepAt) {
  // Text RapidJSON reads is well-formed, and in well-formed text (with comments ending where
  // RapidJSON ends them, at a line feed, as NestingPastLimit does) the brackets NestingPastLimit
  // counts are the nesting RapidJSON's reading stopped at: the scan is needed only on the slow path.
  tooDeepAt = std::string::npos;
  if (std::optional<Json> read = ReadJsonWithRapidJson(text, maxNesting)) return read;
  tooDeepAt = NestingPastLimit(text, maxNesting);
  if (tooDeepAt != std::string::npos) return std::nullopt;
  return Json::parse(text, nullptr, true, true);
}

}  // namespace cc
