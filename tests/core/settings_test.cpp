/*
 * Drives the settings commands through a TestApp and checks both the JSON they answer and the row
 * they leave in app_settings. Most tests bend the row with run_sql, call a command by name, and
 * compare the answer with kDefaultRecord or with a table of cases. One TestApp serves a whole
 * table, so a case starts from what the one before it stored, and the order of rows in the setter
 * tables matters. One test instead calls get_app_settings directly on a bare database.
 */
#include <gtest/gtest.h>

#include <string>

#include "commands/core/settings.h"
#include "support/test_app.h"

namespace tavrine {
namespace {

using testing::TestApp;

// ASSERT_TRUE returns from this helper alone, so after a failed statement the calling test is
// marked failed but still runs on. The statement is part of the message because many callers build
// it from a case table.
void run_sql(TestApp& app, const std::string& sql) {
    Status s = app.db()->exec(sql.c_str());
    ASSERT_TRUE(s.ok()) << sql << ": " << s.error();
}

// Compared as text against dump(), this also pins the order of the keys and the absence of spaces.
// The unreadable-row test parses it instead and replaces only has_pin.
constexpr const char* kDefaultRecord =
    R"({"id":1,"base_currency":"INR","has_pin":false,"theme":"dark","last_backup_at":null,)"
    R"("last_networth_snapshot_at":null,"notify_os":true,"notify_advance_days":1,"last_notification_check_at":null})";

TEST(Settings, FreshDatabaseAnswersTheDefaultRecordWithKeysInOrder) {
    TestApp app;
    EXPECT_EQ(app.ok("get_app_settings").dump(), kDefaultRecord);
}

TEST(Settings, ColumnsMapToTheirFields) {
    TestApp app;
    struct Case {
        const char* assignment;
        const char* key;
        Json expected;
    };
    // Updates pile up in the one row, which is why a case looks only at its own key. For notify_os
    // only the integer 1 means true: 0, 2 and -1 give false, while NULL and text fall back to the
    // default, true. Likewise notify_advance_days keeps 0 and -3 as they are but turns NULL and
    // 'soon' into 1. A hash of nothing but white space counts as no PIN.
    const Case cases[] = {
        {"pin_hash = '$2b$12$abcdefghijklmnopqrstuv'", "has_pin", true},
        {"pin_hash = ' \t\n'", "has_pin", false},
        {"pin_hash = NULL", "has_pin", false},
        {"theme = NULL", "theme", "dark"},
        {"theme = 'light'", "theme", "light"},
        {"base_currency = 'usd'", "base_currency", "usd"},
        {"notify_os = 1", "notify_os", true},
        {"notify_os = 0", "notify_os", false},
        {"notify_os = 2", "notify_os", false},
        {"notify_os = -1", "notify_os", false},
        {"notify_os = NULL", "notify_os", true},
        {"notify_os = 'yes'", "notify_os", true},
        {"notify_advance_days = NULL", "notify_advance_days", 1},
        {"notify_advance_days = 0", "notify_advance_days", 0},
        {"notify_advance_days = 7", "notify_advance_days", 7},
        {"notify_advance_days = -3", "notify_advance_days", -3},
        {"notify_advance_days = 'soon'", "notify_advance_days", 1},
        {"last_backup_at = '2024-03-01 10:00:00'", "last_backup_at", "2024-03-01 10:00:00"},
        {"last_networth_snapshot_at = '2024-03-02 11:00:00'", "last_networth_snapshot_at", "2024-03-02 11:00:00"},
        {"last_notification_check_at = '2024-03-03 12:00:00'", "last_notification_check_at", "2024-03-03 12:00:00"},
    };
    for (const Case& c : cases) {
        run_sql(app, std::string("UPDATE app_settings SET ") + c.assignment + " WHERE id = 1");
        Json settings = app.ok("get_app_settings");
        EXPECT_EQ(settings[c.key], c.expected) << c.assignment;
        EXPECT_EQ(settings["id"], 1) << c.assignment;  // the record was read, not defaulted
    }
}

// A row that cannot be read gives the default record, but never "no PIN" while a hash may be stored:
// the lock screen depends on that flag.
TEST(Settings, UnreadableRowGivesDefaultsButKeepsThePinFlagSafe) {
    TestApp app;
    struct Case {
        const char* assignments;
        bool has_pin;
    };
    // A blob in a text column is what makes the row unreadable. The flag must still follow
    // pin_hash on its own: NULL or blanks give false, a stored hash gives true, and a hash that is
    // itself a blob gives true because its absence cannot be shown.
    const Case cases[] = {
        {"theme = X'00', pin_hash = NULL", false},
        {"theme = X'00', pin_hash = '  '", false},
        {"theme = X'00', pin_hash = '$2b$12$abcdefghijklmnopqrstuv'", true},
        {"base_currency = X'5553', pin_hash = '$2b$12$abcdefghijklmnopqrstuv'", true},
        {"last_backup_at = X'01', pin_hash = '$2b$12$abcdefghijklmnopqrstuv'", true},
        {"pin_hash = X'2432'", true},  // the hash column itself does not read
    };
    for (const Case& c : cases) {
        // Puts back readable values that differ from the defaults (USD against INR, light against
        // dark, 9 days against 1), so an answer mixing stored and default fields fails the
        // comparison. It also clears the blob of the previous case; pin_hash is set by every case
        // itself.
        run_sql(app,
             "UPDATE app_settings SET base_currency = 'USD', theme = 'light', last_backup_at = NULL, "
             "notify_advance_days = 9 WHERE id = 1");
        run_sql(app, std::string("UPDATE app_settings SET ") + c.assignments + " WHERE id = 1");
        Json expected = Json::parse(kDefaultRecord);
        expected["has_pin"] = c.has_pin;
        EXPECT_EQ(app.ok("get_app_settings"), expected) << c.assignments;
    }
}

TEST(Settings, MissingRowGivesDefaultsAndSettersRecreateIt) {
    TestApp app;
    run_sql(app, "DELETE FROM app_settings");
    EXPECT_EQ(app.ok("get_app_settings").dump(), kDefaultRecord);

    EXPECT_TRUE(app.ok("set_app_theme", {{"theme", "light"}}).is_null());
    // In SQLite, || gives NULL if any operand is NULL, so this one text also shows that the
    // recreated row has all three columns filled. The currency comes from the defaults and only
    // the theme from the call.
    EXPECT_EQ(app.scalar("SELECT base_currency || '/' || theme || '/' || failed_pin_attempts FROM app_settings"),
              "INR/light/0");
}

TEST(Settings, WithoutTheTableTheReadFailsWithTheDatabaseMessage) {
    // No migrations run on this database, so the table is absent. That is an error for the caller,
    // unlike a missing row, which is answered with defaults.
    auto db = Db::open(":memory:");
    ASSERT_TRUE(db.ok());
    auto settings = get_app_settings(**db);
    ASSERT_FALSE(settings.ok());
    EXPECT_EQ(settings.error(), "no such table: app_settings");
}

TEST(Settings, ThemeIsNormalisedOrRefused) {
    TestApp app;
    struct Case {
        const char* given;
        const char* stored;  // the theme afterwards
        const char* error;
    };
    // The third case leaves "light" stored, and the refusals after it must not change that. An
    // empty error marks a case that has to be accepted.
    const Case cases[] = {
        {" LIGHT ", "light", ""},
        {"Dark\n", "dark", ""},
        {"\u00a0Light\u3000", "light", ""},  // Unicode white space is trimmed too
        {"Dark mode", "light", "Theme must be 'dark' or 'light'"},
        {"", "light", "Theme must be 'dark' or 'light'"},
        {"blue", "light", "Theme must be 'dark' or 'light'"},
        {"L\u0130GHT", "light", "Theme must be 'dark' or 'light'"},  // "İ" lower-cases to "i" + a combining dot
    };
    for (const Case& c : cases) {
        if (*c.error == '\0') {
            EXPECT_TRUE(app.ok("set_app_theme", {{"theme", c.given}}).is_null()) << c.given;
        } else {
            EXPECT_EQ(app.err("set_app_theme", {{"theme", c.given}}), c.error) << c.given;
        }
        EXPECT_EQ(app.ok("get_app_settings")["theme"], c.stored) << c.given;
    }
}

TEST(Settings, BaseCurrencyIsNormalisedOrRefused) {
    TestApp app;
    const std::string refusal = "Currency code must be 3-4 letters (e.g. INR, USD, EUR)";
    struct Case {
        const char* given;
        const char* stored;
        bool accepted;
    };
    // "abcd" stores ABCD, which every refusal below must leave in place. Length alone is not
    // enough: "éaa" and "€€€" have three characters but are not plain letters, and "US D" fails on
    // its inner space. The last case shows that the length is judged after upper-casing, since
    // "ßa" has two letters and SSA has three.
    const Case cases[] = {
        {" usd ", "USD", true},   {"abcd", "ABCD", true},   {"ab", "ABCD", false},  {"abcde", "ABCD", false},
        {"XY1", "ABCD", false},   {"12", "ABCD", false},    {"US D", "ABCD", false}, {"éaa", "ABCD", false},
        {"a", "ABCD", false},     {"abcdef", "ABCD", false}, {"  \t ", "ABCD", false},
        {"€€€", "ABCD", false},
        {"ßa", "SSA", true},  // full case mapping: one letter may become two
    };
    for (const Case& c : cases) {
        if (c.accepted) EXPECT_TRUE(app.ok("set_base_currency", {{"newCurrency", c.given}}).is_null()) << c.given;
        else EXPECT_EQ(app.err("set_base_currency", {{"newCurrency", c.given}}), refusal) << c.given;
        EXPECT_EQ(app.ok("get_app_settings")["base_currency"], c.stored) << c.given;
    }
}

TEST(Settings, SettersRefillEmptyDefaultListsOnlyWhenTheyWrite) {
    TestApp app;
    // Emptying exchange_rates makes the refill visible: the count stays 0 after two refused calls
    // and becomes 10 after an accepted one. It is emptied again further down so that the second
    // setter has to refill it by itself.
    run_sql(app, "DELETE FROM exchange_rates");
    app.err("set_app_theme", {{"theme", "sepia"}});
    app.err("set_base_currency", {{"newCurrency", "x"}});
    EXPECT_EQ(app.scalar("SELECT count(*) FROM exchange_rates"), "0");

    app.ok("set_app_theme", {{"theme", "light"}});
    EXPECT_EQ(app.scalar("SELECT count(*) FROM exchange_rates"), "10");

    run_sql(app, "DELETE FROM exchange_rates");
    app.ok("set_base_currency", {{"newCurrency", "eur"}});
    EXPECT_EQ(app.scalar("SELECT count(*) FROM exchange_rates"), "10");
    EXPECT_EQ(app.scalar("SELECT base_currency || '/' || theme FROM app_settings"), "EUR/light");
}

TEST(Settings, WrongArgumentTypesAreRefusedByTheDispatcher) {
    TestApp app;
    // These messages name the argument and the command, unlike the setters' own refusals, so a
    // wrong type or a missing key never gets as far as the theme or currency rules.
    EXPECT_EQ(app.err("set_app_theme", {{"theme", 1}}),
              "invalid args `theme` for command `set_app_theme`: invalid type: integer, expected a string");
    EXPECT_EQ(app.err("set_base_currency", Json::object()),
              "invalid args `newCurrency` for command `set_base_currency`: command set_base_currency missing "
              "required key newCurrency");
}

}  // namespace
}  // namespace tavrine
