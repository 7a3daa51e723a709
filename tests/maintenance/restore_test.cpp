#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "commands/maintenance/restore.h"
#include "core/frozen_clock.h"
#include "db/database.h"
#include "db/db_fixtures.h"
#include "support/test_app.h"

namespace tavrine {
namespace {

using namespace testing;
namespace fs = std::filesystem;

constexpr std::int64_t kMarchTenth = 1773144000;  // 2026-03-10 12:00:00 UTC (the tests run with TZ=UTC)
const char* const kSafetyName = "tavrine_pre_restore_20260310_120100.db";

fs::path backups_dir(TestApp& app) { return fs::path(app.db_path()).parent_path() / "backups"; }

std::vector<std::string> names_in(const fs::path& dir) {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

void add_item(TestApp& app, const char* name) { app.ok("create_shopping_item", {{"payload", {{"name", name}}}}); }
std::string items(TestApp& app) { return app.scalar("SELECT group_concat(name, ',') FROM (SELECT name FROM shopping_list_items ORDER BY id)"); }

// A backup with Milk, then Bread added to the live data, a minute later.
std::string backup_then_change(TestApp& app, FrozenClock& clock) {
    add_item(app, "Milk");
    const std::string backup = app.ok("create_backup").get<std::string>();
    add_item(app, "Bread");
    clock.advance(60);
    return backup;
}

// A copy of the live file changed by `sql`, outside the backups folder.
fs::path altered_copy(TestApp& app, const std::string& sql) {
    const fs::path path = app.root() / "altered.db";
    {
        auto db = app.db();
        EXPECT_TRUE(db->run("VACUUM INTO ?1", path.string()));
    }
    auto db = Db::open(path.string());
    exec(**db, sql);
    return path;
}

TEST(Restore, AGoodBackupReplacesTheDataAndTheSafetyCopyBringsItBack) {
    FrozenClock clock(kMarchTenth);
    TestApp app;
    const std::string backup = backup_then_change(app, clock);
    {
        auto db = app.db();  // per-connection state of the old file must not survive the swap
        ASSERT_TRUE(db->exec("CREATE TEMP TABLE connection_marker (x)"));
    }

    EXPECT_TRUE(app.ok("restore_backup", {{"backupFilePath", "  " + backup + " "}}).is_null());
    EXPECT_EQ(items(app), "Milk");
    EXPECT_EQ(app.scalar("SELECT count(*) FROM sqlite_temp_master WHERE name = 'connection_marker'"), "0");
    EXPECT_EQ(app.scalar("PRAGMA journal_mode"), "wal");
    EXPECT_EQ(app.scalar("PRAGMA foreign_keys"), "1");
    EXPECT_EQ(names_in(backups_dir(app)), (std::vector<std::string>{fs::path(backup).filename().string(), kSafetyName}));
    EXPECT_EQ(names_in(fs::path(app.db_path()).parent_path()),
              (std::vector<std::string>{"backups", "tavrine.db", "tavrine.db-shm", "tavrine.db-wal"}));

    Json list = app.ok("get_backups_list");
    EXPECT_EQ(list[0]["filename"], kSafetyName);
    clock.advance(60);
    app.ok("restore_backup", {{"backupFilePath", list[0]["file_path"]}});
    EXPECT_EQ(items(app), "Milk,Bread");
    // The settings row, and with it the mark and a PIN, come from the restored file.
    add_item(app, "Tea");
    app.ok("create_backup");
    EXPECT_EQ(app.scalar("SELECT last_backup_at FROM app_settings"), "2026-03-10 12:02:00");
}

TEST(Restore, AnOlderSchemaIsBroughtUpToDate) {
    FrozenClock clock(kMarchTenth);
    TestApp app;
    const fs::path old = app.root() / "old.db";
    {
        auto db = open_at_version(old, 1);
        exec(*db, "UPDATE app_settings SET base_currency = 'EUR'");
    }
    app.ok("restore_backup", {{"backupFilePath", old.string()}});
    EXPECT_EQ(app.scalar("SELECT max(version) FROM schema_migrations"), "8");
    EXPECT_EQ(app.scalar("SELECT base_currency FROM app_settings"), "EUR");
    app.ok("create_warranty", {{"payload", {{"item_name", "TV"}}}});
}

struct RefusalCase {
    std::string path;
    std::string error;
    bool whole = true;  // else only the start of the text is fixed
};

TEST(Restore, UnsoundFilesAreRefusedAndChangeNothing) {
    FrozenClock clock(kMarchTenth);
    TestApp app;
    add_item(app, "Milk");
    const fs::path dir = app.root() / "chosen";
    fs::create_directories(dir);
    std::ofstream(dir / "text.db") << "hello, this is not a database";
    {
        auto other = Db::open((dir / "other.db").string());
        exec(**other, "CREATE TABLE notes (x); CREATE TABLE accounts (x);");
    }
    fs::create_symlink(dir / "gone.db", dir / "dangling.db");
    const fs::path missing_tables =
        altered_copy(app, "DROP TABLE transaction_tags; DROP TABLE warranties; DROP TABLE transactions;");

    const RefusalCase cases[] = {
        {"  " + (dir / "nothing.db").string() + "\n", "Backup file not found at \"" + (dir / "nothing.db").string() + "\""},
        {dir.string(), "Backup file not found at \"" + dir.string() + "\""},
        {(dir / "dangling.db").string(), "Backup file not found at \"" + (dir / "dangling.db").string() + "\""},
        {(dir / "text.db").string(), "Selected file is not a valid SQLite database"},
        {(dir / "other.db").string(), "Selected file is not a valid Tavrine database backup"},
        {missing_tables.string(), "Selected file is not a valid Tavrine database backup"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(app.err("restore_backup", {{"backupFilePath", c.path}}), c.error) << c.path;
    }
    EXPECT_EQ(items(app), "Milk");
    EXPECT_EQ(names_in(backups_dir(app)), std::vector<std::string>{});
    EXPECT_FALSE(fs::exists(app.db_path() + ".restore"));
}

TEST(Restore, ADamagedFileIsRefusedWithTheLibrarysComplaint) {
    FrozenClock clock(kMarchTenth);
    TestApp app;
    for (int i = 0; i < 300; ++i) add_item(app, "A fairly long item name to fill a few pages of the table");
    const fs::path damaged = altered_copy(app, "PRAGMA journal_mode = DELETE");
    std::int64_t root = 0, page_size = 0;
    {
        auto db = Db::open(damaged.string());
        root = *(*db)->query_int64("SELECT rootpage FROM sqlite_master WHERE name = 'shopping_list_items'");
        page_size = *(*db)->query_int64("PRAGMA page_size");
    }
    {
        // Garbage over the table's root page: the file header and the schema still read.
        std::fstream f(damaged, std::ios::in | std::ios::out | std::ios::binary);
        f.seekp((root - 1) * page_size);
        const std::string junk(64, '\xA5');
        f.write(junk.data(), static_cast<std::streamsize>(junk.size()));
    }
    const std::string error = app.err("restore_backup", {{"backupFilePath", damaged.string()}});
    EXPECT_EQ(error.rfind("Backup file is corrupted (", 0), 0u) << error;
    EXPECT_GT(error.size(), std::string("Backup file is corrupted (). Restore aborted.").size()) << error;
    EXPECT_EQ(error.substr(error.size() - 19), "). Restore aborted.");
    EXPECT_EQ(app.scalar("SELECT count(*) FROM shopping_list_items"), "300");
    EXPECT_EQ(names_in(backups_dir(app)), std::vector<std::string>{});
}

TEST(Restore, AFileThatCannotBeOpenedAfterTheSwapIsRecoveredFromTheSafetyCopy) {
    FrozenClock clock(kMarchTenth);
    TestApp app;
    add_item(app, "Milk");
    // Sound by every check, but its version table cannot be read, so the normal open refuses it.
    const fs::path unusable = altered_copy(app, "DROP TABLE schema_migrations; CREATE TABLE schema_migrations (v);");
    clock.advance(60);
    EXPECT_EQ(app.err("restore_backup", {{"backupFilePath", unusable.string()}}),
              "Restore failed, your previous data was kept: Failed to read schema version: no such column: version");
    EXPECT_EQ(items(app), "Milk");
    add_item(app, "Bread");  // the reopened database takes writes
    EXPECT_EQ(names_in(backups_dir(app)), std::vector<std::string>{kSafetyName});
    EXPECT_FALSE(fs::exists(app.db_path() + ".restore"));
}

struct RecoveryCase {
    const char* name;
    int move_failures;  // how many of the calls that move a file into place fail
    int open_failures;  // how many of the opens fail
    const char* error;
    bool previous_data_back;
};

TEST(Restore, TheRecoveryReportsWhatBecameOfThePreviousData) {
    const RecoveryCase cases[] = {
        {"swap fails", 1, 0, "Restore failed, your previous data was kept: Failed to replace database file: disk gone",
         true},
        {"open fails", 0, 1, "Restore failed, your previous data was kept: cannot open", true},
        {"reopen fails", 0, 2,
         "Restore failed (cannot open) and the previous database could not be reopened (cannot open). Your "
         "pre-restore data is saved at \"SAFETY\".",
         false},
        {"safety copy not put back", 2, 0,
         "Restore failed (Failed to replace database file: disk gone) and the previous database could not be "
         "reopened (the safety copy could not be put back: disk gone). Your pre-restore data is saved at \"SAFETY\".",
         false},
    };
    for (const auto& c : cases) {
        FrozenClock clock(kMarchTenth);
        TestApp app;
        const std::string backup = backup_then_change(app, clock);
        int moves = 0, opens = 0;
        const RestoreSteps real = RestoreSteps::real();
        RestoreSteps steps{
            [&](const std::string& from, const std::string& to) -> Status {
                if (moves++ < c.move_failures) return Error{"disk gone"};
                return real.move_into_place(from, to);
            },
            [&](const std::string& path) -> Result<std::unique_ptr<Db>> {
                if (opens++ < c.open_failures) return Error{"cannot open"};
                return real.open_database(path);
            }};
        const Status s = restore_backup(app.state(), app.app(), backup, steps);
        std::string expected = c.error;
        const auto at = expected.find("SAFETY");
        if (at != std::string::npos) expected.replace(at, 6, (backups_dir(app) / kSafetyName).string());
        ASSERT_FALSE(s.ok()) << c.name;
        EXPECT_EQ(s.error(), expected) << c.name;
        EXPECT_TRUE(fs::is_regular_file(backups_dir(app) / kSafetyName)) << c.name;
        EXPECT_FALSE(fs::exists(app.db_path() + ".restore")) << c.name;
        if (c.previous_data_back) {
            EXPECT_EQ(items(app), "Milk,Bread") << c.name;
        } else {
            // The empty placeholder answers every command with an error until the program restarts.
            EXPECT_EQ(app.err("get_shopping_items"), "no such table: shopping_list_items") << c.name;
        }
    }
}

}  // namespace
}  // namespace tavrine
