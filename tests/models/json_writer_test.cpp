/*
 * Pins down the exact JSON text that JsonWriter produces, first value by value, then for nested
 * lists and objects, and last for whole records through to_json_text. The writer appends to one
 * buffer, which text() shows and take() hands over. Records get their keys and order from a
 * RecordFields specialization, so the Row type here stands in for any record and has one member
 * for each kind of value tested. The comparisons are made on text because parsing would hide
 * differences such as 1.0 against 1.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "models/json_writer.h"
#include "models/record.h"

namespace tavrine {
namespace {

std::string written_string(std::string_view s) {
    JsonWriter w;
    w.string(s);
    return w.take();
}

std::string written_number(double v) {
    JsonWriter w;
    w.number(v);
    return w.take();
}

TEST(JsonWriting, NumbersAreTheShortestTextAndAlwaysShowAFraction) {
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double v;
        const char* text;
    };
    // ".0" is added only when the shortest text has neither a point nor an exponent: 5 becomes
    // "5.0", but 1e21 stays "1e+21". Infinities and NaN have no JSON form and become null.
    const Case cases[] = {
        {0.0, "0.0"},          {5.0, "5.0"},         {-5.0, "-5.0"},        {0.1, "0.1"},
        {12.35, "12.35"},      {-0.0, "-0.0"},       {1e21, "1e+21"},       {1.5e-7, "1.5e-07"},
        {100.0, "100.0"},      {2.5e15, "2.5e+15"},  {123456789.25, "123456789.25"},
        // The largest amount is the same double as 90071992547409.9, the shorter text.
        {90071992547409.91, "90071992547409.9"},
        {inf, "null"},         {-inf, "null"},       {std::nan(""), "null"},
    };
    for (const auto& c : cases) EXPECT_EQ(written_number(c.v), c.text) << c.v;
    // Values written without next() or key() get no comma, so the spaces put in by raw() are all
    // that separates them.
    JsonWriter w;
    w.integer(std::numeric_limits<std::int64_t>::min());
    w.raw(" ");
    w.integer(std::numeric_limits<std::int64_t>::max());
    w.raw(" ");
    w.integer(0);
    w.raw(" ");
    w.boolean(true);
    w.raw(" ");
    w.boolean(false);
    w.raw(" ");
    w.null();
    EXPECT_EQ(w.text(), "-9223372036854775808 9223372036854775807 0 true false null");
}

TEST(JsonWriting, TextsAreEscapedAndBytesThatAreNoUtf8Replaced) {
    const std::string fffd = "\xEF\xBF\xBD";
    struct Case {
        std::string in;
        std::string out;
    };
    // Replacement goes byte by byte, not once per broken sequence: the cut-off "\xE2\x82" gives
    // two replacement characters, and an "a" after it survives. Only the quote, the backslash and
    // control characters below 0x20 are escaped; "/" and 0x7F pass unchanged. Literals such as
    // "\xC3" "a" are split because the hex escape would otherwise take in the "a", and the text
    // starting with a zero byte needs its length given.
    const Case cases[] = {
        {"", R"("")"},
        {"plain ~ text", R"("plain ~ text")"},
        {"\"q\" \\ /", R"("\"q\" \\ /")"},
        {"\n\r\t\b\f", R"("\n\r\t\b\f")"},
        {std::string("\x00\x01\x1F\x1E", 4), R"("\u0000\u0001\u001f\u001e")"},
        {"\x0B\x7F", "\"\\u000b\x7F\""},
        {" ", "\" \""},
        // Well-formed sequences of each length, at the edges of what is well formed.
        {"\xC2\x80\xDF\xBF", "\"\xC2\x80\xDF\xBF\""},
        {"\xE0\xA0\x80\xED\x9F\xBF\xEE\x80\x80\xEF\xBF\xBF", "\"\xE0\xA0\x80\xED\x9F\xBF\xEE\x80\x80\xEF\xBF\xBF\""},
        {"\xF0\x90\x80\x80\xF4\x8F\xBF\xBF", "\"\xF0\x90\x80\x80\xF4\x8F\xBF\xBF\""},
        {"\xF1\x80\x80\x80", "\"\xF1\x80\x80\x80\""},
        // Overlong forms, surrogates, past U+10FFFF, lone and cut-off bytes: each byte replaced.
        {"\xC0\x80", "\"" + fffd + fffd + "\""},
        {"\xC1\xBF", "\"" + fffd + fffd + "\""},
        {"\xE0\x9F\xBF", "\"" + fffd + fffd + fffd + "\""},
        {"\xED\xA0\x80", "\"" + fffd + fffd + fffd + "\""},
        {"\xF0\x8F\xBF\xBF", "\"" + fffd + fffd + fffd + fffd + "\""},
        {"\xF4\x90\x80\x80", "\"" + fffd + fffd + fffd + fffd + "\""},
        {"\xF5\x80\x80\x80", "\"" + fffd + fffd + fffd + fffd + "\""},
        {"\xF8\x88\x80\x80\x80", "\"" + fffd + fffd + fffd + fffd + fffd + "\""},
        {"\x80" "a", "\"" + fffd + "a\""},
        {"a\xC3", "\"a" + fffd + "\""},
        {"\xE2\x82", "\"" + fffd + fffd + "\""},
        {"\xC3" "a", "\"" + fffd + "a\""},
        {"\xE2\x82" "a", "\"" + fffd + fffd + "a\""},
        {"\xF0\x9F\x98" "a", "\"" + fffd + fffd + fffd + "a\""},
        {"r\xE9sum\xC3\xA9", "\"r" + fffd + "sum\xC3\xA9\""},
    };
    for (const auto& c : cases) EXPECT_EQ(written_string(c.in), c.out) << ::testing::PrintToString(c.in);
}

TEST(JsonWriting, CommasStandBetweenTheMembersOfEachListAndRecord) {
    // The text handed to the constructor does not show up in the result.
    JsonWriter w(std::string("left over"));
    w.begin_object();
    w.key("a");
    w.begin_array();
    w.end_array();
    w.key("b");
    w.begin_array();
    // Elements of a list need next() before each of them, the first included, where it writes no
    // comma. In an object key() does this work.
    w.next();
    w.integer(1);
    w.next();
    w.begin_object();
    w.end_object();
    w.next();
    w.begin_array();
    w.next();
    w.integer(2);
    w.end_array();
    w.end_array();
    // Closing the inner lists returns to the state of the outer object, so this key gets its
    // comma. Keys are escaped like other texts.
    w.key("c\"d");
    w.begin_object();
    w.key("e");
    w.null();
    w.end_object();
    w.key("f");
    w.raw("[1,2]");
    w.end_object();
    EXPECT_EQ(w.take(), R"({"a":[],"b":[1,{},[2]],"c\"d":{"e":null},"f":[1,2]})");
}

struct Row {
    std::int64_t id;
    int small;
    std::string name;
    std::optional<double> amount;
    bool flag;
    std::vector<std::string> tags;
    Json extra;
    PrewrittenJson written;
};

}  // namespace

// The specialization has to stand in tavrine itself, so the unnamed namespace is closed before it
// and reopened after. It must also come before the first use of Row as a record.
template <>
struct RecordFields<Row> {
    static constexpr auto fields = std::make_tuple(
        field("id", &Row::id), field("small", &Row::small), field("name", &Row::name), field("amount", &Row::amount),
        field("flag", &Row::flag), field("tags", &Row::tags), field("extra", &Row::extra),
        field("written", &Row::written));
};

namespace {

TEST(JsonWriting, ARecordIsWrittenInTheOrderOfItsFields) {
    Row row{-3, 7, "n\xFF", std::nullopt, true, {"x", "y"}, Json::parse(R"({"b":1,"a":"\u00e9"})"),
            PrewrittenJson{"[true]"}};
    EXPECT_EQ(to_json_text(row),
              "{\"id\":-3,\"small\":7,\"name\":\"n\xEF\xBF\xBD\",\"amount\":null,\"flag\":true,\"tags\":[\"x\",\"y\"],"
              "\"extra\":{\"b\":1,\"a\":\"\xC3\xA9\"},\"written\":[true]}");
    row.amount = 1.0;
    row.flag = false;
    row.tags.clear();
    // A broken byte inside a Json value is replaced just as in a plain text member. The cleared
    // tags give [], whereas an empty optional gives null.
    row.extra = Json(std::string("bad \xFF"));
    EXPECT_EQ(to_json_text(row),
              "{\"id\":-3,\"small\":7,\"name\":\"n\xEF\xBF\xBD\",\"amount\":1.0,\"flag\":false,\"tags\":[],"
              "\"extra\":\"bad \xEF\xBF\xBD\",\"written\":[true]}");
    EXPECT_EQ(to_json_text(std::vector<std::optional<std::int64_t>>{1, std::nullopt, 3}), "[1,null,3]");
    EXPECT_EQ(to_json(std::vector<int>{4, 5}), Json::parse("[4,5]"));
}

}  // namespace
}  // namespace tavrine
