/*
 * Checks the warranty commands: the countdown worked out from the expiry date and today's date,
 * the order of the list, what create and update store, and how a warranty is tied to a
 * transaction. Tests that depend on the date freeze the clock before they make their TestApp and
 * move it by hand. Warranties go in through the command, while the transaction they point to is
 * written with SQL. Refused commands are followed by a look at the table, to show that they left
 * no row or change.
 */
#include <gtest/gtest.h>

#include "core/frozen_clock.h"
#include "support/test_app.h"

namespace tavrine {
namespace {

using namespace testing;

constexpr std::int64_t kTenthOfMarchNoon = 1773144000;  // 2026-03-10 12:00 UTC

Json add_warranty(TestApp& app, const Json& payload) { return app.ok("create_warranty", {{"payload", payload}}); }

// The account goes in first because the transaction takes its id from last_insert_rowid(). After
// the second insert the same function gives the id of the transaction, which is what is returned.
std::int64_t add_transaction(TestApp& app) {
    auto db = app.db();
    EXPECT_TRUE(db->exec("INSERT INTO accounts (name, type) VALUES ('Bank', 'bank');"
                         "INSERT INTO transactions (account_id, type, amount, base_amount, txn_date) "
                         "VALUES (last_insert_rowid(), 'expense', 500, 500, '2026-01-05')"));
    return db->last_insert_rowid();
}

// The expected days are held as Json and not as a number, because a date that cannot be read has
// to give null.
struct CountdownCase {
    const char* expires_on;
    Json days_remaining;
    bool soon;
    bool expired;
};

// With today at 10 March, 9 April is 21 + 9 = 30 days away and still counts as soon, while 10
// April at 31 does not. The day of expiry itself is 0, soon and not yet expired; the day before is
// -1 and expired. 29 February 2028 is ten days short of two years, one of them with a leap day:
// 731 - 10 = 721. Another date format, a date with a time behind it and a day missing from the
// calendar give null and neither flag.
TEST(Warranties, CountdownFromTodaysLocalDate) {
    FrozenClock clock(kTenthOfMarchNoon);
    TestApp app;
    const CountdownCase cases[] = {
        {"2026-03-10", 0, true, false},      {"2026-04-09", 30, true, false},  {"2026-04-10", 31, false, false},
        {"2026-03-09", -1, false, true},     {"2028-02-29", 721, false, false}, {"31/12/2025", nullptr, false, false},
        {"2026-03-10 09:00", nullptr, false, false}, {"2026-02-30", nullptr, false, false},
    };
    for (const auto& c : cases) {
        // The create has to succeed for the unreadable dates as well: they are stored and merely
        // have no countdown.
        Json w = add_warranty(app, {{"item_name", "Item"}, {"expires_on", c.expires_on}});
        EXPECT_EQ(w["days_remaining"], c.days_remaining) << c.expires_on;
        EXPECT_EQ(w["is_expiring_soon"], c.soon) << c.expires_on;
        EXPECT_EQ(w["is_expired"], c.expired) << c.expires_on;
    }
    Json none = add_warranty(app, {{"item_name", "Item"}});
    EXPECT_TRUE(none["days_remaining"].is_null());
    EXPECT_FALSE(none["is_expiring_soon"] || none["is_expired"]);

    clock.advance(86400);  // computed at read time, never stored
    // The same row answered -1 when it was created; one day later the list must say -2.
    for (const auto& w : app.ok("get_warranties"))
        if (w["expires_on"] == "2026-03-09") {
            EXPECT_EQ(w["days_remaining"], -2);
        }
}

// The dates are compared as text, so "31/12/2025" comes after "2027-01-01", because '3' is greater
// than '2', although it is the earliest day of the three. The items are created in another order
// than the expected one, so the order of creation cannot pass for the right answer.
TEST(Warranties, DatedFirstByTheTextOfTheDateThenUndated) {
    FrozenClock clock(kTenthOfMarchNoon);
    TestApp app;
    for (const char* name : {"none", "2027", "slash", "2026"}) {
        Json p = {{"item_name", name}};
        if (std::string(name) == "2027") p["expires_on"] = "2027-01-01";
        if (std::string(name) == "slash") p["expires_on"] = "31/12/2025";
        if (std::string(name) == "2026") p["expires_on"] = "2026-06-01";
        add_warranty(app, p);
    }
    std::vector<std::string> order;
    for (const auto& w : app.ok("get_warranties")) order.push_back(w["item_name"]);
    EXPECT_EQ(order, (std::vector<std::string>{"2026", "2027", "slash", "none"}));
}

TEST(Warranties, CreateStoresTheTrimmedNameAndTheOtherValuesAsGiven) {
    TestApp app;
    const auto txn = add_transaction(app);
    // Blanks are cut from the name but kept in the notes, and an empty purchase date stays an
    // empty text instead of turning into null.
    Json w = add_warranty(app, {{"item_name", "  TV "}, {"purchase_date", ""}, {"expires_on", nullptr},
                                {"transaction_id", txn}, {"notes", " 3 years "}});
    std::vector<std::string> keys;
    for (auto it = w.begin(); it != w.end(); ++it) keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"id", "item_name", "purchase_date", "expires_on", "transaction_id",
                                              "notes", "days_remaining", "is_expiring_soon", "is_expired"}));
    EXPECT_EQ(w["item_name"], "TV");
    EXPECT_EQ(w["purchase_date"], "");
    EXPECT_TRUE(w["expires_on"].is_null());
    EXPECT_EQ(w["transaction_id"], txn);
    EXPECT_EQ(w["notes"], " 3 years ");

    EXPECT_EQ(app.err("create_warranty", {{"payload", {{"item_name", "   "}}}}), "Item name cannot be empty");
    // No transaction has the id 999. The database's foreign key refuses the row, and its text
    // follows the command's lead-in.
    EXPECT_EQ(app.err("create_warranty", {{"payload", {{"item_name", "Fan"}, {"transaction_id", 999}}}}),
              "Failed to create warranty: FOREIGN KEY constraint failed");
    // Neither the blank name nor the unknown transaction has left a row behind.
    EXPECT_EQ(app.scalar("SELECT count(*) FROM warranties"), "1");
}

