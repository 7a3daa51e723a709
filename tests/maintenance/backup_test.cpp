/*
 * Checks the backup commands against real files: where a copy goes and how it is named, which old
 * copies are pruned, what the list reports and when the daily backup is due. A successful backup
 * writes the copy first and then the time into last_backup_at, the mark that the daily check
 * reads. The clock is frozen where names or days matter, because the name of a copy holds the time
 * down to the second. Copies are opened as databases of their own to count their rows, while
 * pruning is tried on dummy files, since it goes by name.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <chrono>
#include <fstream>
#include <future>
#include <optional>
#include <thread>

#include "core/frozen_clock.h"
#include "db/database.h"
#include "support/test_app.h"

namespace tavrine {
namespace {

using namespace testing;
namespace fs = std::filesystem;

constexpr std::int64_t kBackupDay = 1773144000;  // 2026-03-10 12:00:00 UTC (the tests run with TZ=UTC)

// The default folder lies beside the database file. Calling this does not create it.
fs::path backup_folder(TestApp& app) { return fs::path(app.db_path()).parent_path() / "backups"; }

// A directory is read in no set order, so the names are sorted before they are compared. Folders
// and links are counted too, and a missing directory throws.
std::vector<std::string> backup_names(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The file holds a single byte and is no database, so it suits tests that look at names and not at
// contents.
void touch(const fs::path& path) { std::ofstream(path) << "x"; }

// Opens the copy apart from the app's own connection. If the count fails, the error text is
// returned in its place and shows up in the failed comparison.
std::string count_in_copy(const fs::path& file, const char* table) {
    auto db = Db::open(file.string());
    EXPECT_TRUE(db.ok());
    auto n = (*db)->query_int64(std::string("SELECT count(*) FROM ") + table);
    return n ? std::to_string(*n) : n.error();
}

void add_backup_item(TestApp& app, const char* name) { app.ok("create_shopping_item", {{"payload", {{"name", name}}}}); }

TEST(Backups, ARegularBackupIsACompleteCopyNamedByTheLocalTime) {
    FrozenClock clock(kBackupDay);
    TestApp app;
    add_backup_item(app, "Milk");
    // A folder of nothing but blanks counts as none, so the copy goes to the default folder.
    const fs::path written = app.ok("create_backup", {{"customDestFolder", "   "}}).get<std::string>();
    EXPECT_EQ(written, backup_folder(app) / "tavrine_20260310_120000.db");
    EXPECT_EQ(count_in_copy(written, "shopping_list_items"), "1");
    EXPECT_EQ(app.scalar("SELECT last_backup_at FROM app_settings"), "2026-03-10 12:00:00");
    EXPECT_EQ(backup_names(backup_folder(app)), (std::vector<std::string>{"tavrine_20260310_120000.db"}));

    // Within the same second the later copy replaces the first; a missing key means no folder.
    add_backup_item(app, "Bread");
    app.ok("create_backup");
    EXPECT_EQ(backup_names(backup_folder(app)).size(), 1u);
    EXPECT_EQ(count_in_copy(written, "shopping_list_items"), "2");
}

// Twelve copies are two more than pruning would leave in the default folder, and all of them must
// still be there.
TEST(Backups, ACustomFolderIsTrimmedCreatedAndNeverPruned) {
    FrozenClock clock(kBackupDay);
    TestApp app;
    const fs::path custom = app.root() / "usb" / "deep" / "Backups";
    for (int i = 0; i < 12; ++i) {
        // Without the step of a second the copies would share one name and replace each other. The
        // first is made at 12:00:01 and the last at 12:00:12.
        clock.advance(1);
        app.ok("create_backup", {{"customDestFolder", "  " + custom.string() + "\t"}});
    }
    EXPECT_EQ(backup_names(custom).size(), 12u);
    EXPECT_EQ(app.scalar("SELECT last_backup_at FROM app_settings"), "2026-03-10 12:00:12");
    // A copy for a custom folder is not written to the default one as well.
    EXPECT_FALSE(fs::exists(backup_folder(app) / "tavrine_20260310_120012.db"));

    // The tilde is not expanded, so "~/Backups" is refused like other relative paths. The two
    // checks after the loop show that no such folder was made in the working directory.
    for (const char* relative : {"Backups", "~/Backups", "./x"})
        EXPECT_EQ(app.err("create_backup", {{"customDestFolder", relative}}),
                  "Backup folder must be an absolute path (e.g. /home/you/Backups)");
    EXPECT_FALSE(fs::exists("Backups"));
    EXPECT_FALSE(fs::exists(fs::current_path() / "~"));
}

// Fifteen files count as regular backups here: twelve from January, the new one, aaa.db and
// zzz.db. Newest means last by name, so zzz.db, the new copy and 12 down to 5 January make up the
// ten that stay; 1 to 4 January and aaa.db go. The three pre_restore copies neither count nor go,
// old as they are. The folder and the names that do not end in lower-case ".db" are left alone.
TEST(Backups, PruningKeepsTheTenNewestRegularBackupsAndEverySafetyCopy) {
    FrozenClock clock(kBackupDay);
    TestApp app;
    const fs::path dir = backup_folder(app);
    // A folder whose name ends in ".db" must be neither removed as a backup nor listed as one.
    fs::create_directories(dir / "folder.db");
    // The day is padded to two digits (i = 8 gives "09", i = 9 gives "10"), so that the order of
    // the names is the order of the days.
    for (int i = 0; i < 12; ++i) touch(dir / ("tavrine_202601" + std::string(i < 9 ? "0" : "") + std::to_string(i + 1) + "_080000.db"));
    for (int i = 1; i <= 3; ++i) touch(dir / ("tavrine_pre_restore_2025010" + std::to_string(i) + "_080000.db"));
    for (const char* other : {"zzz.db", "aaa.db", "old.DB", "notes.txt", "nodot"}) touch(dir / other);

    app.ok("create_backup");

    const auto names = backup_names(dir);
    const std::vector<std::string> expected = {
        "folder.db", "nodot", "notes.txt", "old.DB",
        "tavrine_20260105_080000.db", "tavrine_20260106_080000.db", "tavrine_20260107_080000.db",
        "tavrine_20260108_080000.db", "tavrine_20260109_080000.db", "tavrine_20260110_080000.db",
        "tavrine_20260111_080000.db", "tavrine_20260112_080000.db", "tavrine_20260310_120000.db",
        "tavrine_pre_restore_20250101_080000.db", "tavrine_pre_restore_20250102_080000.db",
        "tavrine_pre_restore_20250103_080000.db", "zzz.db"};
    EXPECT_EQ(names, expected);

    Json list = app.ok("get_backups_list");
    std::vector<std::string> listed;
    for (const auto& e : list) listed.push_back(e["filename"]);
    // Seventeen entries are left in the folder; without folder.db, nodot, notes.txt and old.DB the
    // list has thirteen. It runs backwards by name, which puts the pre_restore copies of 2025
    // before the dated ones of 2026, as 'p' sorts after the digits.
    ASSERT_EQ(listed.size(), 13u);
    EXPECT_EQ(listed[0], "zzz.db");
    EXPECT_EQ(listed[1], "tavrine_pre_restore_20250103_080000.db");
    EXPECT_EQ(listed[3], "tavrine_pre_restore_20250101_080000.db");
    EXPECT_EQ(listed[4], "tavrine_20260310_120000.db");
    EXPECT_EQ(listed.back(), "tavrine_20260105_080000.db");
}

TEST(Backups, TheListReportsSizesAndModificationTimes) {
    TestApp app;
    EXPECT_EQ(app.ok("get_backups_list"), Json::array());  // the folder is made on first use
    EXPECT_TRUE(fs::is_directory(backup_folder(app)));

    const fs::path file = backup_folder(app) / "tavrine_20250101_000000.db";
    std::ofstream(file) << std::string(1234, 'x');
    // The file gets a time that differs from the date in its name, so created_at can be seen to
    // come from the modification time and not from the name.
    const auto when = std::chrono::file_clock::from_sys(std::chrono::sys_seconds{std::chrono::seconds{kBackupDay}});
    fs::last_write_time(file, when);
    fs::create_symlink(file, backup_folder(app) / "link.db");
    // This link has no target, so it is left out of the list: two entries are expected, not three.
    fs::create_symlink(app.root() / "missing", backup_folder(app) / "dangling.db");

    Json list = app.ok("get_backups_list");
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0]["filename"], "tavrine_20250101_000000.db");
    EXPECT_EQ(list[0]["file_path"], file.string());
    EXPECT_EQ(list[0]["size_bytes"], 1234);
    EXPECT_EQ(list[0]["created_at"], "2026-03-10 12:00:00");
    std::vector<std::string> keys;
    for (auto it = list[0].begin(); it != list[0].end(); ++it) keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"filename", "file_path", "size_bytes", "created_at"}));
    // A link counts by its target but is described by its own entry.
    EXPECT_EQ(list[1]["filename"], "link.db");
    // The size of a symbolic link is the length of the path it holds, not the 1234 bytes of the
    // file behind it.
    EXPECT_EQ(list[1]["size_bytes"], file.string().size());
}

TEST(Backups, TheDailyBackupRunsOncePerLocalDay) {
    FrozenClock clock(kBackupDay);
    TestApp app;
    const Json first = app.ok("check_and_run_daily_backup");
    EXPECT_EQ(first, (backup_folder(app) / "tavrine_20260310_120000.db").string());
    clock.advance(3600);
    EXPECT_TRUE(app.ok("check_and_run_daily_backup").is_null());

    struct MarkCase {
        const char* sql;
        bool due;
    };
    // Just the day of the mark matters: one second past midnight today is enough to skip the
    // backup, and one second before midnight makes it due. A mark without a time is read as well,
    // and a missing mark or row means due.
    const MarkCase cases[] = {
        {"UPDATE app_settings SET last_backup_at = '2026-03-10 00:00:01'", false},
        {"UPDATE app_settings SET last_backup_at = '2026-03-10'", false},
        {"UPDATE app_settings SET last_backup_at = '2026-03-09 23:59:59'", true},
        {"UPDATE app_settings SET last_backup_at = NULL", true},
        {"DELETE FROM app_settings", true},  // no row to read the mark from
    };
    for (const auto& c : cases) {
        {
            auto db = app.db();
            ASSERT_TRUE(db->exec(c.sql));
        }
        // Gives a due backup a name of its own. Under the same name it would replace the earlier
        // file, and the number of files would not grow by one.
        clock.advance(1);
        const std::size_t before = backup_names(backup_folder(app)).size();
        const Json r = app.ok("check_and_run_daily_backup");
        EXPECT_EQ(!r.is_null(), c.due) << c.sql;
        EXPECT_EQ(backup_names(backup_folder(app)).size(), before + (c.due ? 1 : 0)) << c.sql;
        auto db = app.db();
        // Puts back the settings row that the last case deletes; where the row exists, this does
        // nothing.
        ASSERT_TRUE(db->exec("INSERT OR IGNORE INTO app_settings (id) VALUES (1)"));
    }
}

TEST(Backups, TheCopyIsReadBesideTheCommandConnectionWhichOnlyTheMarkWaitsFor) {
    FrozenClock clock(kBackupDay);
    TestApp app;
    add_backup_item(app, "Milk");
    const fs::path expected = backup_folder(app) / "tavrine_20260310_120000.db";
    // Held in an optional so that the guard can be let go in the middle of the test.
    std::optional<AppState::Guard> held;
    held.emplace(app.state());  // a long command holds the connection
    // Runs on a thread of its own, because the command has to wait for the guard that this thread
    // holds.
    auto daily = std::async(std::launch::async, [&] { return app.call("check_and_run_daily_backup"); });
    bool copied = false;
    // Looks for the file every 5 ms, for up to 60 seconds, so a slow machine gets time and a fast
    // one does not wait. It must appear while the guard is still held.
    for (auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
         !copied && std::chrono::steady_clock::now() < until;
         std::this_thread::sleep_for(std::chrono::milliseconds(5)))
        copied = fs::exists(expected);
    EXPECT_EQ(daily.wait_for(std::chrono::seconds(0)), std::future_status::timeout);  // the mark is still to write
    // Has to come before get(), which would otherwise wait forever for a command that waits for
    // the guard. The same goes for leaving the test early: the future is destroyed before the
    // guard and blocks until its thread ends. That is why the check above is an EXPECT and the
    // first ASSERT comes later.
    held.reset();
    const Result<Json> answered = daily.get();
    EXPECT_TRUE(copied);
    ASSERT_TRUE(answered.ok()) << answered.error();
    EXPECT_EQ(*answered, expected.string());
    EXPECT_EQ(count_in_copy(expected, "shopping_list_items"), "1");
    EXPECT_EQ(app.scalar("SELECT last_backup_at FROM app_settings"), "2026-03-10 12:00:00");
}

TEST(Backups, AManualBackupSuppressesTheDailyOne) {
    FrozenClock clock(kBackupDay);
    TestApp app;
    // A copy in a custom folder sets the same mark, so the daily check finds today done although
    // the default folder has no backup.
    app.ok("create_backup", {{"customDestFolder", (app.root() / "elsewhere").string()}});
    clock.advance(60);
    EXPECT_TRUE(app.ok("check_and_run_daily_backup").is_null());
    EXPECT_TRUE(app.ok("get_backups_list").empty());
}

TEST(Backups, FailuresLeaveTheMarkAndNoHalfWrittenFile) {
    FrozenClock clock(kBackupDay);
    TestApp app;
    const fs::path dir = backup_folder(app);
    // A folder with something in it sits where the copy should go, so it cannot simply be replaced
    // by a file.
    fs::create_directories(dir / "tavrine_20260310_120000.db" / "inside");
    const std::string quoted = "\"" + (dir / "tavrine_20260310_120000.db").string() + "\"";
    // rfind with position 0 tests for a beginning; the system's own text, which may differ,
    // follows the colon.
    EXPECT_EQ(app.err("create_backup").rfind("Failed to replace existing file " + quoted + ": ", 0), 0u);

    const fs::path blocked = app.root() / "file-not-folder";
    // A plain file stands in for the folder. Given as the destination itself it passes the folder
    // step and fails on writing; with "sub" below it, creating the folder already fails.
    touch(blocked);
    EXPECT_EQ(app.err("create_backup", {{"customDestFolder", blocked.string()}})
                  .rfind("Failed to write backup to \"" + (blocked / "tavrine_20260310_120000.db").string() + "\": ", 0),
              0u);
    EXPECT_EQ(app.err("create_backup", {{"customDestFolder", (blocked / "sub").string()}})
                  .rfind("Failed to create destination folder: ", 0),
              0u);

    // None of the three failures has set the mark, and the folder in the way is still the single
    // entry, with no partial copy beside it.
    EXPECT_EQ(app.scalar("SELECT last_backup_at IS NULL FROM app_settings"), "1");
    EXPECT_EQ(backup_names(dir), (std::vector<std::string>{"tavrine_20260310_120000.db"}));
    EXPECT_TRUE(fs::is_directory(dir / "tavrine_20260310_120000.db"));

    // The mark cannot be written: the copy stays and the database's text is the error.
    fs::remove_all(dir / "tavrine_20260310_120000.db");
    {
        // The trigger refuses the change of the mark, which is written after the copy, so this
        // backup fails at its last step.
        auto db = app.db();
        ASSERT_TRUE(db->exec("CREATE TRIGGER keep_mark BEFORE UPDATE ON app_settings BEGIN SELECT RAISE(ABORT, 'no mark'); END"));
    }
    EXPECT_EQ(app.err("create_backup"), "no mark");
    EXPECT_TRUE(fs::is_regular_file(dir / "tavrine_20260310_120000.db"));
}

}  // namespace
}  // namespace tavrine
