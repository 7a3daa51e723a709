#pragma once
// Key order matters in every record the pages receive, so the ordered flavour is the only one used.
#include <nlohmann/json.hpp>

#include <string_view>

#include "lib/result.h"

namespace tavrine {
using Json = nlohmann::ordered_json;

// Arrays and objects nested deeper than this are refused before any value is built: copying or
// comparing a value recurses once per level, and the pages never send more than a few levels.
inline constexpr int kMaxArgumentDepth = 256;

// Reads the argument text of one call. Never throws: text that is not JSON, a number outside the range
// of a double, and nesting deeper than kMaxArgumentDepth all come back as the reader's error text.
// `watch`, when given, sees every event of the parse (as nlohmann's parser callback does).
Result<Json> parse_arguments(std::string_view text, const Json::parser_callback_t& watch = nullptr);
}  // namespace tavrine
