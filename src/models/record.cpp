#include "models/record.h"

namespace tavrine::detail {

std::string json_kind(const Json& j) {
    switch (j.type()) {
        case Json::value_t::null: return "null";
        case Json::value_t::boolean: return "boolean";
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned: return "integer";
        case Json::value_t::number_float: return "floating point number";
        case Json::value_t::string: return "string";
        case Json::value_t::array: return "a list";
        case Json::value_t::object: return "a record";
        default: return "an unsupported value";
    }
}

// The value itself is never repeated: it may be a PIN or another secret.
std::string invalid_type(const Json& j, std::string_view expected) {
    return "invalid type: " + json_kind(j) + ", expected " + std::string(expected);
}

}  // namespace tavrine::detail
