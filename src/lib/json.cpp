#include "lib/json.h"

#include <string>

namespace tavrine {

namespace {

// The deepest nesting of arrays and objects in `text`, stopping once it passes `limit`. Brackets inside
// strings do not count; the text need not be valid JSON (the parser judges that afterwards).
int nesting_depth(std::string_view text, int limit) {
    int depth = 0;
    int deepest = 0;
    bool in_string = false;
    for (std::size_t i = 0; i < text.size() && deepest <= limit; ++i) {
        const char c = text[i];
        if (in_string) {
            if (c == '\\') ++i;
            else if (c == '"') in_string = false;
        } else if (c == '"') {
            in_string = true;
        } else if (c == '[' || c == '{') {
            deepest = std::max(deepest, ++depth);
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return deepest;
}

}  // namespace

Result<Json> parse_arguments(std::string_view text, const Json::parser_callback_t& watch) {
    if (nesting_depth(text, kMaxArgumentDepth) > kMaxArgumentDepth)
        return Error{"values are nested deeper than " + std::to_string(kMaxArgumentDepth) + " levels"};
    try {
        return Json::parse(text, watch);
    } catch (const std::exception& e) {
        // parse_error for malformed text, out_of_range for numbers like 1e400, and whatever else the
        // library may throw: all of them are the caller's error, never the end of the program.
        return Error{e.what()};
    } catch (...) {
        return Error{"the arguments could not be read"};
    }
}

}  // namespace tavrine
