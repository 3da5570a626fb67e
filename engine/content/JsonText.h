#pragma once
/// Reading the content files' JSON text into values. RapidJSON's SAX reader does the reading (it
/// is several times quicker than nlohmann's parser on the content files) and the values are built
/// as nlohmann's parser builds them: integers without a fraction or exponent are unsigned when
/// non-negative and signed when negative, floats when they do not fit 64 bits; floats are read
/// exactly; of two equal keys the last is kept; `//` and `/* */` comments are skipped; strings must
/// be well-formed UTF-8.
///
/// Wherever RapidJSON refuses the text, or could read it differently, nlohmann's parser reads it
/// instead, so that the values, and the messages about malformed text, are always nlohmann's.
#include <cstddef>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace cc {

/// The value RapidJSON reads from `text`, or nullopt where it refuses the text, where arrays and
/// objects nest more than `maxNesting` deep (the outermost counts 1), or where the text is one it
/// would read differently from nlohmann (those are left to nlohmann's parser).
std::optional<nlohmann::json> ReadJsonWithRapidJson(const std::string& text, int maxNesting);

/// Offset of the first bracket that opens a value more than `maxNesting` deep, or npos. Strings
/// and comments are skipped; the text need not be well-formed.
size_t NestingPastLimit(const std::string& text, int maxNesting);

/// The value of `text` as nlohmann's parser gives it (comments ignored), read by RapidJSON where it
/// can. Text nesting more than `maxNesting` deep is refused before it is parsed: nullopt, with the
/// offset of the bracket past the limit in `tooDeepAt`. Malformed text throws nlohmann's exception
/// (parse_error and the like).
std::optional<nlohmann::json> ParseJsonText(const std::string& text, int maxNesting, size_t& tooDeepAt);

}  // namespace cc
