#include <gtest/gtest.h>

#include "accounts/money_fixture.h"
#include "models/record.h"

namespace tavrine {
namespace {

using namespace testing;

std::vector<std::int64_t> ids_of(const Json& list) {
    std::vector<std::int64_t> out;
    for (const Json& t : list) out.push_back(t["id"].get<std::int64_t>());
    return out;
}

struct FilterCase {
    Json filter;
    std::vector<int> expected;  // indexes into the transactions made below, in the listed order
};

TEST(TransactionList, FiltersCombineAndOrderByDateThenId) {
    TestApp app;
    const auto a = add_account(app, "Alpha");
    const auto b = add_account(app, "Rental flat");
    const auto food = std::stoll(app.scalar("SELECT id FROM categories WHERE name = 'Food'"));
    const auto rent = std::stoll(app.scalar("SELECT id FROM categories WHERE name = 'Rent'"));
    std::vector<std::int64_t> t;
    auto add = [&](Json p, std::optional<std::int64_t> category, std::vector<std::string> tags, const char* note,
                   bool confirmed = true) {
        if (category) p["category_id"] = *category;
        p["tags"] = tags;
        if (note) p["note"] = note;
        p["is_confirmed"] = confirmed;
        t.push_back(add_transaction(app, p));
    };
    add(payload(a, "expense", 1, "2024-03-01"), food, {"lunch"}, "paid 50% upfront");  // 0
    add(payload(a, "income", 2, "2024-03-31"), std::nullopt, {}, "axb");                 // 1
    add(payload(b, "expense", 3, "2024-03-31"), rent, {"home", "lunch"}, nullptr, false); // 2
    add(transfer(b, a, 4, "2024-04-01"), std::nullopt, {}, "a_b");                        // 3
    {
        auto db = app.db();
        ASSERT_TRUE(db->run("UPDATE transactions SET txn_date = '2024-03-31 18:30:00' WHERE id = ?1", t[1]).ok());
    }
    const FilterCase cases[] = {
        {Json::object(), {3, 1, 2, 0}},
        {{{"account_id", a}}, {3, 1, 0}},
        {{{"category_id", food}}, {0}},
        {{{"txn_type", "all"}}, {3, 1, 2, 0}},
        {{{"txn_type", ""}}, {3, 1, 2, 0}},
        {{{"txn_type", "ALL"}}, {}},
        {{{"txn_type", "expense"}}, {2, 0}},
        {{{"start_date", "2024-03-31"}}, {3, 1, 2}},
        {{{"end_date", "2024-03-31"}}, {1, 2, 0}},
        {{{"start_date", ""}, {"end_date", ""}, {"tag", ""}, {"search_query", "  "}}, {3, 1, 2, 0}},
        {{{"is_confirmed", false}}, {2}},
        {{{"is_confirmed", true}, {"account_id", b}}, {3}},
        {{{"tag", "lunch"}}, {2, 0}},
        {{{"tag", " lunch"}}, {}},
        {{{"search_query", " rent "}}, {3, 2}},  // category "Rent" and account "Rental flat"
        {{{"search_query", "FOOD"}}, {0}},       // the category's name alone
        {{{"search_query", "alpha"}}, {1, 0}},   // the source account's name alone, not a transfer's target
        {{{"search_query", "50%"}}, {0}},
        {{{"search_query", "a_b"}}, {3, 1}},
        {{{"search_query", "'; DROP TABLE transactions; --"}}, {}},
        {{{"account_id", b}, {"tag", "home"}, {"txn_type", "expense"}, {"end_date", "2024-03-31"}}, {2}},
    };
    const auto check = [&](const FilterCase& c, const char* how) {
        std::vector<std::int64_t> expected;
        for (int i : c.expected) expected.push_back(t[i]);
        EXPECT_EQ(ids_of(app.ok("get_transactions", {{"filter", c.filter}})), expected) << c.filter.dump() << how;
    };
    for (const auto& c : cases) check(c, "");
    // A search longer than LIKE takes is matched by long_like; with LIKE's limit lowered every one here is.
    sqlite3_limit(app.db()->handle(), SQLITE_LIMIT_LIKE_PATTERN_LENGTH, 2);
    for (const auto& c : cases)
        if (c.filter.contains("search_query")) check(c, " by long_like");
    EXPECT_NE(app.err("get_transactions", {{"filter", {{"is_confirmed", 1}}}}).find("invalid args `filter`"),
              std::string::npos);
    EXPECT_EQ(app.scalar("SELECT count(*) FROM transactions"), "4");
}

// A start date takes its whole day from midnight, an end date its whole day to the last second; the day
// before the start and the day after the end are left out, also for dates stored with a time.
TEST(TransactionList, DateBoundsTakeTheirWholeDaysAndNoMore) {
    TestApp app;
    const auto a = add_account(app, "A");
    std::vector<std::int64_t> t;
    // The end day's last moments also in the forms an import stores: a 'T' before the time, a fraction of a second.
    for (const char* date : {"2024-03-09 23:59:59", "2024-03-10", "2024-03-10 00:00:00", "2024-03-31 23:59:59",
                             "2024-04-01", "2024-04-01 00:00:00", "2024-03-31T10:30:05", "2024-03-31 23:59:59.500"})
        t.push_back(add_transaction(app, payload(a, "expense", 1, date)));
    const FilterCase cases[] = {
        {{{"start_date", "2024-03-10"}}, {5, 4, 6, 7, 3, 2, 1}},
        {{{"end_date", "2024-03-31"}}, {6, 7, 3, 2, 1, 0}},
        {{{"start_date", "2024-03-10"}, {"end_date", "2024-03-31"}}, {6, 7, 3, 2, 1}},
        {{{"start_date", "2024-03-10 00:00:00"}, {"end_date", "2024-03-10"}}, {2}},
        {{{"start_date", "2024-04-02"}}, {}},
        {{{"end_date", "2024-03-09"}}, {0}},
    };
    for (const auto& c : cases) {
        std::vector<std::int64_t> expected;
        for (int i : c.expected) expected.push_back(t[i]);
        EXPECT_EQ(ids_of(app.ok("get_transactions", {{"filter", c.filter}})), expected) << c.filter.dump();
    }
}

// SQLite refuses LIKE patterns over 50,000 bytes; a search text that long still finds what it names.
// A typed search holds at most the text bound; an older book may hold longer notes, and a search as long as
// the bound still reads them as LIKE would.
TEST(TransactionList, SearchesAsLongAsTheTextBoundFindLongNotes) {
    TestApp app;
    const auto a = add_account(app, "Alpha");
    std::string long_part;
    for (int i = 0; i < 30000; ++i) long_part += "ab";
    std::vector<std::int64_t> t;
    for (const std::string& note : {std::string("long"), std::string("short note")}) {
        Json p = payload(a, "expense", 1);
        p["note"] = note;
        t.push_back(add_transaction(app, p));
    }
    ASSERT_TRUE(app.db()->run("UPDATE transactions SET note = 'x' || ?1 || ?2 WHERE id = ?3", long_part,
                              std::string("y\u00e9"), t[0]).ok());
    const std::size_t bound = kMaxTextLength;
    std::string upper = long_part.substr(0, bound), underscores = long_part.substr(0, bound);
    for (auto& c : upper) c = static_cast<char>(c - 'a' + 'A');
    for (std::size_t i = 1; i < underscores.size(); i += 2) underscores[i] = '_';
    const FilterCase cases[] = {
        {long_part.substr(0, bound), {0}},
        {upper, {0}},                                     // ASCII letters in either case, as LIKE
        {underscores, {0}},                               // "_" is one character
        {long_part.substr(0, bound - 3) + "%y_", {0}},    // in order, the last "_" taking the two-byte e
        {"y%x" + long_part.substr(0, bound - 3), {}},     // out of order
        {long_part.substr(0, bound - 1) + "c", {}},
        {std::string(bound, '%'), {1, 0}},                // one "%" matches everything
    };
    for (const auto& c : cases) {
        std::vector<std::int64_t> expected;
        for (int i : c.expected) expected.push_back(t[i]);
        EXPECT_EQ(ids_of(app.ok("get_transactions", {{"filter", {{"search_query", c.filter}}}})), expected)
            << c.filter.get<std::string>().substr(0, 12) << "... of " << c.filter.get<std::string>().size();
    }
    const std::string refused =
        app.err("get_transactions", {{"filter", {{"search_query", long_part.substr(0, bound + 1)}}}});
    EXPECT_NE(refused.find("Text is too long"), std::string::npos) << refused;
}

TEST(TransactionList, RecordMatchesTheLookupByIdWithSortedTags) {
    TestApp app;
    const auto a = add_account(app, "A", "USD");
    const auto b = add_account(app, "B", "EUR");
    Json p = transfer(a, b, 7);
    p["tags"] = {"zeta", "Alpha", "beta"};
    p["note"] = "line\nbreak \"quoted\"";
    const Json created = app.ok("create_transaction", {{"payload", p}});
    const auto plain = add_transaction(app, payload(a, "expense", 1, "2023-01-01"));
    EXPECT_EQ(created["tags"], Json({"Alpha", "beta", "zeta"}));
    const Json list = app.ok("get_transactions", {{"filter", Json::object()}});
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0], created);
    EXPECT_EQ(list[1]["tags"], Json::array());
    EXPECT_EQ(list[1]["id"], plain);
    std::vector<std::string> keys;
    for (auto it = list[0].begin(); it != list[0].end(); ++it) keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{
                        "id", "account_id", "account_name", "account_currency", "type", "category_id", "category_name",
                        "category_icon", "category_color", "transfer_to_account_id", "transfer_to_account_name",
                        "transfer_to_account_currency", "amount", "base_amount", "exchange_rate_used", "payment_type",
                        "txn_date", "note", "is_confirmed", "recurring_rule_id", "tags", "created_at"}));
    // A stored value of the wrong kind fails the whole list, never coerced.
    {
        auto db = app.db();
        ASSERT_TRUE(db->run("UPDATE transactions SET created_at = NULL WHERE id = ?1", plain).ok());
    }
    EXPECT_EQ(app.err("get_transactions", {{"filter", Json::object()}}),
              "column `created_at` holds null where text was expected");
}

