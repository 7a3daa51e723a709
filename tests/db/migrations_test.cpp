// Upgrades of files that older releases left behind, and what the runner leaves when it stops.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

#include "db/connection.h"
#include "db/db_fixtures.h"
#include "db/lock_watch.h"
#include "db/migrations.h"
#include "db/migrations/steps.h"
#include "support/test_app.h"

namespace tavrine::testing {
namespace {

namespace fs = std::filesystem;

std::string read_bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<std::string> entries_in(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

constexpr const char* kVersions = "SELECT group_concat(version) FROM (SELECT version FROM schema_migrations ORDER BY version)";

// Rows a user of the release at `version` could have written, using only the columns that existed then.
void add_rows_of_release(Db& db, int version) {
    if (version >= 1) {
        exec(db,
             "UPDATE app_settings SET base_currency = 'USD', theme = 'light';"
             "INSERT INTO accounts (id, name, type, currency, opening_balance, current_balance) "
             "VALUES (1, 'Wallet', 'cash', 'USD', 100, 95), (2, 'Bank', 'bank', 'USD', 0, 0);"
             "INSERT INTO categories (id, name, kind) VALUES (1, 'Groceries', 'expense');"
             "INSERT INTO tags (id, name) VALUES (1, 'mine');"
             "INSERT INTO recurring_rules (id, name, account_id, type, amount, frequency, next_due_date) "
             "VALUES (1, 'Rent', 1, 'expense', 50, 'monthly', '2025-01-31');"
             "INSERT INTO transactions (id, account_id, type, category_id, amount, base_amount, payment_type, txn_date, "
             "recurring_rule_id) VALUES (7, 1, 'expense', 1, 5, 5, 'UPI', '2025-01-02', 1);"
             "INSERT INTO transaction_tags VALUES (7, 1);"
             "INSERT INTO warranties (item_name, transaction_id) VALUES ('Kettle', 7);"
             "INSERT INTO account_ledger (account_id, txn_type, amount, balance_after, reference_type, reference_id) "
             "VALUES (1, 'opening', 100, 100, 'account', 1), (1, 'expense', -5, 95, 'transaction', 7);"
             "INSERT INTO debts (id, name, principal, current_balance) VALUES (1, 'Car', 1000, 400), (2, 'Card', 1000, 1200);"
             "INSERT INTO exchange_rates (from_currency, to_currency, rate) VALUES ('USD', 'EUR', 0.9);");
    }
    if (version >= 2)
        exec(db,
             "INSERT INTO goals (id, name, target_amount) VALUES (1, 'Trip', 800);"
             "INSERT INTO goal_contributions (goal_id, amount) VALUES (1, 80);");
    if (version >= 3) exec(db, "UPDATE app_settings SET notify_advance_days = 3;");
    if (version >= 5)
        exec(db,
             "INSERT INTO debts (id, name, principal, current_balance, total_borrowed, total_paid) "
             "VALUES (3, 'Loan', 2000, 1500, 2500, 1000);"
             "INSERT INTO debt_transactions (debt_id, txn_type, amount, txn_date) VALUES (3, 'payment', 500, '2025-01-05');");
    if (version >= 6) exec(db, "INSERT INTO payment_methods (name) VALUES ('Wallet app');");
}

TEST(Migrations, UpgradesEveryOlderVersionKeepingItsRows) {
    struct Case {
        int version;
        const char* debts;  // id|total_borrowed|total_paid after the upgrade
        const char* advance_days;
        const char* payment_methods;
    };
    const Case cases[] = {
        // Debts of releases before migration 5 get the backfill: principal borrowed, the rest repaid (never < 0).
        {1, "1|1000.0|600.0\n2|1000.0|0.0", "1", "4"},
        {2, "1|1000.0|600.0\n2|1000.0|0.0", "1", "4"},
        {3, "1|1000.0|600.0\n2|1000.0|0.0", "3", "4"},
        {4, "1|1000.0|600.0\n2|1000.0|0.0", "3", "4"},
        // Once migration 5 is recorded, its backfill never runs again, whatever the totals hold.
        {5, "1|0.0|0.0\n2|0.0|0.0\n3|2500.0|1000.0", "3", "4"},
        {6, "1|0.0|0.0\n2|0.0|0.0\n3|2500.0|1000.0", "3", "5"},
        {7, "1|0.0|0.0\n2|0.0|0.0\n3|2500.0|1000.0", "3", "5"},
    };
    const std::string expected_schema = expected_schema_description();
    for (const auto& c : cases) {
        SCOPED_TRACE("file at version " + std::to_string(c.version));
        TempDir dir;
        const fs::path path = dir.path() / "tavrine.db";
        {
            auto old = open_at_version(path, c.version);
            add_rows_of_release(*old, c.version);
            ASSERT_EQ(rows(*old, "SELECT COALESCE(MAX(version), 0) FROM schema_migrations"), std::to_string(c.version));
        }
        auto opened = init_database(path.string());
        ASSERT_TRUE(opened.ok()) << opened.error();
        Db& db = **opened;

        EXPECT_EQ(rows(db, kVersions), "1,2,3,4,5,6,7,8,9,10");
        EXPECT_EQ(describe_schema(db), expected_schema);
        EXPECT_EQ(rows(db, "PRAGMA foreign_key_check"), "");

        EXPECT_EQ(rows(db, "SELECT base_currency, theme, notify_os, notify_advance_days, failed_pin_attempts, "
                           "pin_locked_until FROM app_settings"),
                  std::string("USD|light|1|") + c.advance_days + "|0|0");
        EXPECT_EQ(rows(db, "SELECT id, name, current_balance FROM accounts ORDER BY id"), "1|Wallet|95.0\n2|Bank|0.0");
        EXPECT_EQ(rows(db, "SELECT id, payment_type, recurring_rule_id FROM transactions"), "7|UPI|1");
        EXPECT_EQ(rows(db, "SELECT tg.name FROM transaction_tags tt JOIN tags tg ON tg.id = tt.tag_id "
                           "WHERE tt.transaction_id = 7"),
                  "mine");
        EXPECT_EQ(rows(db, "SELECT w.item_name, t.id FROM warranties w JOIN transactions t ON t.id = w.transaction_id"),
                  "Kettle|7");
        EXPECT_EQ(rows(db, "SELECT count(*) FROM account_ledger WHERE account_id = 1"), "2");
        EXPECT_EQ(rows(db, "SELECT id, total_borrowed, total_paid FROM debts ORDER BY id"), c.debts);
        EXPECT_EQ(rows(db, "SELECT anchor_day FROM recurring_rules"), "31");
        if (c.version >= 2) {
            EXPECT_EQ(rows(db, "SELECT sum(amount) FROM goal_contributions"), "80.0");
        }
        if (c.version >= 5) {
            EXPECT_EQ(rows(db, "SELECT count(*) FROM debt_transactions"), "1");
        }

        // The user's own lists keep the defaults out; migration 6 brings its four payment methods.
        EXPECT_EQ(rows(db, "SELECT name FROM categories"), "Groceries");
        EXPECT_EQ(rows(db, "SELECT name FROM tags"), "mine");
        EXPECT_EQ(rows(db, "SELECT from_currency || to_currency FROM exchange_rates"), "USDEUR");
        EXPECT_EQ(rows(db, "SELECT count(*) FROM payment_methods"), c.payment_methods);
    }
}

// A book as the release at version 4 left it, with debts and transactions, and a count of the writes to
// its debts: the backfill of migration 5 gives the same totals when it runs over its own result, so only
// the count shows that it ran twice.
void make_book_at_version_4(const fs::path& path) {
    auto old = open_at_version(path, 4);
    add_rows_of_release(*old, 4);
    exec(*old, "CREATE TABLE debt_writes (n INTEGER NOT NULL); INSERT INTO debt_writes VALUES (0);"
               "CREATE TRIGGER count_debt_writes AFTER UPDATE ON debts BEGIN UPDATE debt_writes SET n = n + 1; END;");
}

std::string figures(Db& db) {
    std::string out;
    for (const char* sql : {kVersions, "SELECT n FROM debt_writes",
                            "SELECT id, principal, current_balance, total_borrowed, total_paid FROM debts ORDER BY id",
                            "SELECT id, current_balance FROM accounts ORDER BY id",
                            "SELECT id, amount, payment_type, recurring_rule_id FROM transactions ORDER BY id",
                            "SELECT account_id, amount, balance_after FROM account_ledger ORDER BY id",
                            "SELECT anchor_day FROM recurring_rules", "SELECT count(*) FROM payment_methods",
                            "SELECT count(*) FROM categories"})
        out += rows(db, sql) + "\n";
    return out;
}

constexpr std::size_t kPrograms = 4;

// Programs opening a book at version 4 at once, while another program holds its write lock: each of them
// reads the applied list, finds migration 5 missing and meets the lock. Only then does the other program
// run `meanwhile` and give the lock back. Returns each program's open.
std::vector<Result<std::unique_ptr<Db>>> open_at_once_behind(const fs::path& path, const std::string& meanwhile) {
    make_book_at_version_4(path);
    auto other = open_configured(path);
    exec(*other, "PRAGMA foreign_keys = OFF; BEGIN IMMEDIATE");  // its rebuild runs with them off
    std::vector<Result<std::unique_ptr<Db>>> opened;
    for (std::size_t i = 0; i < kPrograms; ++i) opened.emplace_back(Error{"not run"});
    LockWatch watch;
    std::vector<std::thread> programs;
    for (std::size_t i = 0; i < kPrograms; ++i)
        programs.emplace_back([&, i] { opened[i] = init_database(path.string()); });
    EXPECT_TRUE(watch.wait_for_refused_threads(kPrograms)) << "not every program met the held lock";
    exec(*other, meanwhile + "COMMIT;");
    for (auto& program : programs) program.join();
    return opened;
}

// The migrations from 5 on, as a program's runner applies them, and their records.
std::string migrations_from_5_to(int last) {
    std::string sql;
    for (const auto& step : migrations::all_steps())
        if (step.version >= 5 && step.version <= last) sql += std::string(step.sql) + ";";
    for (int v = 5; v <= last; ++v) sql += "INSERT INTO schema_migrations (version) VALUES (" + std::to_string(v) + ");";
    return sql;
}

// The other program applies migration 5 meanwhile. Whichever program gets the lock next reads the applied
// list again and finds it there: the book ends as one run of the migrations leaves it.
TEST(Migrations, ProgramsStartingAtOnceOnAnOlderBookApplyEachMigrationOnce) {
    std::string one_run;
    {
        TempDir dir;
        make_book_at_version_4(dir.path() / "tavrine.db");
        auto db = init_database((dir.path() / "tavrine.db").string());
        ASSERT_TRUE(db.ok()) << db.error();
        one_run = figures(**db);
    }
    ASSERT_NE(one_run.find("1|1000.0|400.0|1000.0|600.0\n2|1000.0|1200.0|1000.0|0.0"), std::string::npos) << one_run;
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        TempDir dir;
        for (auto& db : open_at_once_behind(dir.path() / "tavrine.db", migrations_from_5_to(5))) {
            ASSERT_TRUE(db.ok()) << db.error();
            EXPECT_EQ(figures(**db), one_run);
        }
    }
}

// The other program is a newer release: meanwhile it brings the book up to its own version, one beyond
// this program's. Each program finds that under the lock and refuses the book, writing nothing to it.
TEST(Migrations, ProgramsStartingBesideANewerReleaseRefuseTheBookItUpgrades) {
    TempDir dir;
    const fs::path path = dir.path() / "tavrine.db";
    const std::string upgrade = migrations_from_5_to(kSchemaVersion) + "INSERT INTO schema_migrations (version) VALUES (" +
                                std::to_string(kSchemaVersion + 1) + ");";
    for (auto& db : open_at_once_behind(path, upgrade)) {
        ASSERT_FALSE(db.ok());
        EXPECT_EQ(db.error(), kNewerDatabase);
    }
    auto look = open_configured(path);
    EXPECT_EQ(rows(*look, kVersions), "1,2,3,4,5,6,7,8,9,10,11");
    EXPECT_EQ(rows(*look, "SELECT n FROM debt_writes"), "4");  // the newer release's own backfill only
    EXPECT_EQ(rows(*look, "SELECT (SELECT count(*) FROM categories) || ' ' || (SELECT count(*) FROM payment_methods)"),
              "1 4");
}

// The runner refuses a newer program's book by itself, not only behind the start's first look (the check
// of a backup runs it too), from the version after its own on.
TEST(Migrations, TheRunnerRefusesABookFromTheNextVersionOn) {
    for (const int version : {kSchemaVersion + 1, 99}) {
        SCOPED_TRACE(version);
        TempDir dir;
        auto db = open_at_version(dir.path() / "tavrine.db", kSchemaVersion);
        exec(*db, "DELETE FROM payment_methods; INSERT INTO schema_migrations (version) VALUES (" + std::to_string(version) + ");");
        Status s = run_migrations(*db);
        ASSERT_FALSE(s.ok());
        EXPECT_EQ(s.error(), kNewerDatabase);
        EXPECT_EQ(rows(*db, "SELECT (SELECT count(*) FROM categories) || ' ' || (SELECT count(*) FROM payment_methods)"),
                  "0 0");  // no default rows
    }
}

TEST(Migrations, EmptyVersionTableIsVersionZero) {
    TempDir dir;
    const fs::path path = dir.path() / "tavrine.db";
    open_at_version(path, 0);
    auto db = init_database(path.string());
    ASSERT_TRUE(db.ok()) << db.error();
    EXPECT_EQ(rows(**db, kVersions), "1,2,3,4,5,6,7,8,9,10");
    EXPECT_EQ(describe_schema(**db), expected_schema_description());
    EXPECT_EQ(rows(**db, "SELECT count(*) FROM categories"), "13");
}

// A file at version 2 that already carries one of migration 3's columns gets the other five.
TEST(Migrations, ColumnThatExistsAlreadyIsSkipped) {
    TempDir dir;
    const fs::path path = dir.path() / "tavrine.db";
    {
        auto old = open_at_version(path, 2);
        exec(*old, "ALTER TABLE app_settings ADD COLUMN notify_os INTEGER DEFAULT 1; UPDATE app_settings SET notify_os = 0;");
    }
    auto db = init_database(path.string());
    ASSERT_TRUE(db.ok()) << db.error();
    EXPECT_EQ(rows(**db, kVersions), "1,2,3,4,5,6,7,8,9,10");
    EXPECT_EQ(rows(**db, "SELECT group_concat(name, ' ') FROM pragma_table_info('app_settings') WHERE cid >= 6"),
              "notify_os telegram_bot_token telegram_chat_id notify_telegram notify_advance_days "
              "last_notification_check_at telegram_last_update_id enable_telegram_bot_commands failed_pin_attempts "
              "pin_locked_until");
    EXPECT_EQ(rows(**db, "SELECT notify_os, notify_advance_days FROM app_settings"), "0|1");
}

// An older release limited payment_type to a list; the rebuild lifts it and keeps ids and links.
TEST(Migrations, RebuildLiftsTheOldPaymentTypeCheckAndKeepsLinks) {
    TempDir dir;
    const fs::path path = dir.path() / "tavrine.db";
    {
        auto old = open_at_version(path, 6);
        exec(*old,
             "PRAGMA foreign_keys = OFF;"
             "CREATE TABLE transactions_old AS SELECT * FROM transactions;"
             "DROP TABLE transactions;"
             "CREATE TABLE transactions (id INTEGER PRIMARY KEY AUTOINCREMENT, "
             "account_id INTEGER NOT NULL REFERENCES accounts(id), "
             "type TEXT NOT NULL CHECK (type IN ('income','expense','transfer')), "
             "category_id INTEGER REFERENCES categories(id), transfer_to_account_id INTEGER REFERENCES accounts(id), "
             "amount REAL NOT NULL, base_amount REAL NOT NULL, exchange_rate_used REAL DEFAULT 1, "
             "payment_type TEXT CHECK (payment_type IN ('cash','card')), "
             "txn_date TEXT NOT NULL DEFAULT CURRENT_TIMESTAMP, note TEXT, is_confirmed INTEGER DEFAULT 1, "
             "recurring_rule_id INTEGER REFERENCES recurring_rules(id), created_at TEXT DEFAULT CURRENT_TIMESTAMP);"
             "DROP TABLE transactions_old;"
             "PRAGMA foreign_keys = ON;"
             "INSERT INTO accounts (id, name, type) VALUES (1, 'Wallet', 'cash');"
             "INSERT INTO tags (id, name) VALUES (1, 'mine');"
             "INSERT INTO transactions (id, account_id, type, amount, base_amount, payment_type) "
             "VALUES (3, 1, 'expense', 5, 5, 'card'), (9, 1, 'income', 7, 7, 'cash');"
             "INSERT INTO transaction_tags VALUES (3, 1), (9, 1);"
             "INSERT INTO warranties (id, item_name, transaction_id) VALUES (1, 'Kettle', 3);");
        Status refused = old->exec("INSERT INTO transactions (account_id, type, amount, base_amount, payment_type) "
                                   "VALUES (1, 'expense', 1, 1, 'crypto')");
        ASSERT_FALSE(refused.ok());
    }
    auto opened = init_database(path.string());
    ASSERT_TRUE(opened.ok()) << opened.error();
    Db& db = **opened;
    EXPECT_EQ(describe_schema(db), expected_schema_description());
    EXPECT_EQ(rows(db, "SELECT id, payment_type FROM transactions ORDER BY id"), "3|card\n9|cash");
    EXPECT_EQ(rows(db, "SELECT transaction_id FROM transaction_tags ORDER BY 1"), "3\n9");
    exec(db, "INSERT INTO transactions (account_id, type, amount, base_amount, payment_type) "
             "VALUES (1, 'expense', 1, 1, 'crypto')");

    // The links name the rebuilt table: the warranty still guards its transaction, tags still cascade.
    Status guarded = db.exec("DELETE FROM transactions WHERE id = 3");
    EXPECT_EQ(guarded ? "" : guarded.error(), "FOREIGN KEY constraint failed");
    exec(db, "DELETE FROM transactions WHERE id = 9");
    EXPECT_EQ(rows(db, "SELECT transaction_id FROM transaction_tags"), "3");
}

// A file that a later release wrote is refused before anything is written to it: no migration, no
// default row, not even the journal mode, whichever journal it was left in.
TEST(Migrations, AFileOfANewerProgramIsRefusedAndLeftAsItWas) {
    for (const char* journal : {"WAL", "DELETE"}) {
        SCOPED_TRACE(journal);
        TempDir dir;
        const fs::path path = dir.path() / "tavrine.db";
        {
            auto made = init_database(path.string());
            ASSERT_TRUE(made.ok()) << made.error();
            exec(**made, "INSERT INTO schema_migrations (version) VALUES (99);"
                         "DELETE FROM categories; DELETE FROM tags;"
                         "INSERT INTO debts (name, principal, current_balance) VALUES ('Car', 1000, 400);");
            exec(**made, std::string("PRAGMA journal_mode = ") + journal);
        }
        const std::string before = read_bytes(path);
        const auto names_before = entries_in(dir.path());

        auto db = init_database(path.string());
        ASSERT_FALSE(db.ok());
        EXPECT_EQ(db.error(), "This database was made by a newer version of Tavrine");
        EXPECT_EQ(read_bytes(path), before);
        EXPECT_EQ(entries_in(dir.path()), names_before);
    }
}

// Reopening a current file runs no migration (a dropped index stays dropped, backfills stay put) and
// the default rows only fill what is empty.
TEST(Migrations, ReopeningACurrentFileRunsNoMigration) {
    TestApp app;
    {
        auto db = app.db();
        exec(*db,
             "DROP INDEX idx_bills_due;"
             "INSERT INTO accounts (id, name, type) VALUES (1, 'Wallet', 'cash');"
             "INSERT INTO recurring_rules (name, account_id, type, amount, frequency, next_due_date, anchor_day) "
             "VALUES ('Rent', 1, 'expense', 5, 'monthly', '2025-02-28', 31);"
             "INSERT INTO debts (name, principal, current_balance) VALUES ('Car', 1000, 400);"
             "DELETE FROM tags;"
             "INSERT INTO categories (name, kind) VALUES ('Pets', 'expense');");
    }
    const std::string applied = app.scalar("SELECT group_concat(version || applied_at) FROM schema_migrations");
    app.reopen();
    EXPECT_EQ(app.scalar("SELECT group_concat(version || applied_at) FROM schema_migrations"), applied);
    EXPECT_EQ(app.scalar("SELECT count(*) FROM sqlite_master WHERE name = 'idx_bills_due'"), "0");
    EXPECT_EQ(app.scalar("SELECT anchor_day FROM recurring_rules"), "31");
    EXPECT_EQ(app.scalar("SELECT total_borrowed || '/' || total_paid FROM debts"), "0.0/0.0");
    EXPECT_EQ(app.scalar("SELECT count(*) FROM categories"), "14");
    EXPECT_EQ(app.scalar("SELECT count(*) FROM exchange_rates"), "10");
    EXPECT_EQ(app.scalar("SELECT count(*) FROM payment_methods"), "4");
    EXPECT_EQ(app.scalar("SELECT count(*) FROM tags"), "5");  // the emptied list is filled again
}

// The first failing migration ends the run: its own changes are rolled back, earlier ones stay, the
// default rows are not written, and the next opening tries it again.
TEST(Migrations, FailingMigrationLeavesTheLastGoodVersion) {
    struct Case {
        int failing;
        const char* obstacle;  // put into the file before it is opened
        const char* error;
        const char* rolled_back;  // counts 0 when the failed migration left nothing behind
    };
    const Case cases[] = {
        {5, "CREATE TABLE idx_debt_txns_date (x);",
         "Failed to execute migration 005 statement: there is already a table named idx_debt_txns_date",
         "SELECT count(*) FROM pragma_table_info('debts') WHERE name = 'total_borrowed'"},
        {7, "CREATE TABLE transactions_v7 (x);",
         "Failed to execute migration 007: table transactions_v7 has no column named id",
         "SELECT count(*) FROM pragma_table_info('transactions_v7') WHERE name <> 'x'"},
        // Fails at the rename, after the old table was dropped: the rollback brings it back.
        {7, "CREATE VIEW spending AS SELECT * FROM transactions;",
         "Failed to execute migration 007: error in view spending: no such table: main.transactions",
         "SELECT count(*) FROM sqlite_master WHERE name = 'transactions_v7'"},
        {8, "CREATE TABLE idx_networth_date (x);",
         "Failed to execute migration 008 statement: there is already a table named idx_networth_date",
         "SELECT count(*) FROM sqlite_master WHERE name LIKE 'idx_transactions_%'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("failing migration " + std::to_string(c.failing));
        TempDir dir;
        const fs::path path = dir.path() / "tavrine.db";
        auto db = open_at_version(path, c.failing - 1);
        exec(*db, "INSERT INTO accounts (id, name, type) VALUES (1, 'Wallet', 'cash');"
                  "INSERT INTO transactions (id, account_id, type, amount, base_amount) VALUES (1, 1, 'expense', 5, 5);");
        exec(*db, c.obstacle);

        Status s = run_migrations(*db);
        ASSERT_FALSE(s.ok());
        EXPECT_EQ(s.error(), c.error);
        auto version = read_schema_version(*db);
        ASSERT_TRUE(version.ok()) << version.error();
        EXPECT_EQ(*version, c.failing - 1);
        EXPECT_EQ(rows(*db, c.rolled_back), "0");
        EXPECT_EQ(rows(*db, "SELECT count(*) FROM transactions"), "1");
        EXPECT_EQ(rows(*db, "SELECT count(*) FROM categories"), "0");  // no default rows
        EXPECT_EQ(rows(*db, "PRAGMA foreign_keys"), "1");
        EXPECT_EQ(sqlite3_get_autocommit(db->handle()), 1) << "left inside a transaction";
        db.reset();

        auto again = init_database(path.string());
        ASSERT_FALSE(again.ok());
        EXPECT_EQ(again.error(), c.error);
    }
}

// Each step of a migration that fails names the step and the migration; what was applied before stays.
TEST(Migrations, AFailedStepIsNamedWithItsMigration) {
    struct Case {
        const char* name;
        int version;            // the file's version before the run
        const char* obstacle;   // put into the file before the run
        bool locked;            // another connection holds the write lock, and the run does not wait for it
        const char* error;
        const char* versions;   // recorded after the run
    };
    const Case cases[] = {
        {"the first migration cannot begin", 0, "", true,
         "Failed to start migration transaction: database is locked", "NULL"},
        {"a later migration cannot begin", 4, "", true,
         "Failed to start migration 005 transaction: database is locked", "1,2,3,4"},
        {"the default rows cannot begin", kSchemaVersion, "", true, "Failed to seed default rows: database is locked",
         "1,2,3,4,5,6,7,8,9,10"},
        {"a migration cannot be recorded", 5,
         "CREATE TRIGGER no_record BEFORE INSERT ON schema_migrations BEGIN SELECT RAISE(ABORT, 'kept out'); END;",
         false, "Failed to record migration 006: kept out", "1,2,3,4,5"},
        // Migration 5's backfill writes the debt; the write brings a row that refers to nothing, which a
        // deferred key checks only at the commit.
        {"a migration cannot commit", 4,
         "INSERT INTO debts (name, principal, current_balance) VALUES ('Car', 1000, 400);"
         "CREATE TABLE parent (id INTEGER PRIMARY KEY);"
         "CREATE TABLE child (parent_id INTEGER REFERENCES parent(id) DEFERRABLE INITIALLY DEFERRED);"
         "CREATE TRIGGER orphan AFTER UPDATE ON debts BEGIN INSERT INTO child VALUES (99); END;",
         false, "Failed to commit migration 005: FOREIGN KEY constraint failed", "1,2,3,4"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const fs::path path = dir.path() / "tavrine.db";
        auto db = open_at_version(path, c.version);
        exec(*db, c.obstacle);
        auto other = open_configured(path);
        if (c.locked) {
            exec(*db, "PRAGMA busy_timeout = 0;");
            exec(*other, "BEGIN IMMEDIATE;");
        }

        Status s = run_migrations(*db);
        ASSERT_FALSE(s.ok());
        EXPECT_EQ(s.error(), c.error);
        if (c.locked) exec(*other, "ROLLBACK;");
        EXPECT_EQ(rows(*db, kVersions), c.versions);
        if (c.version > 0) {
            EXPECT_EQ(rows(*db, "SELECT count(*) FROM categories"), "0");  // no default rows
        }
        EXPECT_EQ(sqlite3_get_autocommit(db->handle()), 1) << "left inside a transaction";
    }
}

// An earlier release that stopped half-way through a migration left its columns with figures in them:
// the backfills fill only what is missing (NULL, or 0 for the debt totals) and keep the rest.
TEST(Migrations, TheBackfillsOfAHalfAppliedMigrationKeepTheFiguresThere) {
    {
        TempDir dir;
        const fs::path path = dir.path() / "tavrine.db";
        {
            auto old = open_at_version(path, 4);
            exec(*old, "ALTER TABLE debts ADD COLUMN total_borrowed REAL DEFAULT 0;"
                       "ALTER TABLE debts ADD COLUMN total_paid REAL DEFAULT 0;"
                       "INSERT INTO debts (id, name, principal, current_balance, total_borrowed, total_paid) VALUES "
                       "(1, 'None', 1000, 400, NULL, NULL), (2, 'Zero', 1000, 250, 0, 0), (3, 'Kept', 1000, 400, 700, 300),"
                       "(4, 'Over', 1000, 1200, NULL, 0);");
        }
        auto db = init_database(path.string());
        ASSERT_TRUE(db.ok()) << db.error();
        EXPECT_EQ(rows(**db, "SELECT id, total_borrowed, total_paid FROM debts ORDER BY id"),
                  "1|1000.0|600.0\n2|1000.0|750.0\n3|700.0|300.0\n4|1000.0|0.0");
    }
    {
        TempDir dir;
        const fs::path path = dir.path() / "tavrine.db";
        {
            auto old = open_at_version(path, 7);
            exec(*old, "ALTER TABLE recurring_rules ADD COLUMN anchor_day INTEGER;"
                       "INSERT INTO accounts (id, name, type) VALUES (1, 'Wallet', 'cash');"
                       "INSERT INTO recurring_rules (id, name, account_id, type, amount, frequency, next_due_date, anchor_day) "
                       "VALUES (1, 'Rent', 1, 'expense', 50, 'monthly', '2025-02-28', 31),"
                       " (2, 'Gym', 1, 'expense', 20, 'monthly', '2025-03-09', NULL);");
        }
        auto db = init_database(path.string());
        ASSERT_TRUE(db.ok()) << db.error();
        EXPECT_EQ(rows(**db, "SELECT id, anchor_day FROM recurring_rules ORDER BY id"), "1|31\n2|9");
    }
}

// A file that skipped a migration has a schema no step was written for; the open stops before any step.
TEST(Migrations, AGapInTheAppliedVersionsStopsTheOpen) {
    TempDir dir;
    const fs::path path = dir.path() / "tavrine.db";
    {
        auto old = open_at_version(path, 6);
        exec(*old, "DELETE FROM schema_migrations WHERE version = 4;");
    }
    auto db = init_database(path.string());
    ASSERT_FALSE(db.ok());
    EXPECT_EQ(db.error(), "Failed to read schema version: migration 004 is not recorded, but later ones are");
    auto look = open_configured(path);
    EXPECT_EQ(rows(*look, kVersions), "1,2,3,5,6");
}

// The rebuild runs with foreign keys off; a row that then refers to nothing fails the migration whole.
TEST(Migrations, RebuildThatBreaksAForeignKeyIsRolledBack) {
    TempDir dir;
    const fs::path path = dir.path() / "tavrine.db";
    {
        auto old = open_at_version(path, 6);
        exec(*old,
             "PRAGMA foreign_keys = OFF;"
             "INSERT INTO transactions (id, account_id, type, amount, base_amount) VALUES (1, 99, 'expense', 5, 5);"
             "PRAGMA foreign_keys = ON;");
    }
    auto db = init_database(path.string());
    ASSERT_FALSE(db.ok());
    EXPECT_EQ(db.error(),
              "Failed to execute migration 007: FOREIGN KEY constraint failed: a row of transactions refers to a "
              "missing row of accounts");
    auto look = open_configured(path);
    EXPECT_EQ(rows(*look, kVersions), "1,2,3,4,5,6");
    EXPECT_EQ(rows(*look, "PRAGMA foreign_keys"), "1");
}

// Without a readable version the open stops: applying recorded migrations again would rerun the debt
// backfills over stored totals.
TEST(Migrations, UnreadableVersionStopsTheOpen) {
    TempDir dir;
    const fs::path path = dir.path() / "tavrine.db";
    {
        auto db = open_configured(path);
        exec(*db, "CREATE TABLE schema_migrations (applied_at TEXT);");
    }
    auto db = init_database(path.string());
    ASSERT_FALSE(db.ok());
    EXPECT_EQ(db.error(), "Failed to read schema version: no such column: version");

    auto look = open_configured(path);
    EXPECT_EQ(rows(*look, "SELECT group_concat(name) FROM sqlite_master"), "schema_migrations");
}

}  // namespace
}  // namespace tavrine::testing
