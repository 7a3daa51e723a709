/*
 * Changes letter case and trims white space by walking UTF-8 text one code point at a time. The
 * case functions share one loop: decode_at reads a code point, a mapping function picks its
 * replacement, and encode appends the result as UTF-8. Upper-casing looks in a table of
 * multi-letter results first and then asks the C library; lower-casing handles its one special
 * letter in code. Trimming uses the same decoder but returns a view into the text it was given.
 * Malformed bytes are kept throughout.
 */
#include "lib/text_case.h"

#include <locale.h>
#include <wctype.h>

#include <algorithm>
#include <cstdint>
#include <iterator>

namespace tavrine {

namespace {

// Lies above 0x10FFFF, the highest code point, so it cannot be mistaken for a decoded character.
constexpr char32_t kInvalid = 0xFFFFFFFF;

// One step of UTF-8 decoding: the code point at `pos` and its length in bytes. A byte that does not
// start a well-formed sequence decodes as kInvalid with length 1, so it can be copied through as it is.
char32_t decode_at(std::string_view s, std::size_t pos, std::size_t& length) {
    // The cast matters where char is signed: a byte such as 0xE2 would otherwise turn negative and
    // fail the lead-byte tests.
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned char lead = byte(pos);
    // Stays 1 on every failure path, so the caller steps over one bad byte and tries again at the
    // next.
    length = 1;
    if (lead < 0x80) return lead;
    std::size_t need;
    char32_t cp;
    char32_t min;
    if ((lead & 0xE0) == 0xC0) {
        // `need` counts the bytes after the lead, `cp` starts with the lead's payload bits, and
        // `min` is the smallest value that really needs this length.
        need = 1, cp = lead & 0x1F, min = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        need = 2, cp = lead & 0x0F, min = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        need = 3, cp = lead & 0x07, min = 0x10000;
    } else {
        return kInvalid;
    }
    if (pos + need >= s.size()) return kInvalid;  // the sequence is cut off
    // Each continuation byte adds six bits. For E2 82 AC, cp goes from 0x2 to 0x82 and then to
    // 0x20AC, the euro sign.
    for (std::size_t i = 1; i <= need; ++i) {
        const unsigned char c = byte(pos + i);
        if ((c & 0xC0) != 0x80) return kInvalid;
        cp = (cp << 6) | (c & 0x3F);
    }
    // Rejects overlong forms (C0 80 would give 0, below the minimum of 0x80), values past the end
    // of Unicode, and the surrogate range.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return kInvalid;
    length = need + 1;
    return cp;
}

// The inverse of decode_at for valid code points; it does no checking of its own. For example,
// 0xDF becomes C3 9F: 0xDF >> 6 is 3, and its low six bits are 0x1F.
void encode(char32_t cp, std::string& out) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// The Unicode White_Space property (PropList.txt); it is short and stable, so it is listed here.
bool is_white_space(char32_t cp) {
    return (cp >= 0x09 && cp <= 0x0D) || cp == 0x20 || cp == 0x85 || cp == 0xA0 || cp == 0x1680 ||
           (cp >= 0x2000 && cp <= 0x200A) || cp == 0x2028 || cp == 0x2029 || cp == 0x202F || cp == 0x205F ||
           cp == 0x3000;
}

// The case tables of the C.UTF-8 locale cover all of Unicode and do not depend on the user's
// language settings (a Turkish locale must not turn "inr" into "İNR").
locale_t unicode_ctype() {
    // Created once, on first use, and kept for the life of the process. newlocale returns null if
    // the locale is unavailable; the callers test for that and then leave non-ASCII letters
    // without a special entry unchanged.
    static const locale_t loc = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    return loc;
}

// Letters whose upper case is more than one character (SpecialCasing.txt, the unconditional
// entries): "ß" becomes "SS", the ligature "ﬁ" becomes "FI". Sorted by code point.
struct MultiUpper {
    char32_t cp;
    char32_t upper[3];  // unused places are 0
};

// Must stay sorted by `cp`, because multi_upper searches it by halves; an entry out of order could
// be missed.
constexpr MultiUpper kMultiUpper[] = {
    {0x00DF, {0x0053, 0x0053, 0x0000}}, {0x0149, {0x02BC, 0x004E, 0x0000}}, {0x01F0, {0x004A, 0x030C, 0x0000}},
    {0x0390, {0x0399, 0x0308, 0x0301}}, {0x03B0, {0x03A5, 0x0308, 0x0301}}, {0x0587, {0x0535, 0x0552, 0x0000}},
    {0x1E96, {0x0048, 0x0331, 0x0000}}, {0x1E97, {0x0054, 0x0308, 0x0000}}, {0x1E98, {0x0057, 0x030A, 0x0000}},
    {0x1E99, {0x0059, 0x030A, 0x0000}}, {0x1E9A, {0x0041, 0x02BE, 0x0000}}, {0x1F50, {0x03A5, 0x0313, 0x0000}},
    {0x1F52, {0x03A5, 0x0313, 0x0300}}, {0x1F54, {0x03A5, 0x0313, 0x0301}}, {0x1F56, {0x03A5, 0x0313, 0x0342}},
    {0x1F80, {0x1F08, 0x0399, 0x0000}}, {0x1F81, {0x1F09, 0x0399, 0x0000}}, {0x1F82, {0x1F0A, 0x0399, 0x0000}},
    {0x1F83, {0x1F0B, 0x0399, 0x0000}}, {0x1F84, {0x1F0C, 0x0399, 0x0000}}, {0x1F85, {0x1F0D, 0x0399, 0x0000}},
    {0x1F86, {0x1F0E, 0x0399, 0x0000}}, {0x1F87, {0x1F0F, 0x0399, 0x0000}}, {0x1F88, {0x1F08, 0x0399, 0x0000}},
    {0x1F89, {0x1F09, 0x0399, 0x0000}}, {0x1F8A, {0x1F0A, 0x0399, 0x0000}}, {0x1F8B, {0x1F0B, 0x0399, 0x0000}},
    {0x1F8C, {0x1F0C, 0x0399, 0x0000}}, {0x1F8D, {0x1F0D, 0x0399, 0x0000}}, {0x1F8E, {0x1F0E, 0x0399, 0x0000}},
    {0x1F8F, {0x1F0F, 0x0399, 0x0000}}, {0x1F90, {0x1F28, 0x0399, 0x0000}}, {0x1F91, {0x1F29, 0x0399, 0x0000}},
    {0x1F92, {0x1F2A, 0x0399, 0x0000}}, {0x1F93, {0x1F2B, 0x0399, 0x0000}}, {0x1F94, {0x1F2C, 0x0399, 0x0000}},
    {0x1F95, {0x1F2D, 0x0399, 0x0000}}, {0x1F96, {0x1F2E, 0x0399, 0x0000}}, {0x1F97, {0x1F2F, 0x0399, 0x0000}},
    {0x1F98, {0x1F28, 0x0399, 0x0000}}, {0x1F99, {0x1F29, 0x0399, 0x0000}}, {0x1F9A, {0x1F2A, 0x0399, 0x0000}},
    {0x1F9B, {0x1F2B, 0x0399, 0x0000}}, {0x1F9C, {0x1F2C, 0x0399, 0x0000}}, {0x1F9D, {0x1F2D, 0x0399, 0x0000}},
    {0x1F9E, {0x1F2E, 0x0399, 0x0000}}, {0x1F9F, {0x1F2F, 0x0399, 0x0000}}, {0x1FA0, {0x1F68, 0x0399, 0x0000}},
    {0x1FA1, {0x1F69, 0x0399, 0x0000}}, {0x1FA2, {0x1F6A, 0x0399, 0x0000}}, {0x1FA3, {0x1F6B, 0x0399, 0x0000}},
    {0x1FA4, {0x1F6C, 0x0399, 0x0000}}, {0x1FA5, {0x1F6D, 0x0399, 0x0000}}, {0x1FA6, {0x1F6E, 0x0399, 0x0000}},
    {0x1FA7, {0x1F6F, 0x0399, 0x0000}}, {0x1FA8, {0x1F68, 0x0399, 0x0000}}, {0x1FA9, {0x1F69, 0x0399, 0x0000}},
    {0x1FAA, {0x1F6A, 0x0399, 0x0000}}, {0x1FAB, {0x1F6B, 0x0399, 0x0000}}, {0x1FAC, {0x1F6C, 0x0399, 0x0000}},
    {0x1FAD, {0x1F6D, 0x0399, 0x0000}}, {0x1FAE, {0x1F6E, 0x0399, 0x0000}}, {0x1FAF, {0x1F6F, 0x0399, 0x0000}},
    {0x1FB2, {0x1FBA, 0x0399, 0x0000}}, {0x1FB3, {0x0391, 0x0399, 0x0000}}, {0x1FB4, {0x0386, 0x0399, 0x0000}},
    {0x1FB6, {0x0391, 0x0342, 0x0000}}, {0x1FB7, {0x0391, 0x0342, 0x0399}}, {0x1FBC, {0x0391, 0x0399, 0x0000}},
    {0x1FC2, {0x1FCA, 0x0399, 0x0000}}, {0x1FC3, {0x0397, 0x0399, 0x0000}}, {0x1FC4, {0x0389, 0x0399, 0x0000}},
    {0x1FC6, {0x0397, 0x0342, 0x0000}}, {0x1FC7, {0x0397, 0x0342, 0x0399}}, {0x1FCC, {0x0397, 0x0399, 0x0000}},
    {0x1FD2, {0x0399, 0x0308, 0x0300}}, {0x1FD3, {0x0399, 0x0308, 0x0301}}, {0x1FD6, {0x0399, 0x0342, 0x0000}},
    {0x1FD7, {0x0399, 0x0308, 0x0342}}, {0x1FE2, {0x03A5, 0x0308, 0x0300}}, {0x1FE3, {0x03A5, 0x0308, 0x0301}},
    {0x1FE4, {0x03A1, 0x0313, 0x0000}}, {0x1FE6, {0x03A5, 0x0342, 0x0000}}, {0x1FE7, {0x03A5, 0x0308, 0x0342}},
    {0x1FF2, {0x1FFA, 0x0399, 0x0000}}, {0x1FF3, {0x03A9, 0x0399, 0x0000}}, {0x1FF4, {0x038F, 0x0399, 0x0000}},
    {0x1FF6, {0x03A9, 0x0342, 0x0000}}, {0x1FF7, {0x03A9, 0x0342, 0x0399}}, {0x1FFC, {0x03A9, 0x0399, 0x0000}},
    {0xFB00, {0x0046, 0x0046, 0x0000}}, {0xFB01, {0x0046, 0x0049, 0x0000}}, {0xFB02, {0x0046, 0x004C, 0x0000}},
    {0xFB03, {0x0046, 0x0046, 0x0049}}, {0xFB04, {0x0046, 0x0046, 0x004C}}, {0xFB05, {0x0053, 0x0054, 0x0000}},
    {0xFB06, {0x0053, 0x0054, 0x0000}}, {0xFB13, {0x0544, 0x0546, 0x0000}}, {0xFB14, {0x0544, 0x0535, 0x0000}},
    {0xFB15, {0x0544, 0x053B, 0x0000}}, {0xFB16, {0x054E, 0x0546, 0x0000}}, {0xFB17, {0x0544, 0x053D, 0x0000}},
};

// Returns the entry for exactly this code point, or null. lower_bound gives the first entry not
// below `cp`, so the equality test is needed to turn away a mere neighbour.
const MultiUpper* multi_upper(char32_t cp) {
    const auto* end = std::end(kMultiUpper);
    const auto* it = std::lower_bound(std::begin(kMultiUpper), end, cp,
                                      [](const MultiUpper& m, char32_t c) { return m.cp < c; });
    return it != end && it->cp == cp ? it : nullptr;
}

// Runs `map` on each well-formed code point and lets it append as many characters as it needs.
template <class Map>
std::string map_code_points(std::string_view text, Map map) {
    std::string out;
    // Only a first guess, as the result can outgrow the input: U+0390 takes two bytes, and its
    // three upper-case characters take six.
    out.reserve(text.size());
    for (std::size_t pos = 0; pos < text.size();) {
        std::size_t length;
        const char32_t cp = decode_at(text, pos, length);
        // Copies the raw byte instead of encoding it, since kInvalid is not a character.
        if (cp == kInvalid) out += text[pos];
        else map(cp, out);
        pos += length;
    }
    return out;
}

void upper_into(char32_t cp, std::string& out) {
    // ASCII is settled by arithmetic, without the table or the locale.
    if (cp < 0x80) return encode((cp >= 'a' && cp <= 'z') ? cp - 'a' + 'A' : cp, out);
    // The table has to come before towupper_l, which can return only one character for each one
    // given.
    if (const MultiUpper* m = multi_upper(cp)) {
        // Appends in table order and skips the zero padding: 0xDF gives 0x53, 0x53 and nothing for
        // the third place.
        for (char32_t u : m->upper)
            if (u != 0) encode(u, out);
        return;
    }
    const locale_t loc = unicode_ctype();
    encode(loc ? static_cast<char32_t>(towupper_l(static_cast<wint_t>(cp), loc)) : cp, out);
}

// Follows upper_into, but needs no table because only one letter expands.
void lower_into(char32_t cp, std::string& out) {
    if (cp < 0x80) return encode((cp >= 'A' && cp <= 'Z') ? cp - 'A' + 'a' : cp, out);
    // The one letter whose lower case is two characters: "İ" keeps its dot as a combining mark,
    // so it never lower-cases to a plain "i".
    if (cp == 0x0130) {
        // Two bytes in, C4 B0, become three bytes out, 69 CC 87.
        encode('i', out);
        encode(0x0307, out);
        return;
    }
    const locale_t loc = unicode_ctype();
    encode(loc ? static_cast<char32_t>(towlower_l(static_cast<wint_t>(cp), loc)) : cp, out);
}

}  // namespace

// Goes through the whole text forwards, noting where the first character to keep starts and where
// the latest one ends; white space between them stays. The result points into the caller's buffer,
// so that buffer must outlive it.
std::string_view trim_white_space(std::string_view text) {
    // text.size() stands for "nothing found yet"; no real position can equal it, since `pos` stays
    // below it in the loop.
    std::size_t begin = text.size();
    std::size_t end = 0;
    for (std::size_t pos = 0; pos < text.size();) {
        std::size_t length;
        const char32_t cp = decode_at(text, pos, length);
        // Malformed bytes count as text, so they are never trimmed away.
        if (cp == kInvalid || !is_white_space(cp)) {
            if (begin == text.size()) begin = pos;
            // For " a b " begin settles at 1 while end moves to 2 and then 4, leaving "a b".
            end = pos + length;
        }
        pos += length;
    }
    // Reached with empty text or with nothing but white space, where end is still 0.
    if (begin >= end) return text.substr(0, 0);
    return text.substr(begin, end - begin);
}

// Not reversible: "ß" becomes "SS", which to_lower turns into "ss".
std::string to_upper(std::string_view text) { return map_code_points(text, upper_into); }
std::string to_lower(std::string_view text) { return map_code_points(text, lower_into); }

// Compares byte by byte and folds only A to Z, so "É" and "é" differ.
bool equal_ignoring_ascii_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto fold = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
        if (fold(a[i]) != fold(b[i])) return false;
    }
    return true;
}

}  // namespace tavrine
