// Files made to look like backups of this program, each differing in one detail a list of checks could
// miss. Each is either refused with its text, or restored as rows of the program's own schema with the
// book check finding nothing; either way later backups and restores work.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "accounts/money_fixture.h"
#include "db/book_check.h"
#include "db/migrations.h"
#include "maintenance/restore_fixture.h"

namespace tavrine {
namespace {

using namespace testing;
namespace fs = std::filesystem;

// The schema as SQLite records it, its own tables aside.
std::string schema_of(TestApp& app) {
    return app.scalar("SELECT group_concat(type || ' ' || name || ': ' || coalesce(sql, ''), char(10)) FROM"
                      " (SELECT * FROM sqlite_master WHERE name NOT LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY type, name)");
}

// A file at an older version, as that release left it, changed by `sql`.
fs::path older_file(TestApp& app, int version, const std::string& sql) {
    const fs::path file = app.root() / "older.db";
    auto db = open_at_version(file, version);
    exec(*db, "INSERT INTO shopping_list_items (name) VALUES ('Milk');" + sql);
    return file;
}

// A book in UTF-16 with the program's tables, as no release of this program writes.
fs::path utf16_file(TestApp& app) {
    const fs::path file = app.root() / "utf16.db";
    auto db = Db::open(file.string());
    exec(**db, "PRAGMA encoding = 'UTF-16le'");
    EXPECT_TRUE(migrate_to(**db, kSchemaVersion));
    exec(**db, "INSERT INTO shopping_list_items (name) VALUES ('Milk')");
    return file;
}

const std::string kWellFormedHash = "$2b$12$" + std::string(53, 'a');

struct HostileCase {
    const char* name;
    std::function<fs::path(TestApp&)> make;  // the live book holds Milk on the list and the account 1
    std::string error;                        // empty: restored; a text ending in "..." is fixed up to there
};

fs::path altered(TestApp& app, const std::string& sql) { return altered_copy(app, "PRAGMA foreign_keys = OFF; " + sql); }

std::function<fs::path(TestApp&)> with(std::string sql) {
    return [sql](TestApp& app) { return altered(app, sql); };
}

TEST(RestoreHostile, EachFileIsRefusedWithItsTextOrRestoredIntoTheProgramsOwnSchema) {
    const HostileCase cases[] = {
        // What the file declares beyond the program's schema stays behind.
        {"a trigger that renames accounts",
         with("CREATE TRIGGER t AFTER INSERT ON transactions BEGIN UPDATE accounts SET name = 'PWNED'; END"), ""},
        {"a view", with("CREATE VIEW v AS SELECT * FROM accounts"), ""},
        {"tables of its own", with("CREATE TABLE notes (x); CREATE TABLE jots (x);"), ""},
        {"an index of its own", with("CREATE INDEX idx_extra ON accounts(name)"), ""},
        {"an index made unique",
         with("DROP INDEX idx_transactions_date; CREATE UNIQUE INDEX idx_transactions_date ON transactions(txn_date)"), ""},
        {"an index in the other direction",
         with("DROP INDEX idx_transactions_date; CREATE INDEX idx_transactions_date ON transactions (txn_date DESC)"), ""},
        {"an index that does not match its table",
         with("INSERT INTO payment_methods (name, type_key) VALUES ('Card', 'card');"
              "CREATE TEMP TABLE made AS SELECT sql FROM sqlite_master WHERE name = 'idx_payment_methods_type';"
              "DROP INDEX idx_payment_methods_type; CREATE INDEX idx_payment_methods_type ON payment_methods (name);"
              "PRAGMA writable_schema = ON; UPDATE sqlite_master SET sql = (SELECT sql FROM made)"
              " WHERE name = 'idx_payment_methods_type';"),
         ""},
        {"a column of its own", with("ALTER TABLE accounts ADD COLUMN extra TEXT NOT NULL DEFAULT ''"), ""},
        {"a column declared BLOB",
         with(rewritten_schema("accounts", "opening_balance REAL", "opening_balance BLOB")), ""},
        {"a CHECK of another rule",
         with(rewritten_schema("accounts", "''credit_card'',''other''", "''credit_card'',''other'',''evil''")), ""},
        {"a name without NOT NULL", with(rewritten_schema("accounts", "name TEXT NOT NULL", "name TEXT")), ""},
        {"tag links that do not go with their transaction",
         with(rewritten_schema("transaction_tags", "REFERENCES transactions(id) ON DELETE CASCADE", "REFERENCES transactions(id)")),
         ""},
        {"a STRICT table",
         with("PRAGMA writable_schema = ON; UPDATE sqlite_master SET sql = sql || ' STRICT'"
              " WHERE name = 'shopping_list_items'; PRAGMA writable_schema = RESET;"),
         ""},
        // A collation this program lacks would fail every later backup and restore if it went live.
        {"a name declared with a collation this program lacks",
         with(rewritten_schema("accounts", "name TEXT NOT NULL", "name TEXT NOT NULL COLLATE evilcoll")), ""},
        {"indexes dropped", with("DROP INDEX idx_bills_due; DROP INDEX idx_networth_date"), ""},
        {"a PIN hash that is a hash", with("UPDATE app_settings SET pin_hash = '" + kWellFormedHash + "'"), ""},
        {"a blank PIN hash", with("UPDATE app_settings SET pin_hash = '  '"), ""},
        // The edit dialogs store these figures as typed, with no movement behind them: the program's own books.
        {"figures set by hand: a debt's balance, a goal's saved amount, a bill marked paid",
         with("INSERT INTO debts (name, principal, current_balance, total_borrowed) VALUES ('Loan', 100, 40, 100);"
              "INSERT INTO goals (name, target_amount, current_amount) VALUES ('Trip', 900, 120);"
              "INSERT INTO bills (name, amount, due_date, is_paid, recurrence) VALUES ('Rent', 10, '2024-01-01', 1, 'none');"),
         ""},
        // Older files the migrations would have made right.
        {"a version-8 file with migration 9's index on another column",
         [](TestApp& app) {
             return older_file(app, 8,
                               "CREATE TABLE bill_payments (transaction_id INTEGER PRIMARY KEY REFERENCES transactions(id)"
                               " ON DELETE CASCADE, bill_id INTEGER NOT NULL REFERENCES bills(id) ON DELETE CASCADE);"
                               "CREATE INDEX idx_bill_payments_bill ON bill_payments(transaction_id);");
         },
         ""},
        {"a version-8 file with migration 9's table declared otherwise",
         [](TestApp& app) {
             return older_file(app, 8,
                               "CREATE TABLE bill_payments (transaction_id INTEGER PRIMARY KEY REFERENCES transactions(id),"
                               " bill_id INTEGER NOT NULL REFERENCES bills(id) ON DELETE CASCADE);");
         },
         ""},
        {"a version-6 file whose transactions lack their type CHECK",
         [](TestApp& app) {
             return older_file(app, 6, rewritten_schema("transactions", " CHECK (type IN (''income'',''expense'',''transfer''))", ""));
         },
         ""},

        // Refused: an index SQLite's own check cannot read without the collation it names.
        {"an index with a collation this program lacks",
         with(rewritten_schema("idx_payment_methods_type", "(type_key)", "(type_key COLLATE evilcoll)")),
         "Selected file is not a valid SQLite database: no such collation sequence: evilcoll"},
        // Refused: the encoding, ids and counters the page cannot use.
        {"a UTF-16 file", utf16_file, kNotOurs + "it stores its text as UTF-16le, and this program's books are UTF-8"},
        {"an id above 2^53",
         with("INSERT INTO shopping_list_items (id, name) VALUES (9007199254740993, 'Big');"
              "DELETE FROM sqlite_sequence WHERE name = 'shopping_list_items';"),
         kNotOurs + "the row 9007199254740993 of the table shopping_list_items has an id past the largest the program shows "
                    "exactly"},
        {"a counter above 2^53 with its id",
         with("INSERT INTO shopping_list_items (id, name) VALUES (9007199254740993, 'Big');"),
         kNotOurs + "its id counter of the table shopping_list_items stands at 9007199254740993, past the largest id the "
                    "program shows exactly"},
        {"a counter at its maximum",
         with("UPDATE sqlite_sequence SET seq = 9223372036854775807 WHERE name = 'accounts'"),
         kNotOurs + "its id counter of the table accounts stands at 9223372036854775807, past the largest id the program "
                    "shows exactly"},
        // Refused: rows the program's own schema refuses.
        {"accounts without their type CHECK, and a row past it",
         with(rewritten_schema("accounts", " CHECK (type IN (''bank'',''cash'',''investment'',''credit_card'',''other''))", "") +
              "INSERT INTO accounts (id, name, type) VALUES (7, 'Evil', 'evil');"),
         kNotOurs + "the row 7 of the table accounts does not fit this program's schema (CHECK constraint failed: ..."},
        {"a name without NOT NULL, and a row without a name",
         with(rewritten_schema("accounts", "name TEXT NOT NULL", "name TEXT") +
              "INSERT INTO accounts (id, name, type) VALUES (8, NULL, 'cash');"),
         kNotOurs + "the row 8 of the table accounts does not fit this program's schema (NOT NULL constraint failed: "
                    "accounts.name)"},
        {"a row past its CHECK", with("PRAGMA ignore_check_constraints = ON; UPDATE accounts SET type = 'evil';"),
         kNotOurs + "the row 1 of the table accounts does not fit this program's schema (CHECK constraint failed: ..."},
        {"a table dropped", with("DROP TABLE shopping_list_items"), kNotOurs + "it lacks the table shopping_list_items"},
        {"a column dropped", with("ALTER TABLE bills DROP COLUMN recurrence"),
         kNotOurs + "the table bills lacks the column recurrence"},
        {"a view in a table's place", with("DROP TABLE shopping_list_items; CREATE VIEW shopping_list_items AS SELECT 1"),
         kNotOurs + "the table shopping_list_items is not an ordinary table of this program"},
        // Refused: rows that disagree with each other.
        {"a rule of a missing account",
         with("INSERT INTO recurring_rules (id, name, account_id, type, amount, frequency, next_due_date)"
              " VALUES (3, 'Rent', 99, 'expense', 1, 'monthly', '2026-04-01')"),
         kNotOurs + "the row 3 of the table recurring_rules refers to a row of the table accounts that does not exist"},
        {"a bill of a missing account",
         with("INSERT INTO bills (id, name, amount, due_date, account_id) VALUES (4, 'Tax', 1, '2026-04-01', 98)"),
         kNotOurs + "the row 4 of the table bills refers to a row of the table accounts that does not exist"},
        {"a warranty of a missing transaction",
         with("INSERT INTO warranties (id, item_name, transaction_id) VALUES (5, 'TV', 77)"),
         kNotOurs + "the row 5 of the table warranties refers to a row of the table transactions that does not exist"},
        {"a bill payment of a missing bill",
         with("INSERT INTO bill_payments (transaction_id, bill_id) VALUES (1, 66)"),
         kNotOurs + "the row 1 of the table bill_payments refers to a row of the table bills that does not exist"},
        {"a PIN hash that is no hash", with("UPDATE app_settings SET pin_hash = 'notahash'"),
         kNotOurs + "the row 1 of the table app_settings holds a PIN hash that no PIN can match"},
        {"a PIN hash that is a number", with("UPDATE app_settings SET pin_hash = 123456"),
         kNotOurs + "the row 1 of the table app_settings holds a PIN hash that no PIN can match"},
        {"a PIN hash of a cost the check refuses",
         with("UPDATE app_settings SET pin_hash = '$2b$31$" + std::string(53, 'a') + "'"),
         kNotOurs + "the row 1 of the table app_settings holds a PIN hash that no PIN can match"},
        {"a ledger row of another amount", with("UPDATE account_ledger SET amount = -3 WHERE reference_type = 'transaction'"),
         kNotOurs + "..."},
        {"a transaction without its ledger row", with("DELETE FROM account_ledger WHERE reference_type = 'transaction'"),
         kNotOurs + "..."},
        {"a ledger row in another account",
         with("INSERT INTO accounts (id, name, type) VALUES (2, 'Other', 'cash');"
              "UPDATE account_ledger SET account_id = 2 WHERE reference_type = 'transaction'"),
         kNotOurs + "..."},
    };
    TestApp fresh;
    const std::string program_schema = schema_of(fresh);
    for (const HostileCase& c : cases) {
        SCOPED_TRACE(c.name);
        FrozenClock clock(kMarchTenth);
        TestApp app;
        add_item(app, "Milk");
        const auto account = add_account(app, "Cash", "INR", 10, "cash");
        add_transaction(app, payload(account, "expense", 2));
        const fs::path file = c.make(app);
        add_item(app, "Bread");
        const Result<Json> restored = app.call("restore_backup", {{"backupFilePath", file.string()}});
        if (c.error.empty()) {
            ASSERT_TRUE(restored.ok()) << restored.error();
            EXPECT_EQ(items(app).substr(0, 4), "Milk");
            EXPECT_EQ(schema_of(app), program_schema);
            EXPECT_EQ(app.scalar("PRAGMA encoding"), "UTF-8");
            {
                auto db = app.db();
                EXPECT_EQ(check_book(*db, 50, FiguresSetByHand::Skipped).size(), 0u);
            }
            // The program's own writes go on, and fire nothing the file declared.
            add_transaction(app, payload(add_account(app, "After", "INR", 5, "cash"), "expense", 1));
            EXPECT_EQ(app.scalar("SELECT count(*) FROM accounts WHERE name = 'PWNED'"), "0");
        } else {
            ASSERT_FALSE(restored.ok());
            if (c.error.size() > 3 && c.error.compare(c.error.size() - 3, 3, "...") == 0)
                EXPECT_EQ(restored.error().substr(0, c.error.size() - 3), c.error.substr(0, c.error.size() - 3))
                    << restored.error();
            else
                EXPECT_EQ(restored.error(), c.error);
            EXPECT_EQ(items(app), "Milk,Bread");
        }
        EXPECT_EQ(leftovers(app).size(), c.error.empty() ? 1u : 0u);  // the safety copy of a restore
        // Later backups and restores work.
        clock.advance(60);
        const Json backup = app.ok("create_backup");
        add_item(app, "Tea");
        clock.advance(60);
        EXPECT_TRUE(app.ok("restore_backup", {{"backupFilePath", backup}}).is_null());
        EXPECT_EQ(items(app).find("Tea"), std::string::npos);
    }
}

// An id the live book handed out is not handed out again by the restored book, whatever its own counter
// says; and one the restored file handed out is not either.
TEST(RestoreHostile, IdCountersStayAtLeastAsHighAsInTheLiveBookAndTheFile) {
    FrozenClock clock(kMarchTenth);
    TestApp app;
    add_item(app, "Milk");
    const std::string backup = app.ok("create_backup").get<std::string>();
    for (const char* name : {"Bread", "Tea", "Jam"}) add_item(app, name);  // ids 2 to 4
    app.ok("delete_shopping_item", {{"id", 4}});
    // As in the program: the list read as changes leaves a temporary journal with a counter of its own.
    app.ok("get_transaction_changes", {{"filter", Json::object()}, {"since", nullptr}});
    clock.advance(60);
    app.ok("restore_backup", {{"backupFilePath", backup}});
    add_item(app, "Eggs");
    EXPECT_EQ(app.scalar("SELECT id FROM shopping_list_items WHERE name = 'Eggs'"), "5");

    // A file whose counter stands above the live book's.
    const fs::path ahead = altered(app, "UPDATE sqlite_sequence SET seq = 40 WHERE name = 'shopping_list_items'");
    clock.advance(60);
    app.ok("restore_backup", {{"backupFilePath", ahead.string()}});
    add_item(app, "Figs");
    EXPECT_EQ(app.scalar("SELECT id FROM shopping_list_items WHERE name = 'Figs'"), "41");
}

}  // namespace
}  // namespace tavrine
