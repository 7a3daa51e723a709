/*
 * Supplies the error texts for JSON values that do not fit a record: one names the kind found and
 * the kind expected, the other reports a text over the length limit.
 */
#include "models/record.h"

namespace tavrine::detail {

std::string json_kind(const Json& j) {
    switch (j.type()) {
        case Json::value_t::null: return "null";
        case Json::value_t::boolean: return "boolean";
        // The JSON library keeps signed and unsigned integers as separate types; both read as
        // "integer" in a message.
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

namespace {

// UTF-8 characters: every byte but the continuation bytes starts one.
std::size_t characters(const std::string& text) {
    // Counts characters, not bytes: "é" is 0xC3 0xA9, and only 0xC3 counts, so it adds 1.
    std::size_t count = 0;
    for (const char c : text) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return count;
}

// The type test must come first, because get_ref throws on a value that is not a string. A text of
// exactly kMaxTextLength characters passes.
bool too_long(const Json& j) { return j.is_string() && characters(j.get_ref<const std::string&>()) > kMaxTextLength; }

}  // namespace

// Looks at the value itself and, for a list, at its direct items. An empty result means no text
// among them is over the limit.
std::optional<Error> text_bound_error(const Json& j) {
    bool found = too_long(j);
    if (j.is_array())
        for (const Json& item : j) found = found || too_long(item);
    if (!found) return std::nullopt;
    return Error{"Text is too long: a text may hold at most " + std::to_string(kMaxTextLength) + " characters"};
}

}  // namespace tavrine::detail