// The list reserves room by the highest id; an id far beyond the number of rows must not matter.
TEST(TransactionList, SparseIdsAreListedLikeAnyOther) {
    TestApp app;
    const auto a = add_account(app, "A");
    const auto id = add_transaction(app, payload(a, "income", 3));
    {
        auto db = app.db();
        ASSERT_TRUE(db->run("UPDATE transactions SET id = 4611686018427387904 WHERE id = ?1", id).ok());
    }
    const Json list = app.ok("get_transactions", {{"filter", Json::object()}});
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]["id"], 4611686018427387904LL);
}

// The list looks each link's tag up in the tags table: the names of a row in byte order, a link whose tag
// row is gone left out, and a name that is not text failing the list only where a listed row uses it.
TEST(TransactionList, TagsOfListedRowsComeFromTheTagsTable) {
    TestApp app;
    const auto a = add_account(app, "A");
    Json p = payload(a, "expense", 1, "2024-03-02");
    p["tags"] = {"b", "\u00e9t\u00e9", "B", "a"};
    const auto tagged = add_transaction(app, p);
    p = payload(a, "expense", 2, "2024-03-01");
    p["tags"] = {"gone", "kept"};
    const auto other = add_transaction(app, p);
    {
        auto db = app.db();
        ASSERT_TRUE(db->exec("PRAGMA foreign_keys = OFF; DELETE FROM tags WHERE name = 'gone';"
                             " PRAGMA foreign_keys = ON;").ok());
    }
    const Json expected_tags = {{"B", "a", "b", "\u00e9t\u00e9"}, {"kept"}};
    for (const Json& filter : {Json::object(), Json{{"account_id", a}}, Json{{"start_date", "2024-03-01"}}}) {
        const Json list = app.ok("get_transactions", {{"filter", filter}});
        ASSERT_EQ(ids_of(list), (std::vector<std::int64_t>{tagged, other})) << filter.dump();
        EXPECT_EQ(list[0]["tags"], expected_tags[0]) << filter.dump();
        EXPECT_EQ(list[1]["tags"], expected_tags[1]) << filter.dump();
    }
    {
        auto db = app.db();
        ASSERT_TRUE(db->exec("UPDATE tags SET name = CAST('kept' AS BLOB) WHERE name = 'kept'").ok());
    }
    EXPECT_EQ(app.err("get_transactions", {{"filter", Json::object()}}),
              "column `name` holds a blob where text was expected");
    const Json first_only = app.ok("get_transactions", {{"filter", {{"start_date", "2024-03-02"}}}});
    ASSERT_EQ(ids_of(first_only), std::vector<std::int64_t>{tagged});
    EXPECT_EQ(first_only[0]["tags"], expected_tags[0]);
}

TEST(TransactionList, TagsAreListedByName) {
    TestApp app;
    {
        auto db = app.db();
        ASSERT_TRUE(db->exec("DELETE FROM tags").ok());
    }
    EXPECT_EQ(app.ok("get_tags"), Json::array());
    const auto a = add_account(app, "A");
    Json p = payload(a, "expense", 1);
    p["tags"] = {"b", "B", "a"};
    add_transaction(app, p);
    Json tags = app.ok("get_tags");
    ASSERT_EQ(tags.size(), 3u);
    EXPECT_EQ(tags[0]["name"], "B");
    EXPECT_EQ(tags[1]["name"], "a");
    EXPECT_EQ(tags[2]["name"], "b");
}

}  // namespace
}  // namespace tavrine
