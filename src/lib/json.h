#pragma once
// Key order matters in every record the pages receive, so the ordered flavour is the only one used.
#include <nlohmann/json.hpp>

namespace tavrine {
using Json = nlohmann::ordered_json;
}
