// The schema a new file gets: compared fact by fact with the version 10 schema kept beside the tests.
#include <gtest/gtest.h>

#include "db/connection.h"
#include "db/db_fixtures.h"
#include "support/test_app.h"

namespace tavrine::testing {
namespace {

TEST(Schema, NewFileIsCreatedAtVersion10WithTheWholeSchema) {
    TempDir dir;
    FakeAppHandle app(dir.path());
    auto path = get_db_path(app);
    ASSERT_TRUE(path.ok()) << path.error();
    // Checked before init_database runs, so the directory has to exist before the database is
    // opened.
    EXPECT_TRUE(std::filesystem::is_directory(dir.path() / "data" / "com.tavrine.desktop"));

    auto db = init_database(*path);
    ASSERT_TRUE(db.ok()) << db.error();

    EXPECT_EQ(describe_schema(**db), expected_schema_description());
    // The inner query sorts the versions before they are joined, so a skipped or repeated
    // migration changes the string.
    EXPECT_EQ(rows(**db, "SELECT group_concat(version) FROM (SELECT version FROM schema_migrations ORDER BY version)"),
              "1,2,3,4,5,6,7,8,9,10");
    // Leaves out SQLite's own tables, such as sqlite_sequence, but counts schema_migrations.
    EXPECT_EQ(rows(**db, "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'"), "24");
    // Indexes that SQLite builds itself for UNIQUE and PRIMARY KEY have a NULL sql, so only those
    // made by CREATE INDEX are counted.
    EXPECT_EQ(rows(**db, "SELECT count(*) FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL"), "17");
    // Foreign key enforcement belongs to the connection and isn't stored in the file, so this
    // checks the connection init_database returned.
    EXPECT_EQ(rows(**db, "PRAGMA foreign_keys"), "1");
    EXPECT_EQ(rows(**db, "PRAGMA journal_mode"), "wal");
}

// The constraints the commands rely on, through the real file rather than the schema text.
TEST(Schema, ConstraintsHoldOnTheMigratedFile) {
    TestApp app;
    auto db = app.db();
    // Account 1 and tag 1 are now both referenced through transaction 1, which the delete cases
    // below need. The bill's NULL recurrence passes its CHECK, since a CHECK fails only when its
    // expression is false.
    exec(*db,
         "INSERT INTO accounts (id, name, type) VALUES (1, 'Wallet', 'cash');"
         "INSERT INTO transactions (id, account_id, type, amount, base_amount, payment_type) "
         "VALUES (1, 1, 'expense', 5, 5, 'any text at all');"
         "INSERT INTO transaction_tags VALUES (1, 1);"
         "INSERT INTO bills (name, amount, due_date, recurrence) VALUES ('Water', 10, '2025-01-01', NULL);");

    struct Case {
        const char* sql;
        const char* error;  // "" when the statement is accepted
    };
    // The cases share one database and run in order. The transaction is deleted last because it
    // and its tag link are what make the account and tag deletes fail. Tag names are compared with
    // case, so 'Essential' fits beside 'essential', and a rate pair is unique per direction: USD
    // to INR is taken, INR to USD is free.
    const Case cases[] = {
        {"INSERT INTO app_settings (id) VALUES (2)", "CHECK constraint failed: id = 1"},
        {"INSERT OR IGNORE INTO app_settings (id, theme) VALUES (1, 'light')", ""},
        {"INSERT INTO tags (name) VALUES ('essential')", "UNIQUE constraint failed: tags.name"},
        {"INSERT INTO tags (name) VALUES ('Essential')", ""},
        {"INSERT INTO exchange_rates (from_currency, to_currency, rate) VALUES ('USD', 'INR', 80)",
         "UNIQUE constraint failed: exchange_rates.from_currency, exchange_rates.to_currency"},
        {"INSERT INTO exchange_rates (from_currency, to_currency, rate) VALUES ('INR', 'USD', 0.012)", ""},
        {"INSERT INTO bills (name, amount, due_date, recurrence) VALUES ('Gym', 10, '2025-01-01', 'weekly')",
         "CHECK constraint failed: recurrence IN ('none','monthly','yearly')"},
        {"DELETE FROM accounts WHERE id = 1", "FOREIGN KEY constraint failed"},
        {"DELETE FROM tags WHERE id = 1", "FOREIGN KEY constraint failed"},
        {"DELETE FROM transactions WHERE id = 1", ""},
    };
    for (const auto& c : cases) {
        Status s = db->exec(c.sql);
        EXPECT_EQ(s ? "" : s.error(), c.error) << c.sql;
    }
    // The INSERT OR IGNORE case reported success, yet the existing row kept its theme.
    EXPECT_EQ(rows(*db, "SELECT theme FROM app_settings"), "dark");
    EXPECT_EQ(rows(*db, "SELECT count(*) FROM transaction_tags"), "0");  // went with its transaction
    // Nineteen characters is the length of YYYY-MM-DD HH:MM:SS. Length alone would also pass a T
    // between date and time, but datetime() rewrites that with a space and the comparison would
    // give 0.
    EXPECT_EQ(rows(*db, "SELECT length(created_at), created_at = datetime(created_at) FROM payment_methods LIMIT 1"),
              "19|1");
}

}  // namespace
}  // namespace tavrine::testing
