#pragma once
// Key order matters in every record the pages receive, so the ordered flavour is the only one used.
#include <nlohmann/json.hpp>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lib/result.h"

namespace tavrine {
using Json = nlohmann::ordered_json;

// Arrays and objects nested deeper than this are refused before any value is built: copying or
// comparing a value recurses once per level, and the pages never send more than a few levels.
inline constexpr int kMaxArgumentDepth = 256;

// The longest argument text a call may send. The largest real calls send a few megabytes: a CSV import
// of 50,000 rows is some 7 MB, the CSV export of a 100,000-transaction book some 12 MB (the import page
// sets no limit of its own). Reading 32 MiB takes a few seconds of a command thread.
inline constexpr std::size_t kMaxArgumentBytes = std::size_t{32} << 20;

// The refusal of an argument text of `bytes` (over kMaxArgumentBytes) sent to `name`.
std::string too_large_arguments(std::string_view name, std::size_t bytes);

// A key named twice in one record inside the argument `argument`.
struct DuplicateKey {
    std::string argument;
    std::string key;
};

// `text` with each escaped lone UTF-16 surrogate ("\ud800" not followed by a low half, or a low half
// alone) turned into "\ufffd", which has a UTF-8 form; an escaped pair stays as it is.
std::string mend_lone_surrogates(std::string_view text);

// Reads the argument text of one call in time linear in its length. Never throws: text that is not
// JSON, a number outside the range of a double, and nesting deeper than kMaxArgumentDepth all come back
// as the reader's error text; lone surrogates are mended first (mend_lone_surrogates).
// `keep`, when given, names the only keys of the outer object that are built; the values of all others
// are read past. `duplicate`, when given, is set to the first key named twice in a record below the outer
// object (otherwise, as everywhere, the last of two equal keys counts).
Result<Json> parse_arguments(std::string_view text, const std::vector<std::string>* keep = nullptr,
                             std::optional<DuplicateKey>* duplicate = nullptr);
}  // namespace tavrine
