#pragma once
/// A quick reader for the content files' JSON. The general parser the content uses spends most of
/// a launch's scene load reading characters one at a time; this one reads the same text in one
/// pass and builds the very same values: numbers without a fraction or exponent as unsigned (or
/// signed when negative) integers and as floats when they do not fit, the last of two equal keys
/// kept, `//` and `/* */` comments skipped, strings checked to be well-formed UTF-8.
///
/// It accepts only what the general parser accepts and gives up on anything else (malformed text,
/// a string that is not UTF-8, an escape it does not know): the caller then parses the text with
/// the general parser, which says where and why it is wrong.
#include <optional>
#include <string_view>

#include <nlohmann/json.hpp>

namespace cc {

/// The value of `text`, or nullopt when the quick reader gives up (see above), also when arrays and
/// objects nest more than `maxNesting` deep (the outermost counts 1).
std::optional<nlohmann::json> ParseJsonQuickly(std::string_view text, int maxNesting = 1000);

}  // namespace cc
