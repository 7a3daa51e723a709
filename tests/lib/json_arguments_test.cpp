#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "lib/json.h"

namespace tavrine {
namespace {

// Every kind of value is built as what it is, in the order its keys came.
TEST(ArgumentText, EveryKindOfValueIsBuiltAsSent) {
    auto r = parse_arguments(
        R"({"n": null, "t": true, "f": false, "neg": -5, "big": 18446744073709551615, "x": 1.5,)"
        R"( "s": "text", "l": [1, "a", null], "o": {"z": 1, "a": 2}})");
    ASSERT_TRUE(r.ok()) << r.error();
    const Json& j = *r;
    EXPECT_EQ(j.dump(), R"({"n":null,"t":true,"f":false,"neg":-5,"big":18446744073709551615,"x":1.5,)"
                        R"("s":"text","l":[1,"a",null],"o":{"z":1,"a":2}})");
    EXPECT_TRUE(j["n"].is_null());
    EXPECT_TRUE(j["t"].is_boolean());
    EXPECT_TRUE(j["neg"].is_number_integer() && !j["neg"].is_number_unsigned());
    EXPECT_TRUE(j["big"].is_number_unsigned());
    EXPECT_TRUE(j["x"].is_number_float());
    EXPECT_TRUE(j["s"].is_string());
    // A text that is only a value is that value.
    for (const char* text : {"null", "true", "false", "-7", "7", "2.25", "\"s\"", "[]", "{}"}) {
        auto v = parse_arguments(text);
        ASSERT_TRUE(v.ok()) << text;
        EXPECT_EQ(v->dump(), text);
    }
    auto f = parse_arguments("2.0");
    ASSERT_TRUE(f.ok());
    EXPECT_TRUE(f->is_number_float());
    EXPECT_EQ(f->get<double>(), 2.0);
}

TEST(ArgumentText, TextThatCannotBeReadIsTheReadersError) {
    auto bad = parse_arguments(R"({"a": 1,)");
    ASSERT_FALSE(bad.ok());
    EXPECT_EQ(bad.error().rfind("[json.exception.parse_error.101] parse error at line 1, column 9", 0), 0u) << bad.error();
    auto huge = parse_arguments(R"({"a": 1e400})");
    ASSERT_FALSE(huge.ok());
    EXPECT_NE(huge.error().find("number overflow"), std::string::npos) << huge.error();
    auto empty = parse_arguments("");
    ASSERT_FALSE(empty.ok());
    EXPECT_EQ(empty.error().rfind("[json.exception.parse_error.101]", 0), 0u) << empty.error();
    auto deep = parse_arguments(std::string(257, '[') + std::string(257, ']'));
    ASSERT_FALSE(deep.ok());
    EXPECT_EQ(deep.error(), "values are nested deeper than 256 levels");
    auto deepest = parse_arguments(std::string(256, '[') + std::string(256, ']'));
    ASSERT_TRUE(deepest.ok()) << deepest.error();
}

// Only the kept keys of the outer object are built, scalars and nested values alike; what lies inside a
// kept value is built whole, whatever its keys are called.
TEST(ArgumentText, OnlyTheKeptOuterKeysAreBuilt) {
    const std::vector<std::string> keep = {"id", "payload"};
    auto r = parse_arguments(
        R"({"skip": 1, "id": 7, "other": {"id": 1, "payload": [1, {"a": {}}]}, "list": [[{"id": 2}], []],)"
        R"( "payload": {"keep": {"skip": 3}, "id": [4]}, "last": "x"})",
        &keep);
    ASSERT_TRUE(r.ok()) << r.error();
    EXPECT_EQ(r->dump(), R"({"id":7,"payload":{"keep":{"skip":3},"id":[4]}})");
    const std::vector<std::string> none;
    auto nothing = parse_arguments(R"({"a": 1, "b": {"c": 2}, "d": [3]})", &none);
    ASSERT_TRUE(nothing.ok());
    EXPECT_EQ(nothing->dump(), "{}");
    auto all = parse_arguments(R"({"a": 1, "b": {"c": 2}})");
    ASSERT_TRUE(all.ok());
    EXPECT_EQ(all->dump(), R"({"a":1,"b":{"c":2}})");
}

// The first key named twice within one record below the outer object is reported with the outer key it
// stands under; keys named twice in the outer object, or once in each of two records, are no repeat.
TEST(ArgumentText, TheFirstKeyNamedTwiceInsideARecordIsReported) {
    struct Case {
        const char* text;
        std::optional<std::pair<std::string, std::string>> duplicate;
        const char* built;
    };
    const Case cases[] = {
        {R"({"a": 1, "a": 2})", std::nullopt, R"({"a":2})"},
        {R"({"rows": [{"x": 1}, {"x": 2}]})", std::nullopt, R"({"rows":[{"x":1},{"x":2}]})"},
        {R"({"p": {"x": {"y": 1}, "y": 2}})", std::nullopt, R"({"p":{"x":{"y":1},"y":2}})"},
        {R"({"p": {"x": 1, "x": 2}})", std::pair<std::string, std::string>{"p", "x"}, R"({"p":{"x":2}})"},
        {R"({"q": 0, "p": {"a": [{"k": 1, "m": 2, "k": 3}]}, "q": 1})", std::pair<std::string, std::string>{"p", "k"},
         R"({"q":1,"p":{"a":[{"k":3,"m":2}]}})"},
        {R"({"p": {"x": 1, "y": 2, "y": 3, "x": 4}, "r": {"z": 1, "z": 2}})",
         std::pair<std::string, std::string>{"p", "y"}, R"({"p":{"x":4,"y":3},"r":{"z":2}})"},
    };
    for (const auto& c : cases) {
        std::optional<DuplicateKey> duplicate;
        auto r = parse_arguments(c.text, nullptr, &duplicate);
        ASSERT_TRUE(r.ok()) << c.text;
        EXPECT_EQ(r->dump(), c.built) << c.text;
        ASSERT_EQ(duplicate.has_value(), c.duplicate.has_value()) << c.text;
        if (duplicate) {
            EXPECT_EQ(duplicate->argument, c.duplicate->first) << c.text;
            EXPECT_EQ(duplicate->key, c.duplicate->second) << c.text;
        }
    }
    // In a record long enough to be indexed, before and after the index was built.
    std::string record = "{";
    for (int i = 0; i < 20; ++i) record += (i ? ",\"k" : "\"k") + std::to_string(i) + "\":" + std::to_string(i);
    for (const char* again : {"k3", "k19"}) {
        std::optional<DuplicateKey> duplicate;
        auto r = parse_arguments(R"({"big": )" + record + ",\"" + again + "\":99}}", nullptr, &duplicate);
        ASSERT_TRUE(r.ok());
        ASSERT_TRUE(duplicate.has_value()) << again;
        EXPECT_EQ(duplicate->key, again);
        EXPECT_EQ((*r)["big"][again], 99);
        EXPECT_EQ((*r)["big"].size(), 20u);
    }
    std::optional<DuplicateKey> none;
    auto r = parse_arguments(R"({"big": )" + record + ",\"k20\":20}}", nullptr, &none);
    ASSERT_TRUE(r.ok());
    EXPECT_FALSE(none.has_value());
    EXPECT_EQ((*r)["big"].size(), 21u);
    EXPECT_EQ((*r)["big"]["k20"], 20);
    // A key first named after the index was built is found there when it comes again.
    std::optional<DuplicateKey> later;
    auto again = parse_arguments(R"({"big": )" + record + R"(,"k20":20,"k21":21,"k20":22}})", nullptr, &later);
    ASSERT_TRUE(again.ok());
    ASSERT_TRUE(later.has_value());
    EXPECT_EQ(later->key, "k20");
    EXPECT_EQ((*again)["big"].size(), 22u);
    EXPECT_EQ((*again)["big"]["k20"], 22);
}

struct Mend {
    std::string text;
    std::string mended;
};

// Lone escaped surrogate halves become "\ufffd"; pairs, other escapes and every other text stay.
TEST(ArgumentText, LoneSurrogateEscapesAreMendedAndEverythingElseStays) {
    const Mend cases[] = {
        {"", ""},
        {R"("plain")", R"("plain")"},
        {R"("\ud800")", R"("\ufffd")"},
        {R"("\udbff")", R"("\ufffd")"},
        {R"("\uDBFF")", R"("\ufffd")"},
        {R"("\udc00")", R"("\ufffd")"},
        {R"("\udfff")", R"("\ufffd")"},
        {R"("\uDFFF")", R"("\ufffd")"},
        {R"("\ud809")", R"("\ufffd")"},
        {R"("\udaaa")", R"("\ufffd")"},
        {R"("\uDAAA")", R"("\ufffd")"},
        // Just outside the surrogates.
        {R"("\ud7ff")", R"("\ud7ff")"},
        {R"("\ue000")", R"("\ue000")"},
        {R"("\u0041")", R"("\u0041")"},
        // A pair, at either edge of both halves.
        {R"("\ud800\udc00")", R"("\ud800\udc00")"},
        {R"("\udbff\udfff")", R"("\udbff\udfff")"},
        // A high half before something that is no low half, a low half first.
        {R"("\ud800\ud800")", R"("\ufffd\ufffd")"},
        {R"("\ud800\ue000")", R"("\ufffd\ue000")"},
        {R"("\ud800\ud7ff")", R"("\ufffd\ud7ff")"},
        {R"("\udc00\ud800")", R"("\ufffd\ufffd")"},
        {R"("\ud800\udc00\udc00")", R"("\ud800\udc00\ufffd")"},
        {R"("\ud800x\udc00")", R"("\ufffdx\ufffd")"},
        {R"("a\ud800b\udfffc")", R"("a\ufffdb\ufffdc")"},
        // Not escapes of a code unit: an escaped backslash, too few or no hex digits.
        {R"("\\ud800")", R"("\\ud800")"},
        {R"("\\\ud800")", R"("\\\ufffd")"},
        {R"("\ud80")", R"("\ud80")"},
        {R"("\ud8g0")", R"("\ud8g0")"},
        {R"("\uD8G0")", R"("\uD8G0")"},
        {R"("\ud8:0")", R"("\ud8:0")"},
        {R"("\ud8/0")", R"("\ud8/0")"},
        {R"("\ud8`0")", R"("\ud8`0")"},
        {R"("\ud8@0")", R"("\ud8@0")"},
        {R"(\n\t)", R"(\n\t)"},
        // At the very end of the text, and cut off by it.
        {R"(\ud800)", R"(\ufffd)"},
        {R"(x\udc00)", R"(x\ufffd)"},
        {R"(\ud800\udc0)", R"(\ufffd\udc0)"},
        {R"(\u)", R"(\u)"},
        {R"(\)", R"(\)"},
    };
    for (const auto& c : cases) EXPECT_EQ(mend_lone_surrogates(c.text), c.mended) << c.text;
    // A mended text reads as the replacement character.
    auto r = parse_arguments(R"({"s": "a\ud83d"})");
    ASSERT_TRUE(r.ok()) << r.error();
    EXPECT_EQ((*r)["s"], "a\xEF\xBF\xBD");
}

TEST(ArgumentText, TheRefusalOfATooLargeTextNamesTheCommandAndBothSizes) {
    EXPECT_EQ(too_large_arguments("import_csv", (std::size_t{50} << 20) + (std::size_t{1} << 19)),
              "The data sent to import_csv is too large (50.5 MB; a call may send at most 32 MB)");
    EXPECT_EQ(too_large_arguments("x", kMaxArgumentBytes + 1),
              "The data sent to x is too large (32.0 MB; a call may send at most 32 MB)");
}

}  // namespace
}  // namespace tavrine
