/*
 * Runs restores of sound, old, odd and damaged files against a live book, and checks what the
 * book, the backups folder and the staging area hold afterwards. Files are made through the
 * fixture and often altered byte by byte or by SQL; then Bread goes into the live book alone, so
 * the item list tells which data won. Many tests go through the command, as the page does; those
 * that need a failure or a figure of their own call restore_backup with RestoreSteps in which
 * single steps are replaced. The order they rely on is: judge the file, ask for free space, stage
 * a copy, take the connection lock, write into the book, reopen it. The frozen clock has to move
 * between two restores of one app, since safety copies are named by the time.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <iostream>
#include <optional>
#include <thread>

#include "app/commands.h"
#include "app/dispatcher.h"
#include "commands/maintenance/restore.h"
#include "core/frozen_clock.h"
#include "db/database.h"
#include "db/migrations.h"
#include "db/db_fixtures.h"
#include "maintenance/restore_fixture.h"
#include "support/test_app.h"

namespace tavrine {
namespace {

using namespace testing;
namespace fs = std::filesystem;

void write_at(const fs::path& path, std::streamoff offset, const std::string& bytes) {
    // Opening for both reading and writing keeps the rest of the file; with std::ios::out alone
    // the file would be cut to nothing first. The file must exist already, as this mode doesn't
    // create one.
    std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(offset);
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// SQLite keeps the integers of its file header with the highest byte first, whatever the machine's
// own order. The casts keep the low eight bits of each shift: 4242 is 0x1092 and becomes the bytes
// 00 00 10 92.
std::string big_endian32(std::uint32_t v) {
    return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8), static_cast<char>(v)};
}

// The bytes this process has handed to write() so far.
std::uint64_t bytes_written_by_process() {
    // Linux lists one "key: value" pair a line here, and `wchar` counts bytes passed to write
    // calls whether or not they have reached the disk. It runs from the start of the process, so
    // callers compare two readings rather than use one.
    std::ifstream io("/proc/self/io");
    std::string key;
    std::uint64_t value = 0;
    while (io >> key >> value)
        if (key == "wchar:") return value;
    return 0;
}

// The command as the page sends it: the argument object as text, read by the dispatcher's JSON reader.
Result<std::string> dispatch_text(TestApp& app, const std::string& command, const std::string& args_text) {
    // A dispatcher of its own, with the full command table and the app's state as context, stands
    // in for the page's bridge. It takes the arguments as raw text, where TestApp's call takes
    // them as a Json object.
    CommandTable table;
    register_all_commands(table);
    Dispatcher dispatcher(table);
    dispatcher.set_context(CommandContext{&app.state(), &app.app()});
    std::promise<Result<std::string>> answer;
    dispatcher.dispatch(command, args_text, [&answer](bool ok, PrewrittenJson body) {
        // An error arrives as a JSON string, so it is parsed to get the bare text for comparison;
        // a successful body stays the JSON text it is.
        answer.set_value(ok ? Result<std::string>(body.text) : Result<std::string>(Error{Json::parse(body.text).get<std::string>()}));
    });
    auto future = answer.get_future();
    // The answer comes through a callback that may run on another thread, so the wait has a limit:
    // a command that never answers becomes the error "no answer" instead of hanging the test run.
    if (future.wait_for(std::chrono::seconds(60)) != std::future_status::ready) return Error{"no answer"};
    return future.get();
}

TEST(Restore, AGoodBackupReplacesTheDataAndTheSafetyCopyBringsItBack) {
    FrozenClock clock(kMarchTenth);
    TestApp app;
    const std::string backup = backup_then_change(app, clock);
    {
        // The block ends before the restore starts because `db` holds the connection lock, and the
        // restore needs that lock to go on.
        auto db = app.db();  // per-connection state of the old file must not survive the swap
        ASSERT_TRUE(db->exec("CREATE TEMP TABLE connection_marker (x)"));
    }

    // The blanks around the path check that the command trims it before looking for the file.
    EXPECT_TRUE(app.ok("restore_backup", {{"backupFilePath", "  " + backup + " "}}).is_null());
    EXPECT_EQ(items(app), "Milk");
    // Temporary tables belong to one connection, so a count of 0 shows that the program now works
    // on a new connection and not on the one that made the marker.
    EXPECT_EQ(app.scalar("SELECT count(*) FROM sqlite_temp_master WHERE name = 'connection_marker'"), "0");
    EXPECT_EQ(app.scalar("PRAGMA journal_mode"), "wal");
    // SQLite keeps this setting per connection and not in the file, so reopening the book has to
    // set it again. Without it, later deletes would not cascade and bad references would be
    // accepted.
    EXPECT_EQ(app.scalar("PRAGMA foreign_keys"), "1");
    // Exactly two files: the chosen backup, which a restore leaves in place, and the safety copy
    // of the data it replaced.
    EXPECT_EQ(names_in(backups_dir(app)), (std::vector<std::string>{fs::path(backup).filename().string(), kSafetyName}));
    EXPECT_EQ(names_in(fs::path(app.db_path()).parent_path()), kLiveFolder);

    Json list = app.ok("get_backups_list");
    EXPECT_EQ(list[0]["filename"], kSafetyName);
    // The second restore makes a safety copy too, named by the time to the second. A minute later
    // its name differs from that of the safety copy now being restored.
    clock.advance(60);
    app.ok("restore_backup", {{"backupFilePath", list[0]["file_path"]}});
    EXPECT_EQ(items(app), "Milk,Bread");
    // The settings row, and with it the mark and a PIN, come from the restored file.
    add_item(app, "Tea");
    app.ok("create_backup");
    // The restored settings row must still be one that create_backup can stamp; the frozen clock
    // reads 12:02:00 by now, after two steps of a minute.
    EXPECT_EQ(app.scalar("SELECT last_backup_at FROM app_settings"), "2026-03-10 12:02:00");
}

TEST(Restore, AnOlderSchemaIsBroughtUpToDate) {
    // Every version below the current one is a starting point for the migrations, from version 1
    // up to kSchemaVersion - 1, and each gets a fresh app so that no restore builds on the one
    // before.
    for (int version = 1; version < kSchemaVersion; ++version) {
        SCOPED_TRACE("backup at version " + std::to_string(version));
        FrozenClock clock(kMarchTenth);
        TestApp app;
        const fs::path old = app.root() / "old.db";
        {
            auto db = open_at_version(old, version);
            // EUR, one account and one item are marks to look for after the restore: they show
            // that rows were carried through the migrations and not replaced by the defaults of a
            // new book.
            exec(*db, "UPDATE app_settings SET base_currency = 'EUR';"
                      "INSERT INTO accounts (name, type, opening_balance, current_balance) VALUES ('Cash', 'cash', 5, 5);"
                      "INSERT INTO shopping_list_items (name) VALUES ('Milk');");
        }
        const Result<Json> restored = app.call("restore_backup", {{"backupFilePath", old.string()}});
        ASSERT_TRUE(restored.ok()) << restored.error();
        EXPECT_EQ(app.scalar("SELECT max(version) FROM schema_migrations"), std::to_string(kSchemaVersion));
        // The old files before version 9 have no such table, so finding it shows that the
        // migrations ran and not only that the version number was raised.
        EXPECT_EQ(app.scalar("SELECT count(*) FROM sqlite_master WHERE name = 'bill_payments'"), "1");
        EXPECT_EQ(app.scalar("SELECT base_currency FROM app_settings"), "EUR");
        EXPECT_EQ(items(app), "Milk");
        EXPECT_EQ(app.ok("get_accounts", {{"includeArchived", true}}).size(), 1u);
        // A write through an ordinary command shows that the migrated schema serves the program,
        // beyond looking right in sqlite_master.
        app.ok("create_warranty", {{"payload", {{"item_name", "TV"}}}});
    }
}

// An earlier release that stopped half-way through migration 3 left one of its columns on a file that
// records version 2: the migrations finish the job, so restore takes it, declared as it was or otherwise.
TEST(Restore, AColumnOfAHalfAppliedMigrationIsTakenAsThatMigrationMakesIt) {
    struct Case {
        const char* column;
        const char* error;  // empty: restored
    };
    const Case cases[] = {
        {"notify_os INTEGER DEFAULT 1", ""},
        // Declared otherwise: its value is copied into the column as this program declares it.
        {"notify_os TEXT DEFAULT 'yes'", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.column);
        FrozenClock clock(kMarchTenth);
        TestApp app;
        add_item(app, "Bread");
        const fs::path old = app.root() / "old.db";
        {
            auto db = open_at_version(old, 2);
            // The stored 0 differs from both declared defaults, 1 and 'yes', so a restore that
            // made the column anew and lost its value would be noticed. In the TEXT case the 0 is
            // held as text until it is copied into the program's column.
            exec(*db, std::string("ALTER TABLE app_settings ADD COLUMN ") + c.column + "; UPDATE app_settings SET notify_os = 0;");
        }
        const Result<Json> restored = app.call("restore_backup", {{"backupFilePath", old.string()}});
        if (*c.error == '\0') {
            ASSERT_TRUE(restored.ok()) << restored.error();
            // The 0 is the value set in the file; the 1 was set nowhere in this test and is the
            // default of the other column, so the rest of the schema was completed as well.
            EXPECT_EQ(app.scalar("SELECT notify_os || ' ' || notify_advance_days FROM app_settings"), "0 1");
            // The file has no items, and Bread was only in the live book, so an empty list is the
            // sign that the data was replaced.
            EXPECT_EQ(items(app), "");
        } else {
            ASSERT_FALSE(restored.ok());
            EXPECT_EQ(restored.error(), c.error);
            EXPECT_EQ(items(app), "Bread");
            EXPECT_EQ(leftovers(app), std::vector<std::string>{});
        }
    }
}

TEST(Restore, HeaderVariantsOfSoundFilesAreRestored) {
    FrozenClock clock(kMarchTenth);
    TestApp app;
    add_item(app, "Milk");
    // 65536-byte pages (kept as 1 in the header), the smallest pages of 512 bytes, and a file whose page
    // count is not kept (an older writer's): its change counter and version-valid-for number differ, and
    // it holds whole pages.
    const fs::path large_pages = altered_copy(app, "PRAGMA page_size = 65536; VACUUM;");
    const fs::path small_pages = plain_copy(app, "small-pages.db");
    {
        auto db = Db::open(small_pages.string());
        // The journal mode changes first because SQLite doesn't alter the page size of a database
        // in WAL mode. The new size takes effect only when VACUUM rebuilds the file.
        exec(**db, "PRAGMA journal_mode = DELETE; PRAGMA page_size = 512; VACUUM;");
        ASSERT_EQ(*(*db)->query_int64("PRAGMA page_size"), 512);
    }
    // A book kept in WAL mode at pages twice the live book's: copied to the live book's page size first.
    const fs::path wal_pages = plain_copy(app, "wal-pages.db");
    {
        auto db = Db::open(wal_pages.string());
        // The same order as above, with WAL switched back on last: set earlier, it would keep
        // VACUUM from changing the page size. The asserts below make sure that the file has the
        // form this case is about.
        exec(**db, "PRAGMA journal_mode = DELETE; PRAGMA page_size = 8192; VACUUM; PRAGMA journal_mode = WAL;");
        ASSERT_EQ(*(*db)->query_int64("PRAGMA page_size"), 8192);
        ASSERT_EQ((*db)->query_opt_text("PRAGMA journal_mode")->value_or(""), "wal");
    }
    const fs::path count_not_kept = plain_copy(app, "count-not-kept.db");
    // The version-valid-for number lies at offset 92 and the page count at 28. A count is taken as
    // valid only while the number equals the change counter at offset 24, so 4242 makes the count
    // stale, and the zero leaves nothing usable in its place.
    write_at(count_not_kept, 92, big_endian32(4242));
    write_at(count_not_kept, 28, big_endian32(0));
    for (const fs::path& file : {large_pages, small_pages, wal_pages, count_not_kept}) {
        // Bread is added anew each round. Otherwise a restore that did nothing would still show
        // Milk after the first file had been restored.
        add_item(app, "Bread");
        EXPECT_TRUE(app.ok("restore_backup", {{"backupFilePath", file.string()}}).is_null()) << file;
        EXPECT_EQ(items(app), "Milk") << file;
        // One second is enough to give the next safety copy another name.
        clock.advance(1);
    }
}

// A damaged file made from the live data; `whole` is set to the size of the sound copy it was made from.
struct DamagedCase {
    const char* name;
    // Makers that don't need the size leave `whole` alone; it then stays 0, and their error text
    // has no figure to fill in.
    std::function<fs::path(TestApp&, std::uint64_t& whole)> make;
    std::string error;  // PAGES, SIZE, CUT and LONG stand for figures of the sound copy
};

// `by` is signed: -4096 cuts off the last page, 100 adds that many zero bytes. The header isn't
// touched, so its page count goes on describing the original size, which is what the refusal
// compares.
fs::path resized_copy(TestApp& app, const char* name, std::int64_t by, std::uint64_t& whole) {
    const fs::path f = plain_copy(app, name);
    whole = fs::file_size(f);
    fs::resize_file(f, static_cast<std::uint64_t>(static_cast<std::int64_t>(whole) + by));
    return f;
}

TEST(Restore, DamagedOrNewerBackupsAreRefusedAndTheLiveDataStaysUntouched) {
    const DamagedCase cases[] = {
        {"tables dropped by hand", [](TestApp& app, std::uint64_t&) {
             // The refusal names the missing tables in alphabetical order, not in the order they
             // were dropped, and says "tables" for more than one.
             return altered_copy(app, "DROP TABLE goal_contributions; DROP TABLE goals; DROP TABLE bills;");
         }, "Selected file is not a valid Tavrine database backup: it lacks the tables bills, goal_contributions, goals"},
        {"one table dropped", [](TestApp& app, std::uint64_t&) { return altered_copy(app, "DROP TABLE shopping_list_items;"); },
         "Selected file is not a valid Tavrine database backup: it lacks the table shopping_list_items"},
        {"a newer program's", [](TestApp& app, std::uint64_t&) {
             // Version 999 lies beyond what this program knows, and migrations only go upwards, so
             // such a file gets its own message instead of being called invalid.
             return altered_copy(app, "INSERT INTO schema_migrations (version) VALUES (999);");
         }, "This backup was made by a newer version of Tavrine"},
        {"an extra table and a table dropped", [](TestApp& app, std::uint64_t&) {
             // The extra table alone would not stop a restore; the missing one does, and the
             // message speaks of that one only.
             return altered_copy(app, "CREATE TABLE notes (x); DROP TABLE shopping_list_items;");
         }, "Selected file is not a valid Tavrine database backup: it lacks the table shopping_list_items"},
        {"a column dropped", [](TestApp& app, std::uint64_t&) {
             return altered_copy(app, "ALTER TABLE bills DROP COLUMN recurrence");
         }, "Selected file is not a valid Tavrine database backup: the table bills lacks the column recurrence"},
        {"a blob in a money column", [](TestApp& app, std::uint64_t&) {
             // SQLite never converts a blob to suit a column's declared type, so the two bytes
             // stay a blob in a column meant for numbers.
             return altered_copy(app, "INSERT INTO accounts (name, type, opening_balance) VALUES ('Cash', 'cash', x'0102')");
         }, "Selected file is not a valid Tavrine database backup: the column accounts.opening_balance holds a blob where "
            "a number is expected"},
        {"blobs in two columns of a table, the later column's row first", [](TestApp& app, std::uint64_t&) {
             // The row with the bad current_balance comes first in the table, yet opening_balance
             // is reported: columns are gone through one after the other, and only the first with
             // a wrong value is named.
             return altered_copy(app, "INSERT INTO accounts (name, type, current_balance) VALUES ('Cash', 'cash', x'01');"
                                      "INSERT INTO accounts (name, type, opening_balance) VALUES ('Bank', 'bank', x'02')");
         }, "Selected file is not a valid Tavrine database backup: the column accounts.opening_balance holds a blob where "
            "a number is expected"},
        {"text in a money column", [](TestApp& app, std::uint64_t&) {
             // Text that looks like a number would be converted on storing; 'lots' can't be, so it
             // stays text. The account is inserted first to give the transaction a real row to
             // refer to.
             return altered_copy(app, "INSERT INTO accounts (name, type) VALUES ('Cash', 'cash');"
                                      "INSERT INTO transactions (account_id, type, amount, base_amount) "
                                      "VALUES (last_insert_rowid(), 'expense', 'lots', 5)");
         }, "Selected file is not a valid Tavrine database backup: the column transactions.amount holds text where a "
            "number is expected"},
        {"a real in a time column", [](TestApp& app, std::uint64_t&) {
             // An integer column turns a real into an integer only when nothing is lost: 1.0 would
             // be stored as 1, but 1.5 stays a real and so reaches the check.
             return altered_copy(app, "UPDATE app_settings SET pin_locked_until = 1.5");
         }, "Selected file is not a valid Tavrine database backup: the column app_settings.pin_locked_until holds a real "
            "where an integer is expected"},
        {"text in a time column", [](TestApp& app, std::uint64_t&) {
             return altered_copy(app, "UPDATE app_settings SET pin_locked_until = 'tomorrow'");
         }, "Selected file is not a valid Tavrine database backup: the column app_settings.pin_locked_until holds text "
            "where an integer is expected"},
        {"a blob in a date column", [](TestApp& app, std::uint64_t&) {
             // This UPDATE needs a row to act on: the Milk that the loop adds before it makes the
             // file.
             return altered_copy(app, "UPDATE shopping_list_items SET created_at = x'00'");
         }, "Selected file is not a valid Tavrine database backup: the column shopping_list_items.created_at holds a "
            "blob where text is expected"},
        {"no migration recorded", [](TestApp& app, std::uint64_t&) {
             return altered_copy(app, "DELETE FROM schema_migrations");
         }, "Selected file is not a valid Tavrine database backup: it records no migration"},
        {"a migration missing", [](TestApp& app, std::uint64_t&) {
             // The highest version recorded is still the current one, so looking at the maximum
             // alone would miss the gap. The versions have to run without a hole.
             return altered_copy(app, "DELETE FROM schema_migrations WHERE version = 4");
         }, "Selected file is not a valid Tavrine database backup: Failed to read schema version: migration 004 is not "
            "recorded, but later ones are"},
        {"unreadable version table", [](TestApp& app, std::uint64_t&) {
             // The table exists under its right name, so the check for missing tables has nothing
             // to report; reading the version then fails, and SQLite's own message is passed on.
             return altered_copy(app, "DROP TABLE schema_migrations; CREATE TABLE schema_migrations (v);");
         }, "Selected file is not a valid Tavrine database backup: Failed to read schema version: no such column: version"},
        {"cut short by a page", [](TestApp& app, std::uint64_t& whole) { return resized_copy(app, "short.db", -4096, whole); },
         "Selected file is not a valid SQLite database: its header gives PAGES pages of 4096 bytes (SIZE bytes), but the "
         "file holds CUT bytes"},
        {"bytes appended", [](TestApp& app, std::uint64_t& whole) { return resized_copy(app, "long.db", 100, whole); },
         "Selected file is not a valid SQLite database: its header gives PAGES pages of 4096 bytes (SIZE bytes), but the "
         "file holds LONG bytes"},
        {"no kept count and part of a page", [](TestApp& app, std::uint64_t& whole) {
             const fs::path f = resized_copy(app, "ragged.db", 100, whole);
             // With this number changed the page count no longer counts as kept, so the file can't
             // be measured against it. What remains to check is that the size is a whole number of
             // pages, which 100 extra bytes prevent.
             write_at(f, 92, big_endian32(4242));
             return f;
         }, "Selected file is not a valid SQLite database: the file holds LONG bytes, which is not a whole number of "
            "4096-byte pages"},
        {"page size not a power of two", [](TestApp& app, std::uint64_t&) {
             const fs::path f = plain_copy(app, "odd-pages.db");
             // Offset 16 holds the page size in two bytes: 0x03E8 is 1000. Valid sizes are powers
             // of two from 512 to 65536.
             write_at(f, 16, std::string("\x03\xE8", 2));
             return f;
         }, "Selected file is not a valid SQLite database: its header gives an invalid page size (1000)"},
        {"the start of the header without its NUL", [](TestApp& app, std::uint64_t&) {
             const fs::path f = app.root() / "stub.db";
             // The literal streams as 15 characters without its ending NUL, while the SQLite
             // signature is 16 bytes with the NUL as the last.
             std::ofstream(f, std::ios::binary) << "SQLite format 3";
             return f;
         }, "Selected file is not a valid SQLite database: the file does not start with the SQLite header"},
        {"only the start of a header", [](TestApp& app, std::uint64_t&) {
             const fs::path f = app.root() / "stub.db";
             // The length of 28 is given because the text has a NUL inside, at which a plain
             // literal would end. The signature is complete this time, but the header needs 100
             // bytes.
             std::ofstream(f, std::ios::binary) << std::string("SQLite format 3\0 and no more", 28);
             return f;
         }, "Selected file is not a valid SQLite database: the file ends inside its header"},
    };
    for (const auto& c : cases) {
        FrozenClock clock(kMarchTenth);
        TestApp app;
        // Milk goes in before the file is made and Bread after it, so the list "Milk,Bread" below
        // can only be the live data.
        add_item(app, "Milk");
        std::uint64_t whole = 0;
        const fs::path file = c.make(app, whole);
        add_item(app, "Bread");
        std::string expected = c.error;
        // For a sound copy of 40960 bytes the marks become PAGES 10, SIZE 40960, CUT 36864 and
        // LONG 41060. Where `whole` stayed 0 the subtraction wraps round, but those texts have no
        // mark to replace.
        for (auto [mark, value] : {std::pair<std::string, std::uint64_t>{"PAGES", whole / 4096}, {"SIZE", whole},
                                   {"CUT", whole - 4096}, {"LONG", whole + 100}})
            if (auto at = expected.find(mark); at != std::string::npos) expected.replace(at, mark.size(), std::to_string(value));

        EXPECT_EQ(app.err("restore_backup", {{"backupFilePath", file.string()}}), expected) << c.name;
        EXPECT_EQ(items(app), "Milk,Bread") << c.name;
        // Nothing is left behind, neither a staged file nor a safety copy: the refusal comes
        // before the live data is touched, so there is nothing to save.
        EXPECT_EQ(leftovers(app), std::vector<std::string>{}) << c.name;
        EXPECT_EQ(app.scalar("SELECT count(*) FROM sqlite_master WHERE type IN ('trigger', 'view')"), "0") << c.name;
        // The live book still takes writes as before.
        app.ok("create_account", {{"payload", {{"name", "Wallet"}, {"type", "cash"}, {"currency", "INR"}, {"opening_balance", 0}}}});
        // Wallet is the only account, although some of the files hold Cash or Bank: no row of a
        // refused file has come across.
        EXPECT_EQ(app.scalar("SELECT group_concat(name) FROM accounts"), "Wallet") << c.name;
    }
}

TEST(Restore, APathHoldingNulIsRefusedAsThePageSendsIt) {
    FrozenClock clock(kMarchTenth);
    TestApp app;
    const std::string backup = backup_then_change(app, clock);
    // The page's text carries the NUL escaped; the reader keeps it inside the path, and the file system
    // would read only the sound backup named before it.
    std::string quoted = Json(backup).dump();
    quoted.insert(quoted.size() - 1, "\\u0000/../../nonexistent");
    const auto answer = dispatch_text(app, "restore_backup", "{\"backupFilePath\": " + quoted + "}");
    ASSERT_FALSE(answer.ok());
    EXPECT_EQ(answer.error(), "Selected file is not a valid SQLite database: the path contains a NUL character");
    EXPECT_EQ(items(app), "Milk,Bread");
    // Only the backup itself is there, so the refusal came before a safety copy was made.
    EXPECT_EQ(names_in(backups_dir(app)), std::vector<std::string>{fs::path(backup).filename().string()});
}

// Refuses `file` with `error` without writing any of it anywhere; answers how long the refusal took.
std::chrono::microseconds refused_without_copying(TestApp& app, const fs::path& file, const std::string& error) {
    const std::uint64_t written_before = bytes_written_by_process();
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(app.err("restore_backup", {{"backupFilePath", file.string()}}), error);
    const auto took = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started);
    // The limit is 1 MiB and not zero because the count covers the whole process, whose other
    // writes are small. Copying one of the large files would exceed it many times over.
    EXPECT_LT(bytes_written_by_process() - written_before, std::uint64_t{1} << 20) << file;
    EXPECT_EQ(staged_files(app), std::vector<std::string>{}) << file;
    // The caller must have put Milk, and nothing else, on the list.
    EXPECT_EQ(items(app), "Milk");
    std::cout << file.filename() << " refused in " << took.count() << " us\n";
    return took;
}

TEST(Restore, FourGigabytesOfZerosAreRefusedBeforeAnyOfItIsCopied) {
    TestApp app;
    add_item(app, "Milk");
    const fs::path zeros = app.root() / "zeros.db";
    std::ofstream(zeros).close();
    fs::resize_file(zeros, std::uint64_t{4} << 30);  // sparse: making it writes nothing
    const auto took = refused_without_copying(
        app, zeros, "Selected file is not a valid SQLite database: the file does not start with the SQLite header");
    RecordProperty("refused_in_us", std::to_string(took.count()));
}

// A header whose page count gives exactly the file's size, on a sparse file: SQLite's check, run where the
// file lies, refuses it before a byte of it is copied.
TEST(Restore, ASparseFileWithAMatchingHeaderIsRefusedBeforeAnyOfItIsCopied) {
    TestApp app;
    add_item(app, "Milk");
    const fs::path sparse = plain_copy(app, "sparse.db");
    // 2 GiB in pages of 4096 bytes is 524288, which fits the header's four-byte field. Header and
    // size then agree, so the size check passes and the refusal has to come from SQLite's check of
    // the pages.
    constexpr std::uint64_t kPages = (std::uint64_t{2} << 30) / 4096;
    write_at(sparse, 28, big_endian32(static_cast<std::uint32_t>(kPages)));
    // Extending the file leaves a hole that reads as zeros and takes no disk space. The sound
    // pages at its start are kept, so the header and the schema can still be read.
    fs::resize_file(sparse, kPages * 4096);
    const std::uint64_t written_before = bytes_written_by_process();
    // The helper above isn't used here because it compares the whole text, and which page SQLite
    // complains about first is not fixed by this test.
    const std::string error = app.err("restore_backup", {{"backupFilePath", sparse.string()}});
    EXPECT_LT(bytes_written_by_process() - written_before, std::uint64_t{1} << 20);
    EXPECT_EQ(error.rfind("Backup file is corrupted (Page ", 0), 0u) << error;
    // SQLite's check can report many problems, one a line; the message shown to the user must stay
    // on a single line.
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    EXPECT_EQ(leftovers(app), std::vector<std::string>{});
    EXPECT_EQ(items(app), "Milk");
}

// A chosen file with Milk (a backup, or a copy of the running book with its log), then Bread added to
// the live data.
std::string chosen_then_change(TestApp& app, FrozenClock& clock, bool with_log) {
    if (!with_log) return backup_then_change(app, clock);
    // Called before Milk is added so that the row stays in the write-ahead log. A restore that
    // read the main file alone would then miss it.
    keep_rows_in_log(app);
    add_item(app, "Milk");
    const fs::path copy = copy_with_log(app, app.root() / "running.db");
    add_item(app, "Bread");
    clock.advance(60);
    return copy.string();
}

// The free space is the restore's figure to take; the test sets it, so no test writes a large file even
// when the check goes wrong. The staged copy and the book built from it each need room for the file, and
// a copy of a running book for what its log holds too.
TEST(Restore, AFileLargerThanTheFreeSpaceIsRefusedBeforeAnyOfItIsCopied) {
    FrozenClock clock(kMarchTenth);
    for (const bool with_log : {false, true}) {
        for (const std::int64_t spare : {std::int64_t{-1}, std::int64_t{0}}) {
            SCOPED_TRACE(std::string(with_log ? "with its log: " : "") + "room for the file twice and " +
                         std::to_string(spare) + " bytes more");
            TestApp app;
            const std::string chosen = chosen_then_change(app, clock, with_log);
            // What has to fit is the book together with its log, since the rows in the log end up
            // in the copies too.
            const std::uint64_t size = fs::file_size(chosen) + (with_log ? fs::file_size(chosen + "-wal") : 0);
            // The real steps are the base and only the free space is replaced, so the case with
            // enough room carries out a true restore.
            RestoreSteps steps = RestoreSteps::real();
            std::vector<fs::path> asked;
            steps.free_space = [&](const fs::path& folder) -> std::optional<std::uint64_t> {
                asked.push_back(folder);
                // These are the two sides of the limit. For a size of 40960 the answers are 81919,
                // one byte short and refused, and 81920, just enough and accepted. Adding -1 to
                // the unsigned figure wraps round to the right result.
                return 2 * size + spare;
            };
            const Status s = restore_backup(app.state(), app.app(), chosen, steps);
            // One question, about the folder of the live book: that is where the staged copy and
            // the new book are written.
            EXPECT_EQ(asked, std::vector<fs::path>{fs::path(app.db_path()).parent_path()});
            if (spare < 0) {
                ASSERT_FALSE(s.ok());
                EXPECT_EQ(s.error(), "Not enough free space to restore this backup");
                EXPECT_EQ(items(app), "Milk,Bread");
                // The chosen backup lies in the backups folder and so counts as a leftover, while
                // the copy of the running book lies elsewhere. In both cases nothing new has
                // appeared.
                EXPECT_EQ(leftovers(app), with_log ? std::vector<std::string>{}
                                                   : std::vector<std::string>{"backups/" + fs::path(chosen).filename().string()});
            } else {
                EXPECT_TRUE(s.ok()) << s.error();
                EXPECT_EQ(items(app), "Milk");
            }
            // The clock is shared by all the rounds, unlike the app.
            clock.advance(60);
        }
    }
}

// A chosen file written to after it was opened (its time of last write or its size changes: a running
// program still writing, say) is refused once its copy is staged, and the copy is discarded.
TEST(Restore, AFileWrittenToWhileItIsStagedIsRefused) {
    FrozenClock clock(kMarchTenth);
    struct Case {
        const char* what;
        std::function<void(const fs::path& book)> write;
    };
    // Each case changes just one of the things compared. The first moves the time back by an hour,
    // so the check has to look for any difference and not only for a later time.
    const Case cases[] = {
        {"the book", [](const fs::path& book) { fs::last_write_time(book, fs::last_write_time(book) - std::chrono::hours(1)); }},
        // Same size, same second: only the fraction of the second tells the write apart.
        {"the book within its second", [](const fs::path& book) {
             const auto now = fs::last_write_time(book);
             const auto second = std::chrono::floor<std::chrono::seconds>(now);
             // The time becomes the start of its second plus 1 ns, or plus 2 ns if it was at 1 ns
             // already, so it changes in every case while the second stays the same.
             fs::last_write_time(book, now == second + std::chrono::nanoseconds(1) ? second + std::chrono::nanoseconds(2)
                                                                                    : second + std::chrono::nanoseconds(1));
         }},
        {"its log", [](const fs::path& book) { std::ofstream(book.string() + "-wal", std::ios::app | std::ios::binary) << '\0'; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestApp app;
        // The copy with a log is used for all the cases because the last one writes to that log.
        const fs::path chosen = chosen_then_change(app, clock, true);
        RestoreSteps steps = RestoreSteps::real();
        // Asked after the file is opened and judged, before it is copied.
        steps.free_space = [&](const fs::path&) -> std::optional<std::uint64_t> {
            c.write(chosen);
            // No figure means that the free space is unknown. The restore goes on regardless, and
            // so gets as far as staging the copy and comparing the file again.
            return std::nullopt;
        };
        const Status s = restore_backup(app.state(), app.app(), chosen.string(), steps);
        ASSERT_FALSE(s.ok());
        EXPECT_EQ(s.error(), "Selected file changed while it was being restored. Restore aborted.");
        EXPECT_EQ(items(app), "Milk,Bread");
        EXPECT_EQ(leftovers(app), std::vector<std::string>{});
    }
}

TEST(Restore, ASecondRestoreWhileOneRunsIsRefused) {
    FrozenClock clock(kMarchTenth);
    TestApp app;
    const std::string backup = backup_then_change(app, clock);
    // Each call needs a thread of its own, as the first one blocks until the test lets go of the
    // connection.
    const auto restore = [&] {
        return std::async(std::launch::async, [&] { return app.call("restore_backup", {{"backupFilePath", backup}}); });
    };
    // Declared outside the block on purpose: the destructor of such a future waits for its call to
    // end. If an assertion leaves the test early, `held` goes first and the first restore can
    // finish; the other way round the test would hang.
    std::future<Result<Json>> first, second, third;
    {
        auto held = app.db();  // the first restore stops at the connection lock, its copy staged
        first = restore();
        ASSERT_TRUE(wait_until([&] { return !staged_files(app).empty(); }));  // it has begun and cannot end
        // One after the other: a refused restore leaves the running one's claim in place.
        second = restore();
        // Being ready while `held` is still in place shows that the refusal doesn't wait for the
        // connection: whether a restore is running is decided before that lock is asked for.
        EXPECT_EQ(second.wait_for(std::chrono::seconds(60)), std::future_status::ready);
        third = restore();
        EXPECT_EQ(third.wait_for(std::chrono::seconds(60)), std::future_status::ready);
    }  // released: whatever happened above, every call can end
    for (auto* refused : {&second, &third}) {
        const Result<Json> answer = refused->get();
        ASSERT_FALSE(answer.ok());
        EXPECT_EQ(answer.error(), "A restore is already running");
    }
    const Result<Json> restored = first.get();
    EXPECT_TRUE(restored.ok()) << restored.error();
    // The refused calls have not disturbed the first one: it carries on with its staged copy and
    // removes it at the end.
    EXPECT_EQ(items(app), "Milk");
    EXPECT_EQ(staged_files(app), std::vector<std::string>{});
}

struct RestoreRefusal {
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
        // A sound SQLite file of something else, which even has a table called accounts. Sharing
        // one table name must not make it pass as a backup.
        exec(**other, "CREATE TABLE notes (x); CREATE TABLE accounts (x);");
    }
    fs::create_symlink(dir / "gone.db", dir / "dangling.db");
    // Without these tables the file gets the short refusal, like a foreign database, and not the
    // list of missing tables that a file lacking bills and goals gets.
    const fs::path missing_tables =
        altered_copy(app, "DROP TABLE transaction_tags; DROP TABLE warranties; DROP TABLE transactions;");
    const fs::path folder_log = plain_copy(app, "folder_log.db");
    // A folder under the name the log would have: something is there, but it can't be read as a
    // log. Ignoring it could mean restoring without rows that a log should have supplied.
    fs::create_directory(folder_log.string() + "-wal");
    // A pipe opened for reading would wait for a writer: the restore must answer all the same.
    const fs::path pipe_log = plain_copy(app, "pipe_log.db");
    ASSERT_EQ(::mkfifo((pipe_log.string() + "-wal").c_str(), 0600), 0);

    // The first path has blanks and a line break around it, and the message quotes it trimmed. A
    // folder and a link whose target is gone are both reported as not found, in the same words as
    // a missing file.
    const RestoreRefusal cases[] = {
        {"  " + (dir / "nothing.db").string() + "\n", "Backup file not found at \"" + (dir / "nothing.db").string() + "\""},
        {dir.string(), "Backup file not found at \"" + dir.string() + "\""},
        {(dir / "dangling.db").string(), "Backup file not found at \"" + (dir / "dangling.db").string() + "\""},
        {(dir / "text.db").string(), "Selected file is not a valid SQLite database: the file does not start with the SQLite header"},
        {(dir / "other.db").string(), "Selected file is not a valid Tavrine database backup"},
        {missing_tables.string(), "Selected file is not a valid Tavrine database backup"},
        {folder_log.string(), "Selected file is not a valid SQLite database: its write-ahead log is not a file"},
        {pipe_log.string(), "Selected file is not a valid SQLite database: its write-ahead log is not a file"},
        // Read beside the live connection, it would drop that connection's file locks when closed.
        {app.db_path(), "Selected file is not a valid Tavrine database backup: it is the database in use"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(app.err("restore_backup", {{"backupFilePath", c.path}}), c.error) << c.path;
    }
    EXPECT_EQ(items(app), "Milk");
    EXPECT_EQ(names_in(backups_dir(app)), std::vector<std::string>{});
    // The name of the staged copy, beside the live book: no refusal may leave one there.
    EXPECT_FALSE(fs::exists(app.db_path() + ".restore"));
}

TEST(Restore, ADamagedFileIsRefusedWithTheLibrarysComplaint) {
    FrozenClock clock(kMarchTenth);
    TestApp app;
    // Enough rows for the table to need several pages, so that the damage below hits the root of a
    // real tree.
    for (int i = 0; i < 300; ++i) add_item(app, "A fairly long item name to fill a few pages of the table");
    // Out of WAL mode the whole content is in the main file, so the bytes overwritten there are
    // the ones that will be read, with no newer version of the page in a log.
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
        // Pages are numbered from 1, so page n starts at (n - 1) times the page size: root page 5
        // at 4096 bytes starts at 16384. The connection above is closed by now and can't write
        // over the damage.
        f.seekp((root - 1) * page_size);
        // 64 bytes cover the page's own header and the start of its list of cells. 0xA5 is not a
        // page type SQLite knows, so the page can't be taken for a sound one.
        const std::string junk(64, '\xA5');
        f.write(junk.data(), static_cast<std::streamsize>(junk.size()));
    }
    const std::string error = app.err("restore_backup", {{"backupFilePath", damaged.string()}});
    EXPECT_EQ(error.rfind("Backup file is corrupted (", 0), 0u) << error;
    // Longer than the same sentence with empty brackets, so some complaint from SQLite is inside
    // them; its wording is left open.
    EXPECT_GT(error.size(), std::string("Backup file is corrupted (). Restore aborted.").size()) << error;
    EXPECT_EQ(error.substr(error.size() - 19), "). Restore aborted.");
    EXPECT_EQ(app.scalar("SELECT count(*) FROM shopping_list_items"), "300");
    EXPECT_EQ(names_in(backups_dir(app)), std::vector<std::string>{});
}

struct RecoveryCase {
    const char* name;
    std::vector<bool> writes_fail;  // the writes into the book in turn: the restore's, then the safety copy's
    int open_failures;              // how many of the opens fail
    const char* error;
    bool previous_data_back;
};

TEST(Restore, TheRecoveryReportsWhatBecameOfThePreviousData) {
    // The cases go through the outcomes in turn: the write fails and the book is still as it was;
    // the write succeeds but the reopening fails, and the safety copy goes back in; the same, but
    // the safety copy can't be written either.
    const RecoveryCase cases[] = {
        {"write fails", {true}, 0,
         "Restore failed, your previous data was kept: Failed to replace database file: disk gone", true},
        {"reopen fails", {}, 1, "Restore failed, your previous data was kept: cannot open", true},
        {"reopen fails and the safety copy is not put back", {false, true}, 1,
         "Restore failed (cannot open) and the previous database could not be reopened (the safety copy could not "
         "be put back: disk gone). Your pre-restore data is saved at \"SAFETY\".",
         false},
    };
    for (const auto& c : cases) {
        FrozenClock clock(kMarchTenth);
        TestApp app;
        const std::string backup = backup_then_change(app, clock);
        std::size_t writes = 0;
        int opens = 0;
        const RestoreSteps real = RestoreSteps::real();
        RestoreSteps steps{
            [&](Db& book, const std::string& from) -> Status {
                // Calls beyond the end of the list succeed. With {false, true} the restore's write
                // goes through and the next, which puts the safety copy back, fails with "disk
                // gone".
                if (writes < c.writes_fail.size() && c.writes_fail[writes++]) return Error{"disk gone"};
                return real.write_into_book(book, from);
            },
            [&](const std::string& path) -> Result<std::unique_ptr<Db>> {
                // Only the first opens fail: with open_failures at 1 the restore's own open gets
                // the error, and a later one during the recovery works.
                if (opens++ < c.open_failures) return Error{"cannot open"};
                return real.open_database(path);
            }};
        const Status s = restore_backup(app.state(), app.app(), backup, steps);
        std::string expected = c.error;
        const auto at = expected.find("SAFETY");
        // The path is known only at run time, as it depends on the app's folder, so the table of
        // cases holds a word in its place.
        if (at != std::string::npos) expected.replace(at, 6, (backups_dir(app) / kSafetyName).string());
        ASSERT_FALSE(s.ok()) << c.name;
        EXPECT_EQ(s.error(), expected) << c.name;
        // The safety copy must be on disk whatever happened afterwards, since the last message
        // sends the user to it.
        EXPECT_TRUE(fs::is_regular_file(backups_dir(app) / kSafetyName)) << c.name;
        EXPECT_EQ(staged_files(app), std::vector<std::string>{}) << c.name;
        if (c.previous_data_back) {
            EXPECT_EQ(items(app), "Milk,Bread") << c.name;
            add_item(app, "Tea");  // the connection kept goes on writing
            EXPECT_EQ(items(app), "Milk,Bread,Tea") << c.name;
        } else {
            // The empty placeholder answers every command with an error until the program restarts, or
            // until a restore opens the book again and puts a backup in.
            EXPECT_EQ(app.err("get_shopping_items"), "no such table: shopping_list_items") << c.name;
            clock.advance(60);
            // This goes through the command with the real steps, so no failure is injected any
            // more. The safety copy named in the message is an ordinary backup that brings back
            // everything from before the restore.
            app.ok("restore_backup", {{"backupFilePath", (backups_dir(app) / kSafetyName).string()}});
            EXPECT_EQ(items(app), "Milk,Bread") << c.name;
        }
    }
}

}  // namespace
}  // namespace tavrine
