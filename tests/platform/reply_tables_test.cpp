/*
 * Checks the rewriting of a JSON list of records into a table that names its keys once and holds
 * the values row by row. rows_as_table works in place on the reply's text and returns whether it
 * did so; when it returns false the text has to be exactly as before. The tests turn a table back
 * into records with records_of and compare those with the parsed original, which has to be read
 * before the text is overwritten. Where the exact spelling matters, the text itself is compared.
 */
#include "platform/reply_tables.h"

#include <gtest/gtest.h>

#include "lib/json.h"
#include "table_records.h"

namespace tavrine::platform {
namespace {

TEST(ReplyTables, AListOfRecordsBecomesATableOfTheSameRecords) {
    // These aim at a scanner that works on raw text: braces and brackets inside strings, escaped
    // quotes, a backslash just before the closing quote, nested values, and blanks between tokens.
    const std::string cases[] = {
        R"([{"id":1,"name":"Wallet","tags":["a","b"],"meta":{"x":[1,{"y":"}"}]},"note":null}])",
        R"([{"id":1,"note":"a \"quoted\" {note}, with \\ and ]"},{"id":2,"note":"ends in \\"}])",
        R"([{"amount":-1.5e3,"ok":true,"no":false,"text":"caf\u00e9 \u20ac \ud83d\ude00"},{"amount":0,"ok":false,"no":true,"text":""}])",
        " [ { \"a\" : 1 , \"b\" : [ ] } ,\n { \"a\" : 2 , \"b\" : [ 3 ] } ] ",
    };
    for (const std::string& text : cases) {
        std::string rewritten = text;
        ASSERT_TRUE(rows_as_table(rewritten)) << text;
        const Json table = Json::parse(rewritten);
        const Json original = Json::parse(text);
        EXPECT_EQ(records_of(table), original) << text;
        EXPECT_EQ(table["fields"].size(), original[0].size()) << text;
        // The allowance is a fixed number of bytes because a single record repeats no key, so the
        // table's own frame can cost more than it saves.
        EXPECT_LT(rewritten.size(), text.size() + 40) << text;
    }
    // The keys once, the values as they were written; a column of few texts (and nulls) once as a list,
    // numbers and lists in every row.
    std::string text = R"([{"a":1.50,"b":"x","c":["t"],"d":null},{"a":2,"b":"y","c":["t"],"d":"x"},{"a":2,"b":"x","c":[],"d":null}])";
    // Column 1 holds x, y, x, so its list is ["x","y"] in order of first use and its rows carry 0,
    // 1, 0; column 3 holds null, "x", null and becomes [null,"x"] likewise. Parsing would hide
    // that 1.50 keeps its last zero, so the text is compared.
    ASSERT_TRUE(rows_as_table(text));
    EXPECT_EQ(text, R"({"fields":["a","b","c","d"],"shared":{"1":["x","y"],"3":[null,"x"]},)"
                    R"("rows":[[1.50,0,["t"],0],[2,1,["t"],1],[2,0,[],0]]})");
}

TEST(ReplyTables, AColumnOfManyDistinctTextsIsWrittenInEveryRow) {
    std::string text = "[";
    // Sharing is decided for each column by itself: the 5000 different notes stay in their rows
    // while the one kind is listed once.
    for (int i = 0; i < 5000; ++i) text += (i ? "," : "") + std::string(R"({"note":"n)") + std::to_string(i) + R"(","kind":"k"})";
    text += "]";
    const Json original = Json::parse(text);
    ASSERT_TRUE(rows_as_table(text));
    const Json table = Json::parse(text);
    EXPECT_FALSE(table["shared"].contains("0"));
    EXPECT_EQ(table["shared"]["1"], Json::array({"k"}));
    EXPECT_EQ(records_of(table), original);
}

TEST(ReplyTables, AnyOtherShapeIsLeftUntouched) {
    // Keys in another order, missing or added in a later record rule a table out, since a row's
    // values are told apart by position alone. "__proto__" is refused because assigning to that
    // key in JavaScript can set an object's prototype instead of adding a field.
    const std::string cases[] = {
        "[]",
        "[{}]",
        R"({"a":1})",
        "[1,2,3]",
        R"([{"a":1},2])",
        R"([{"a":1,"b":2},{"b":2,"a":1}])",
        R"([{"a":1,"b":2},{"a":1}])",
        R"([{"a":1},{"a":1,"b":2}])",
        R"([{"__proto__":1}])",
        R"([{"a":1}] x)",
        R"([{"a":"unterminated}])",
        R"([{"a":1})",
        R"([{"a":}])",
        "",
    };
    for (const std::string& text : cases) {
        std::string kept = text;
        EXPECT_FALSE(rows_as_table(kept)) << text;
        EXPECT_EQ(kept, text);
    }
}

TEST(ReplyTables, ATableThatFailsPartWayLeavesTheReplyAsItWas) {
    // Long enough that the table is written into room of its own (at least the huge-page size).
    std::string text = "[";
    for (int i = 0; i < 40000; ++i)
        text += (i ? "," : "") + std::string(R"({"id":)") + std::to_string(i) + R"(,"kind":"k","note":"note )" +
                std::to_string(i) + "\"}";
    text += "]";
    // The second argument forces a failure after that many rows: 0 before the first is written,
    // 39999 with just the last one left.
    for (const std::size_t rows : {std::size_t{0}, std::size_t{1}, std::size_t{39999}}) {
        std::string reply = text;
        EXPECT_FALSE(rows_as_table(reply, rows)) << rows;
        EXPECT_EQ(reply, text) << "failing after " << rows << " rows";
    }
    std::string reply = text;
    ASSERT_TRUE(rows_as_table(reply, 40000));  // a failure after the last row never comes
    EXPECT_EQ(records_of(Json::parse(reply)), Json::parse(text));
}

}  // namespace
}  // namespace tavrine::platform
