// The default rows: exact values on a new file, and only ever into tables that are empty.
#include <gtest/gtest.h>

#include "db/db_fixtures.h"
#include "db/seed_defaults.h"
#include "support/test_app.h"

namespace tavrine::testing {
namespace {

constexpr const char* kDefaultCategories =
    "1|Salary|income|briefcase|#10b981|NULL\n"
    "2|Business Income|income|trending-up|#06b6d4|NULL\n"
    "3|Interest|income|percent|#8b5cf6|NULL\n"
    "4|Other Income|income|plus-circle|#64748b|NULL\n"
    "5|Food|expense|utensils|#f97316|NULL\n"
    "6|Transport|expense|car|#3b82f6|NULL\n"
    "7|Bills & Utilities|expense|zap|#eab308|NULL\n"
    "8|Shopping|expense|shopping-bag|#ec4899|NULL\n"
    "9|Entertainment|expense|film|#a855f7|NULL\n"
    "10|Health|expense|heart-pulse|#ef4444|NULL\n"
    "11|Rent|expense|home|#14b8a6|NULL\n"
    "12|Investments|expense|line-chart|#6366f1|NULL\n"
    "13|Other|expense|more-horizontal|#64748b|NULL";
constexpr const char* kDefaultTags = "1|essential\n2|discretionary\n3|vacation\n4|tax\n5|personal";
constexpr const char* kDefaultRates =
    "1|USD|INR|86.5\n2|EUR|INR|91.2\n3|GBP|INR|108.5\n4|CAD|INR|61.2\n5|AUD|INR|54.8\n"
    "6|SGD|INR|64.1\n7|NZD|INR|51.0\n8|AED|INR|23.55\n9|EUR|USD|1.05\n10|GBP|USD|1.25";
constexpr const char* kDefaultPaymentMethods =
    "1|Cash|cash|NULL|Coins|#10b981|1|1\n"
    "2|Bank Account|bank|NULL|Building2|#3b82f6|0|1\n"
    "3|Credit Card|credit_card|NULL|CreditCard|#f43f5e|0|1\n"
    "4|Debit Card|debit_card|NULL|CreditCard|#06b6d4|0|1";

constexpr const char* kCategories = "SELECT id, name, kind, icon, color, parent_id FROM categories ORDER BY id";
constexpr const char* kTags = "SELECT id, name FROM tags ORDER BY id";
constexpr const char* kRates = "SELECT id, from_currency, to_currency, rate FROM exchange_rates ORDER BY id";
constexpr const char* kPaymentMethods =
    "SELECT id, name, type_key, currency, icon, color, is_default, is_active FROM payment_methods ORDER BY id";
constexpr const char* kSettings =
    "SELECT id, base_currency, pin_hash, theme, notify_os, notify_advance_days, failed_pin_attempts, "
    "pin_locked_until FROM app_settings";

TEST(Seed, NewFileHoldsTheDefaultRows) {
    TestApp app;
    auto db = app.db();
    EXPECT_EQ(rows(*db, kSettings), "1|INR|NULL|dark|1|1|0|0");
    EXPECT_EQ(rows(*db, kCategories), kDefaultCategories);
    EXPECT_EQ(rows(*db, kTags), kDefaultTags);
    EXPECT_EQ(rows(*db, kRates), kDefaultRates);
    EXPECT_EQ(rows(*db, kPaymentMethods), kDefaultPaymentMethods);  // migration 6's rows; seeding added none
}

// Each group looks at its own table only: one row of the user's keeps the defaults out, an emptied
// table is filled again, and a second run right after adds nothing.
TEST(Seed, FillsOnlyTheTablesThatAreEmpty) {
    TestApp app;
    auto db = app.db();
    exec(*db,
         "DELETE FROM categories; INSERT INTO categories (name, kind) VALUES ('Pets', 'expense');"
         "DELETE FROM tags;"
         "DELETE FROM exchange_rates; INSERT INTO exchange_rates (from_currency, to_currency, rate) "
         "VALUES ('JPY', 'INR', 0.55);"
         "DELETE FROM payment_methods;"
         "UPDATE app_settings SET base_currency = 'USD', theme = 'light', pin_hash = 'h';");

    for (int run = 0; run < 2; ++run) {
        ASSERT_TRUE(seed_defaults(*db).ok());
        EXPECT_EQ(rows(*db, "SELECT name FROM categories"), "Pets");
        EXPECT_EQ(rows(*db, "SELECT group_concat(name) FROM (SELECT name FROM tags ORDER BY id)"),
                  "essential,discretionary,vacation,tax,personal");
        EXPECT_EQ(rows(*db, "SELECT from_currency FROM exchange_rates"), "JPY");
        // The counter is not reset here, so the refilled methods follow the highest id used.
        EXPECT_EQ(rows(*db, "SELECT group_concat(id || ':' || name) FROM (SELECT * FROM payment_methods ORDER BY id)"),
                  "5:Cash,6:Bank Account,7:Credit Card,8:Debit Card");
        EXPECT_EQ(rows(*db, "SELECT base_currency, theme, pin_hash FROM app_settings"), "USD|light|h");
    }
}

// As after a data wipe: every table emptied and the id counters reset, inside the caller's transaction.
TEST(Seed, RebuildsEverythingAfterAWipeInsideTheCallersTransaction) {
    TestApp app;
    auto db = app.db();
    exec(*db,
         "UPDATE app_settings SET theme = 'light', pin_hash = 'h', notify_os = 0;"
         "INSERT INTO accounts (name, type) VALUES ('Wallet', 'cash');");
    {
        auto tx = DbTransaction::begin(*db);
        ASSERT_TRUE(tx.ok());
        exec(*db,
             "DELETE FROM accounts; DELETE FROM categories; DELETE FROM tags; DELETE FROM exchange_rates;"
             "DELETE FROM payment_methods; DELETE FROM app_settings; DELETE FROM sqlite_sequence;");
        ASSERT_TRUE(seed_defaults(*db).ok());
        EXPECT_EQ(sqlite3_get_autocommit(db->handle()), 0) << "the caller's transaction must still be open";
        ASSERT_TRUE(tx->commit().ok());
    }
    EXPECT_EQ(rows(*db, kSettings), "1|INR|NULL|dark|1|1|0|0");
    EXPECT_EQ(rows(*db, kCategories), kDefaultCategories);
    EXPECT_EQ(rows(*db, kTags), kDefaultTags);
    EXPECT_EQ(rows(*db, kRates), kDefaultRates);
    EXPECT_EQ(rows(*db, kPaymentMethods), kDefaultPaymentMethods);
    EXPECT_EQ(rows(*db, "SELECT count(*) FROM accounts"), "0");
}

// Only the settings row can fail the run.
TEST(Seed, FailsOnlyOnTheSettingsRow) {
    auto empty = Db::open(":memory:");
    ASSERT_TRUE(empty.ok());
    Status s = seed_defaults(**empty);
    ASSERT_FALSE(s.ok());
    EXPECT_EQ(s.error(), "Failed to seed app_settings: no such table: app_settings");

    // Lists whose tables are missing are skipped without an error.
    exec(**empty, "CREATE TABLE app_settings (id INTEGER PRIMARY KEY, base_currency TEXT, theme TEXT);"
                  "CREATE TABLE tags (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL UNIQUE);");
    EXPECT_TRUE(seed_defaults(**empty).ok());
    EXPECT_EQ(rows(**empty, "SELECT count(*) FROM tags"), "5");
}

}  // namespace
}  // namespace tavrine::testing