TEST(Warranties, UpdateKeepsTheTransactionLinkAndRefusesUnknownIds) {
    TestApp app;
    const auto txn = add_transaction(app);
    Json w = add_warranty(app, {{"item_name", "Fridge"}, {"transaction_id", txn}, {"notes", "old"}});
    // The payload asks for a null transaction and leaves out the notes. The first is ignored, so
    // an update cannot cut the link; the second clears the stored "old".
    Json changed = app.ok("update_warranty", {{"id", w["id"]},
                                              {"payload", {{"item_name", " Fridge XL "}, {"purchase_date", "2025-12-01"},
                                                           {"expires_on", "2030-01-01"}, {"transaction_id", nullptr}}}});
    EXPECT_EQ(changed["item_name"], "Fridge XL");
    EXPECT_EQ(changed["purchase_date"], "2025-12-01");
    EXPECT_EQ(changed["expires_on"], "2030-01-01");
    EXPECT_TRUE(changed["notes"].is_null());  // replaced, absent means null
    EXPECT_EQ(changed["transaction_id"], txn);

    EXPECT_EQ(app.err("update_warranty", {{"id", 77}, {"payload", {{"item_name", "X"}}}}),
              "Warranty not found");
    EXPECT_EQ(app.err("update_warranty", {{"id", w["id"]}, {"payload", {{"item_name", ""}}}}),
              "Item name cannot be empty");
    // One name in the result means that the unknown id added no row and that the blank name did
    // not overwrite the good one.
    EXPECT_EQ(app.scalar("SELECT group_concat(item_name) FROM warranties"), "Fridge XL");
}

TEST(Warranties, DeleteAnswersNotFoundForUnknownIdsAndAWarrantyOutlivesItsTransaction) {
    TestApp app;
    const auto txn = add_transaction(app);
    Json linked = add_warranty(app, {{"item_name", "Phone"}, {"transaction_id", txn}});
    Json other = add_warranty(app, {{"item_name", "Watch"}});
    app.ok("delete_warranty", {{"id", other["id"]}});
    EXPECT_EQ(app.err("delete_warranty", {{"id", other["id"]}}), "Warranty not found");
    // Deleting the transaction empties the link of the warranty and leaves its row in place.
    app.ok("delete_transaction", {{"id", txn}});
    Json list = app.ok("get_warranties");
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]["id"], linked["id"]);
    EXPECT_TRUE(list[0]["transaction_id"].is_null());
}

TEST(Warranties, AnUnreadableListFailsWithTheDatabaseText) {
    TestApp app;
    add_warranty(app, {{"item_name", "A"}});
    {
        // Dropping the table makes any later statement on it fail. The block ends the use of the
        // handle before the commands are called.
        auto db = app.db();
        ASSERT_TRUE(db->exec("DELETE FROM warranties WHERE 1; DROP TABLE warranties;"));
    }
    // The list passes the database's text on as it is, while the delete puts its own lead-in
    // before it.
    EXPECT_EQ(app.err("get_warranties"), "no such table: warranties");
    EXPECT_EQ(app.err("delete_warranty", {{"id", 1}}), "Failed to delete warranty: no such table: warranties");
}

}  // namespace
}  // namespace tavrine
