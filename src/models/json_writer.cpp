/*
 * Builds JSON by appending to one string as the calls come in. Each open object or array has a
 * flag on first_: begin pushes it, key or next reads it to decide on a comma, and end pops it. The
 * order of calls is not checked, so the caller must call key before each object value, next before
 * each array element, and close what it opened.
 */
#include "models/json_writer.h"

#include <charconv>
#include <cmath>

namespace tavrine {

namespace {

// Length of the valid UTF-8 sequence starting at s[i], or 0 when it is not valid.
std::size_t utf8_sequence_length(std::string_view s, std::size_t i) {
    // char may be signed, and a byte such as 0xE2 would then be negative and fail the comparisons
    // and shifts below.
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char c = byte(i);
    // The lead byte gives the length: 0xE2 >> 4 is 0xE, so 3. A continuation byte such as 0x80
    // matches no pattern and gives 0.
    std::size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
    // Has to come before the loop, which would otherwise read past the end of a text cut off in
    // mid-character.
    if (n == 0 || i + n > s.size()) return 0;
    for (std::size_t k = 1; k < n; ++k)
        if ((byte(i + k) & 0xC0) != 0x80) return 0;
    if (n == 2 && c < 0xC2) return 0;  // overlong
    if (n == 3) {
        unsigned char c1 = byte(i + 1);
        if ((c == 0xE0 && c1 < 0xA0) || (c == 0xED && c1 >= 0xA0)) return 0;  // overlong, surrogate
    }
    if (n == 4) {
        unsigned char c1 = byte(i + 1);
        // Rejects overlong forms below U+10000 and values above U+10FFFF.
        if ((c == 0xF0 && c1 < 0x90) || c > 0xF4 || (c == 0xF4 && c1 >= 0x90)) return 0;
    }
    return n;
}

}  // namespace

void JsonWriter::null() { out_ += "null"; }
void JsonWriter::boolean(bool v) { out_ += v ? "true" : "false"; }

void JsonWriter::integer(std::int64_t v) {
    // The longest value, -9223372036854775808, takes 20 characters. to_chars writes no terminator,
    // so the length comes from res.ptr.
    char buf[24];
    auto res = std::to_chars(buf, buf + sizeof buf, v);
    out_.append(buf, res.ptr);
}

void JsonWriter::number(double v) {
    if (!std::isfinite(v)) {
        null();
        return;
    }
    char buf[32];
    auto res = std::to_chars(buf, buf + sizeof buf, v);
    std::string_view text(buf, static_cast<std::size_t>(res.ptr - buf));
    out_ += text;
    // Keep doubles recognisable as numbers with a fraction ("5.0"), the way the pages expect amounts.
    if (text.find_first_of(".eE") == std::string_view::npos) out_ += ".0";
}

void JsonWriter::string(std::string_view s) {
    static const char* hex = "0123456789abcdef";
    out_ += '"';
    for (std::size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        if (c >= 0x80) {
            std::size_t n = utf8_sequence_length(s, i);
            if (n == 0) {
                out_ += "\xEF\xBF\xBD";
                // Skips one byte only, so what follows a broken character survives: 0xE2 then "A"
                // gives U+FFFD and "A".
                ++i;
            } else {
                out_.append(s.substr(i, n));
                i += n;
            }
            continue;
        }
        switch (c) {
            case '"': out_ += "\\\""; break;
            case '\\': out_ += "\\\\"; break;
            case '\n': out_ += "\\n"; break;
            case '\r': out_ += "\\r"; break;
            case '\t': out_ += "\\t"; break;
            case '\b': out_ += "\\b"; break;
            case '\f': out_ += "\\f"; break;
            default:
                if (c < 0x20) {
                    out_ += "\\u00";
                    out_ += hex[c >> 4];
                    out_ += hex[c & 0xF];
                } else {
                    out_ += static_cast<char>(c);
                }
        }
        ++i;
    }
    out_ += '"';
}

void JsonWriter::raw(std::string_view json) { out_ += json; }

void JsonWriter::begin_object() {
    out_ += '{';
    first_.push_back(true);
}

void JsonWriter::key(std::string_view k) {
    if (!first_.back()) out_ += ',';
    // Cleared before the value is written, so a nested container, which pushes and pops its own
    // flag, leaves this one ready for the next comma.
    first_.back() = false;
    string(k);
    out_ += ':';
}

void JsonWriter::end_object() {
    first_.pop_back();
    out_ += '}';
}

void JsonWriter::begin_array() {
    out_ += '[';
    first_.push_back(true);
}

void JsonWriter::next() {
    if (!first_.back()) out_ += ',';
    first_.back() = false;
}

void JsonWriter::end_array() {
    first_.pop_back();
    out_ += ']';
}

}  // namespace tavrine
