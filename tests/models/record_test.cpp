/*
 * Parses short JSON texts into typed values and compares each outcome, flattened to one string,
 * with an expected text. read_as does the flattening: "ok " with the value written back as JSON,
 * or "error " with the message, so one table can hold successes and refusals side by side. Reading
 * happens while a table is being built, and the loop after it just compares. Two local record
 * types, described to the reader by their RecordFields specializations, supply a flat record and
 * one that nests it.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "models/record.h"

namespace tavrine {
namespace {

// Two required fields and an optional one. An `amount` that is missing and one that is null both
// end as an empty optional, and both are written back as null.
struct Line {
    std::int64_t id;
    std::string name;
    std::optional<double> amount;
};

// Nests records in a list and puts a list inside an optional, so that a failure deep inside has to
// carry its position out through both levels.
struct Sheet {
    bool open;
    std::vector<Line> lines;
    std::optional<std::vector<std::int64_t>> tags;
};

}  // namespace

// The unnamed namespace is closed around the specializations because a template can be specialized
// only in a namespace that encloses it; the types they describe are still visible here.
template <>
struct RecordFields<Line> {
    // The order of this tuple is behaviour, not style: it is the order in which the array form
    // `[1, "a", null]` is matched, in which keys are written back, and in which fields are
    // checked. With `id` first, `{}` is reported as missing `id`, not `name`.
    static constexpr auto fields =
        std::make_tuple(field("id", &Line::id), field("name", &Line::name), field("amount", &Line::amount));
};

template <>
struct RecordFields<Sheet> {
    // The strings are the JSON keys and also the names quoted in errors, so renaming one changes
    // both the accepted input and the messages.
    static constexpr auto fields =
        std::make_tuple(field("open", &Sheet::open), field("lines", &Sheet::lines), field("tags", &Sheet::tags));
};

namespace {

// T is named by the caller and cannot be deduced, since the argument is text whatever the target
// type.
template <class T>
std::string read_as(const char* text) {
    auto r = read_json<T>(Json::parse(text));
    // Writing the value back shows which type it was held as: `2` read as a double returns as
    // `2.0`, while an integer target gives `12` for `12.0`.
    return r ? "ok " + to_json_text(r.value()) : "error " + r.error();
}

// `read` owns its text because read_as returns a temporary; `answer` can stay a pointer since the
// answers are string literals.
struct Case {
    std::string read;
    const char* answer;
};

// A wrong value is named by its kind only, never by the value itself.
TEST(RecordReading, EachKindOfValueIsReadOrRefusedByItsKind) {
    // An integer is accepted where a number is wanted, but nothing else is converted: `1` is no
    // boolean and `"2"` is no number. 18446744073709551615 is 2^64 - 1, which a double cannot
    // hold, so it rounds to 2^64 and comes back ending in 616. List positions count from 0 and
    // reading stops at the first bad item: `["a", 2]` names item 1, `[1, 2]` names item 0.
    const Case cases[] = {
        {read_as<bool>("true"), "ok true"},
        {read_as<bool>("false"), "ok false"},
        {read_as<bool>("1"), "error invalid type: integer, expected a boolean"},
        {read_as<bool>("null"), "error invalid type: null, expected a boolean"},
        {read_as<double>("2"), "ok 2.0"},
        {read_as<double>("-2.5"), "ok -2.5"},
        {read_as<double>("18446744073709551615"), "ok 18446744073709551616.0"},
        {read_as<double>("\"2\""), "error invalid type: string, expected a number"},
        {read_as<double>("true"), "error invalid type: boolean, expected a number"},
        {read_as<std::string>("\"1234\""), "ok \"1234\""},
        {read_as<std::string>("1234"), "error invalid type: integer, expected a string"},
        {read_as<std::string>("12.5"), "error invalid type: floating point number, expected a string"},
        {read_as<std::string>("[\"a\"]"), "error invalid type: a list, expected a string"},
        {read_as<std::string>("{\"a\": 1}"), "error invalid type: a record, expected a string"},
        {read_as<std::optional<std::string>>("null"), "ok null"},
        {read_as<std::optional<std::string>>("\"x\""), "ok \"x\""},
        {read_as<std::optional<std::string>>("5"), "error invalid type: integer, expected a string"},
        {read_as<Json>("{\"any\": [1, null]}"), "ok {\"any\":[1,null]}"},
        {read_as<std::vector<std::string>>("[]"), "ok []"},
        {read_as<std::vector<std::string>>("[\"a\", \"b\"]"), "ok [\"a\",\"b\"]"},
        {read_as<std::vector<std::string>>("[\"a\", 2]"), "error invalid type: integer, expected a string (item 1)"},
        {read_as<std::vector<std::string>>("[1, 2]"), "error invalid type: integer, expected a string (item 0)"},
        {read_as<std::vector<std::string>>("\"a\""), "error invalid type: string, expected a list"},
        {read_as<std::vector<std::string>>("{}"), "error invalid type: a record, expected a list"},
    };
    // EXPECT rather than ASSERT, so one wrong row does not hide the rows after it.
    for (const auto& c : cases) EXPECT_EQ(c.read, c.answer);
    // A value of a kind no JSON text holds.
    auto binary = read_json<std::string>(Json::binary({1, 2}));
    // The message exists only on a failed result, so the test stops here if the read succeeded.
    ASSERT_FALSE(binary.ok());
    EXPECT_EQ(binary.error(), "invalid type: an unsupported value, expected a string");
}

// Whole numbers within the 64-bit signed range, sent with or without a fraction of zero.
TEST(RecordReading, AnIntegerIsAWholeNumberWithinSixtyFourBits) {
    // The edges differ by how the number is written. As an integer, 2^63 - 1 is the last value
    // taken. As a floating point number, the largest double below 2^63 is 2^63 - 1024 (ending in
    // 4784), which is taken, while 2^63 itself is refused. At the bottom -2^63 is exact and taken;
    // the next double down, -2^63 - 2048 (ending in 7856), is refused. The two refusals also
    // differ in wording: "a 64-bit signed integer" for integers, "an integer" for the rest.
    const Case cases[] = {
        {read_as<std::int64_t>("0"), "ok 0"},
        {read_as<std::int64_t>("-0.0"), "ok 0"},
        {read_as<std::int64_t>("-12"), "ok -12"},
        {read_as<std::int64_t>("12.0"), "ok 12"},
        {read_as<std::int64_t>("9223372036854775807"), "ok 9223372036854775807"},
        {read_as<std::int64_t>("9223372036854775808"), "error invalid type: integer, expected a 64-bit signed integer"},
        {read_as<std::int64_t>("18446744073709551615"), "error invalid type: integer, expected a 64-bit signed integer"},
        {read_as<std::int64_t>("-9223372036854775808"), "ok -9223372036854775808"},
        {read_as<std::int64_t>("-9223372036854775808.0"), "ok -9223372036854775808"},
        {read_as<std::int64_t>("-9223372036854777856.0"), "error invalid type: floating point number, expected an integer"},
        {read_as<std::int64_t>("9223372036854775808.0"), "error invalid type: floating point number, expected an integer"},
        {read_as<std::int64_t>("9223372036854774784.0"), "ok 9223372036854774784"},
        {read_as<std::int64_t>("12.5"), "error invalid type: floating point number, expected an integer"},
        {read_as<std::int64_t>("-0.5"), "error invalid type: floating point number, expected an integer"},
        {read_as<std::int64_t>("\"12\""), "error invalid type: string, expected an integer"},
        {read_as<std::int64_t>("[12]"), "error invalid type: a list, expected an integer"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.read, c.answer);
}

// A record comes as an object by key (unknown keys ignored, optional fields missing or null) or as an
// array of every field in order; the first field that cannot be read is the one named.
TEST(RecordReading, ARecordIsReadByKeyOrInOrderAndNamesItsFirstBadField) {
    // Positions are appended from the inside out: the second line lacking `name` gives "missing
    // field `name`", then "(item 1)", then "(field `lines`)". The array form may not leave out a
    // trailing optional, so `[1, "a"]` fails on its length although the object form may omit
    // `amount`. Both forms can be mixed within one list, as the first Sheet row does. When several
    // fields are bad, declaration order decides: with `id` as "x" and `name` as 5, `id` is named.
    const Case cases[] = {
        {read_as<Line>(R"({"id": 1, "name": "a", "amount": 2.5})"), R"(ok {"id":1,"name":"a","amount":2.5})"},
        {read_as<Line>(R"({"name": "a", "id": 1, "other": true})"), R"(ok {"id":1,"name":"a","amount":null})"},
        {read_as<Line>(R"({"id": 1, "name": "a", "amount": null})"), R"(ok {"id":1,"name":"a","amount":null})"},
        {read_as<Line>(R"([1, "a", null])"), R"(ok {"id":1,"name":"a","amount":null})"},
        {read_as<Line>(R"([1, "a", 3])"), R"(ok {"id":1,"name":"a","amount":3.0})"},
        {read_as<Line>(R"([1, "a"])"), "error invalid length 2, expected 3 fields"},
        {read_as<Line>(R"([])"), "error invalid length 0, expected 3 fields"},
        {read_as<Line>(R"({"name": "a"})"), "error missing field `id`"},
        {read_as<Line>(R"({"id": 1})"), "error missing field `name`"},
        {read_as<Line>(R"({})"), "error missing field `id`"},
        {read_as<Line>(R"({"id": "x", "name": 5})"), "error invalid type: string, expected an integer (field `id`)"},
        {read_as<Line>(R"({"id": 1, "name": 5, "amount": "x"})"), "error invalid type: integer, expected a string (field `name`)"},
        {read_as<Line>(R"({"id": 1, "name": "a", "amount": "x"})"), "error invalid type: string, expected a number (field `amount`)"},
        {read_as<Line>(R"([1, 2, "x"])"), "error invalid type: integer, expected a string (field `name`)"},
        {read_as<Line>(R"("a")"), "error invalid type: string, expected a record"},
        {read_as<Line>(R"(7)"), "error invalid type: integer, expected a record"},
        {read_as<Line>(R"(true)"), "error invalid type: boolean, expected a record"},
        {read_as<Sheet>(R"({"open": true, "lines": [{"id": 1, "name": "a"}, [2, "b", 0.5]], "tags": [3, 4]})"),
         R"(ok {"open":true,"lines":[{"id":1,"name":"a","amount":null},{"id":2,"name":"b","amount":0.5}],"tags":[3,4]})"},
        {read_as<Sheet>(R"({"open": false, "lines": []})"), R"(ok {"open":false,"lines":[],"tags":null})"},
        {read_as<Sheet>(R"({"open": false, "lines": [{"id": 1, "name": "a"}, {"id": 2}]})"),
         "error missing field `name` (item 1) (field `lines`)"},
        {read_as<Sheet>(R"({"open": false, "lines": [], "tags": [1, "2"]})"),
         "error invalid type: string, expected an integer (item 1) (field `tags`)"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.read, c.answer);
}

}  // namespace
}  // namespace tavrine
