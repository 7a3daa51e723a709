#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "lib/text_case.h"

namespace tavrine {
namespace {

struct CaseMapping {
    std::string text;
    std::string upper;
    std::string lower;
};

// Every length of UTF-8 sequence, ASCII at the edges of the alphabet, letters of other scripts mapped
// through the Unicode tables, and the letters whose other case is more than one character.
TEST(TextCase, LettersOfEveryScriptChangeCaseAndOtherCharactersStay) {
    const CaseMapping cases[] = {
        {"", "", ""},
        {"inr", "INR", "inr"},
        {"AZaz", "AZAZ", "azaz"},
        // The characters just outside both ASCII alphabets stay as they are.
        {"@[`{", "@[`{", "@[`{"},
        {"0-9_ ~", "0-9_ ~", "0-9_ ~"},
        {"\x7F", "\x7F", "\x7F"},
        // Two bytes: Latin-1, Greek, Cyrillic.
        {"\xC3\xA9", "\xC3\x89", "\xC3\xA9"},             // é É
        {"\xC3\x89", "\xC3\x89", "\xC3\xA9"},             // É é
        {"\xC3\xBF", "\xC5\xB8", "\xC3\xBF"},             // ÿ Ÿ (three bytes apart in code points)
        {"\xCE\xB1\xCF\x89", "\xCE\x91\xCE\xA9", "\xCE\xB1\xCF\x89"},  // αω ΑΩ
        {"\xD0\x96\xD0\xB6", "\xD0\x96\xD0\x96", "\xD0\xB6\xD0\xB6"},  // Жж
        // Three bytes: a fullwidth letter, and the euro sign, which has no case.
        {"\xEF\xBD\x81", "\xEF\xBC\xA1", "\xEF\xBD\x81"},  // ａ Ａ
        {"\xE2\x82\xAC", "\xE2\x82\xAC", "\xE2\x82\xAC"},  // €
        // Four bytes: Deseret letters, which have case, and an emoji, which has none.
        {"\xF0\x90\x90\xA8", "\xF0\x90\x90\x80", "\xF0\x90\x90\xA8"},  // 𐐨 𐐀
        {"\xF0\x90\x90\x80", "\xF0\x90\x90\x80", "\xF0\x90\x90\xA8"},
        {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
        // Upper case of more than one character.
        {"stra\xC3\x9F" "e", "STRASSE", "stra\xC3\x9F" "e"},                   // ß
        {"\xEF\xAC\x81", "FI", "\xEF\xAC\x81"},                               // ﬁ
        {"\xEF\xAC\x83", "FFI", "\xEF\xAC\x83"},                              // ﬃ
        {"\xC5\x89", "\xCA\xBCN", "\xC5\x89"},                                // ŉ -> ʼN
        {"\xCE\x90", "\xCE\x99\xCC\x88\xCC\x81", "\xCE\x90"},                  // ΐ -> Ϊ́
        {"\xE1\xBE\xB3", "\xCE\x91\xCE\x99", "\xE1\xBE\xB3"},                  // ᾳ -> ΑΙ
        {"\xEF\xAC\x97", "\xD5\x84\xD4\xBD", "\xEF\xAC\x97"},                  // ﬗ, the last of the list
        // The one lower case of two characters: İ keeps its dot as a combining mark.
        {"\xC4\xB0", "\xC4\xB0", "i\xCC\x87"},
        // A dotless ı upper-cases to a plain I, independent of any Turkish setting.
        {"\xC4\xB1", "I", "\xC4\xB1"},
        {"\xC3\xA9t\xC3\xA9 2024", "\xC3\x89T\xC3\x89 2024", "\xC3\xA9t\xC3\xA9 2024"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(to_upper(c.text), c.upper) << c.text;
        EXPECT_EQ(to_lower(c.text), c.lower) << c.text;
    }
}

// Bytes that do not form a well-formed sequence pass through one by one, and what follows them is still
// read as text: a lone continuation byte, a lead byte cut off by the end or by a byte that continues
// nothing, overlong forms, encoded surrogates, values past U+10FFFF, and bytes that lead nothing.
TEST(TextCase, BytesThatAreNoUtf8PassThroughUnchanged) {
    const CaseMapping cases[] = {
        {"\x80" "a", "\x80" "A", "\x80" "a"},
        {"a\xC3", "A\xC3", "a\xC3"},                       // cut off by the end
        {"\xE2\x82", "\xE2\x82", "\xE2\x82"},
        {"\xF0\x90\x90", "\xF0\x90\x90", "\xF0\x90\x90"},
        {"\xC3" "a", "\xC3" "A", "\xC3" "a"},               // a lead byte followed by a letter
        {"\xE2\x82" "a", "\xE2\x82" "A", "\xE2\x82" "a"},
        {"\xF0\x90\x90" "a", "\xF0\x90\x90" "A", "\xF0\x90\x90" "a"},
        {"\xC1\xA1", "\xC1\xA1", "\xC1\xA1"},               // overlong "a"
        {"\xC0\x81", "\xC0\x81", "\xC0\x81"},
        {"\xC1\xBF", "\xC1\xBF", "\xC1\xBF"},               // overlong U+007F, the last below two bytes
        {"\xE0\x81\xA1", "\xE0\x81\xA1", "\xE0\x81\xA1"},   // overlong "a" in three bytes
        {"\xE0\x9F\xBF", "\xE0\x9F\xBF", "\xE0\x9F\xBF"},   // overlong U+07FF
        {"\xF0\x8F\xBF\xBF", "\xF0\x8F\xBF\xBF", "\xF0\x8F\xBF\xBF"},  // overlong U+FFFF
        {"\xED\xA0\x80", "\xED\xA0\x80", "\xED\xA0\x80"},   // U+D800
        {"\xED\xBF\xBF", "\xED\xBF\xBF", "\xED\xBF\xBF"},   // U+DFFF
        {"\xF4\x90\x80\x80", "\xF4\x90\x80\x80", "\xF4\x90\x80\x80"},  // U+110000
        {"\xF8\x88\x80\x80\x80", "\xF8\x88\x80\x80\x80", "\xF8\x88\x80\x80\x80"},
        {"\xFF" "b\xFE", "\xFF" "B\xFE", "\xFF" "b\xFE"},
        // A lone continuation byte in front of a letter that has case.
        {"\xA9\xC3\xA9", "\xA9\xC3\x89", "\xA9\xC3\xA9"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(to_upper(c.text), c.upper) << ::testing::PrintToString(c.text);
        EXPECT_EQ(to_lower(c.text), c.lower) << ::testing::PrintToString(c.text);
    }
    // The characters just inside the bounds of well-formed UTF-8 are read as characters: the smallest
    // of each length, the last before and the first after the surrogates, and U+10FFFF.
    EXPECT_EQ(to_upper("\xC2\x80\xE0\xA0\x80\xF0\x90\x80\x80\xED\x9F\xBF\xEE\x80\x80\xF4\x8F\xBF\xBF"),
              "\xC2\x80\xE0\xA0\x80\xF0\x90\x80\x80\xED\x9F\xBF\xEE\x80\x80\xF4\x8F\xBF\xBF");
}

struct Trim {
    std::string text;
    std::string trimmed;
};

TEST(TextCase, TrimmingDropsUnicodeWhiteSpaceFromBothEndsOnly) {
    const Trim cases[] = {
        {"", ""},
        {"inr", "inr"},
        {"  inr\t\n", "inr"},
        {"\x09\x0A\x0B\x0C\x0D x \x0D", "x"},
        // The controls next to the blanks are no white space.
        {"\x08" "x\x0E", "\x08" "x\x0E"},
        {"\x1F" "x\x21", "\x1F" "x\x21"},
        {" a b ", "a b"},
        // Next line, no-break space, ogham space mark, the spaces U+2000..U+200A, line and paragraph
        // separators, the narrow no-break and medium mathematical spaces, and the ideographic space.
        {"\xC2\x85" "x\xC2\xA0", "x"},
        {"\xE1\x9A\x80" "x\xE2\x80\x80", "x"},
        {"\xE2\x80\x8A" "x\xE2\x80\xA8", "x"},
        {"\xE2\x80\xA9" "x\xE2\x80\xAF", "x"},
        {"\xE2\x81\x9F" "x\xE3\x80\x80", "x"},
        // Their neighbours are not white space: U+0084, U+00A1, U+1FFF, U+200B (zero-width space),
        // U+2027, U+202A, U+202E, U+2030, U+205E, U+2060, U+2FFF, U+3001.
        {"\xC2\x84" "x\xC2\xA1", "\xC2\x84" "x\xC2\xA1"},
        {"\xE1\xBF\xBF" "x\xE2\x80\x8B", "\xE1\xBF\xBF" "x\xE2\x80\x8B"},
        {"\xE2\x80\xA7" "x\xE2\x80\xAA", "\xE2\x80\xA7" "x\xE2\x80\xAA"},
        {"\xE2\x80\xAE" "x\xE2\x80\xB0", "\xE2\x80\xAE" "x\xE2\x80\xB0"},
        {"\xE2\x81\x9E" "x\xE2\x81\xA0", "\xE2\x81\x9E" "x\xE2\x81\xA0"},
        {"\xE2\xBF\xBF" "x\xE3\x80\x81", "\xE2\xBF\xBF" "x\xE3\x80\x81"},
        {"\xE1\x9A\x81", "\xE1\x9A\x81"},
        // Nothing but white space leaves nothing.
        {" ", ""},
        {" \t\xC2\xA0\xE3\x80\x80 ", ""},
        // A byte that is no UTF-8 is kept, and so is a character whose white-space form is cut off.
        {" \xFF ", "\xFF"},
        {" \xC2", "\xC2"},
        {"\xE3\x80 x", "\xE3\x80 x"},
        // A multi-byte character at the end is kept whole.
        {" \xC3\xA9", "\xC3\xA9"},
        {"\xF0\x9F\x98\x80 ", "\xF0\x9F\x98\x80"},
    };
    for (const auto& c : cases) EXPECT_EQ(trim_white_space(c.text), c.trimmed) << ::testing::PrintToString(c.text);
}

TEST(TextCase, AsciiLettersCompareWithoutRegardToCase) {
    struct Compare {
        std::string_view a, b;
        bool equal;
    };
    const Compare cases[] = {
        {"", "", true},
        {"INR", "inr", true},
        {"AzZa", "aZzA", true},
        {"inr", "inrx", false},
        {"inrx", "inr", false},
        {"inr", "ins", false},
        {"binr", "ainr", false},
        // The characters just outside the two alphabets are no letters.
        {"@", "`", false},
        {"[", "{", false},
        // Only ASCII letters fold.
        {"\xC3\xA9", "\xC3\x89", false},
    };
    for (const auto& c : cases) EXPECT_EQ(equal_ignoring_ascii_case(c.a, c.b), c.equal) << c.a << " / " << c.b;
}

}  // namespace
}  // namespace tavrine
