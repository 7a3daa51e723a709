#include <gtest/gtest.h>

#include "accounts/money_fixture.h"
#include "db/db_fixtures.h"

namespace tavrine {
namespace {

using namespace testing;

const char* const kTables[] = {
    "transaction_tags", "warranties",      "transactions",      "account_ledger",   "budget_categories",
    "budgets",          "bills",           "investment_price_history", "investment_holdings", "exchange_rates",
    "debt_transactions", "debts",          "networth_history",  "shopping_list_items", "recurring_rules",
    "goal_contributions", "goals",         "payment_methods",   "tags",             "categories",
    "accounts",         "app_settings",    "schema_migrations"};

// The row count of every application table, one "name=count" line each.
std::string table_counts(TestApp& app) {
    std::string out;
    for (const char* table : kTables) out += std::string(table) + "=" + app.scalar(std::string("SELECT count(*) FROM ") + table) + "\n";
    return out;
}

// Rows in every table, linked to each other: a warranty on a transaction, tags, a debt with its
// movement linked to a transaction, a goal with a contribution, a holding with a price, a budget with its categories.
void fill_every_table(TestApp& app) {
    const auto bank = add_account(app, "Bank", "INR", 1000);
    Json p = payload(bank, "expense", 250);
    p["warranty"] = {{"item_name", "Laptop"}, {"expires_on", "2027-01-01"}};
    p["tags"] = Json::array({app.scalar("SELECT name FROM tags LIMIT 1")});
    add_transaction(app, p);
    app.ok("create_shopping_item", {{"payload", {{"name", "Milk"}}}});
    auto db = app.db();
    exec(*db,
         "UPDATE app_settings SET pin_hash = 'x', base_currency = 'EUR', theme = 'light', last_backup_at = '2026-01-01',"
         " failed_pin_attempts = 3;"
         "INSERT INTO budgets (name, amount, period, start_date) VALUES ('Food', 100, 'monthly', '2026-01-01');"
         "INSERT INTO budget_categories (budget_id, category_id) SELECT last_insert_rowid(), id FROM categories LIMIT 2;"
         "INSERT INTO bills (name, amount, due_date, account_id) VALUES ('Rent', 500, '2026-02-01', 1);"
         "INSERT INTO investment_holdings (account_id, asset_type, symbol, quantity, avg_buy_price, last_price)"
         " VALUES (1, 'stock', 'ABC', 1, 10, 12);"
         "INSERT INTO investment_price_history (holding_id, price) VALUES (last_insert_rowid(), 12);"
         "INSERT INTO debts (name, principal, current_balance, account_id) VALUES ('Loan', 100, 100, 1);"
         "INSERT INTO debt_transactions (debt_id, txn_type, amount, txn_date, account_id, transaction_id)"
         " VALUES (last_insert_rowid(), 'draw', 100, '2026-01-01', 1, (SELECT max(id) FROM transactions));"
         "INSERT INTO networth_history (snapshot_date, total_accounts, total_investments, total_debts, net_worth)"
         " VALUES ('2026-01-01', 1, 1, 1, 1);"
         "INSERT INTO recurring_rules (name, account_id, type, amount, frequency, next_due_date) VALUES ('Gym', 1, 'expense', 5, 'monthly', '2026-02-01');"
         "INSERT INTO goals (name, target_amount) VALUES ('Car', 1000);"
         "INSERT INTO goal_contributions (goal_id, amount) VALUES (last_insert_rowid(), 10);"
         "INSERT INTO tags (name) VALUES ('Holiday');");
}

TEST(Wipe, LeavesTheFirstStartStateWithLinkedWarrantiesPresent) {
    TestApp fresh;
    const std::string first_start = table_counts(fresh);

    TestApp app;
    fill_every_table(app);
    for (const char* table : kTables)
        EXPECT_NE(app.scalar(std::string("SELECT count(*) FROM ") + table), "0") << table;
    ASSERT_EQ(app.scalar("SELECT count(*) FROM warranties WHERE transaction_id IS NOT NULL"), "1");
    // The page has read the list as changes, as it always has by then: the connection holds a temporary
    // journal with an id counter of its own, which an unqualified sqlite_sequence would name instead.
    app.ok("get_transaction_changes", {{"filter", Json::object()}, {"since", nullptr}});

    EXPECT_TRUE(app.ok("wipe_all_data").is_null());
    EXPECT_EQ(table_counts(app), first_start);
    // The id counters start again, so the defaults have their first ids (Food 5, "Cash" 1).
    for (const char* table : {"tags", "categories", "payment_methods"}) {
        const std::string ids = std::string("SELECT group_concat(id || ':' || name) FROM (SELECT * FROM ") + table + " ORDER BY id)";
        EXPECT_EQ(app.scalar(ids), fresh.scalar(ids)) << table;
    }
    EXPECT_EQ(app.scalar("SELECT id FROM categories WHERE name = 'Food'"), "5");
    EXPECT_EQ(app.scalar("SELECT id FROM payment_methods WHERE name = 'Cash'"), "1");
    EXPECT_EQ(app.scalar("SELECT count(*) FROM schema_migrations"), fresh.scalar("SELECT count(*) FROM schema_migrations"));
    EXPECT_EQ(app.ok("get_app_settings"), fresh.ok("get_app_settings"));
    EXPECT_EQ(app.scalar("SELECT pin_hash IS NULL AND last_backup_at IS NULL AND failed_pin_attempts = 0 AND "
                         "pin_locked_until = 0 AND notify_os = 1 AND notify_advance_days = 1 FROM app_settings"),
              "1");
    EXPECT_EQ(add_account(app, "New"), 1);  // the ids start again at 1
    // With the mark gone the next daily check makes a backup.
    EXPECT_FALSE(app.ok("check_and_run_daily_backup").is_null());
}

TEST(Wipe, AFailedDeletionLeavesEveryRowInPlace) {
    TestApp app;
    fill_every_table(app);
    const std::string before = table_counts(app);
    {
        auto db = app.db();
        exec(*db, "CREATE TRIGGER keep_goals BEFORE DELETE ON goals BEGIN SELECT RAISE(ABORT, 'goals are kept'); END");
    }
    EXPECT_EQ(app.err("wipe_all_data"), "Failed to wipe database: goals are kept");
    EXPECT_EQ(table_counts(app), before);
    // The rollback ended the transaction: the next write is committed on its own.
    app.ok("create_shopping_item", {{"payload", {{"name", "Bread"}}}});
    app.reopen();
    EXPECT_EQ(app.scalar("SELECT count(*) FROM shopping_list_items"), "2");
}

}  // namespace
}  // namespace tavrine
