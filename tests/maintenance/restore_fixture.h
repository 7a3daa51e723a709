#pragma once
// A live book with a backup of it, and the folders a restore may leave something in, for the restore tests.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "core/frozen_clock.h"
#include "db/db_fixtures.h"
#include "support/test_app.h"

namespace tavrine::testing {

inline constexpr std::int64_t kMarchTenth = 1773144000;  // 2026-03-10 12:00:00 UTC (the tests run with TZ=UTC)
inline const char* const kSafetyName = "tavrine_pre_restore_20260310_120100.db";
// The data folder with nothing of a restore left in it (the lock file of backups and restores stays).
inline const std::vector<std::string> kLiveFolder = {".tavrine-staging.lock", "backups", "tavrine.db",
                                                     "tavrine.db-shm", "tavrine.db-wal"};

// The start of the text a restore refuses a file with that is not a backup of ours.
inline const std::string kNotOurs = "Selected file is not a valid Tavrine database backup: ";

// Writes into the schema text without a reload; the statements after it may use what it declares.
inline std::string rewritten_schema(const std::string& table, const std::string& from, const std::string& to) {
    return "PRAGMA writable_schema = ON; UPDATE sqlite_master SET sql = replace(sql, '" + from + "', '" + to +
           "') WHERE name = '" + table + "'; PRAGMA writable_schema = RESET;";
}

inline std::filesystem::path backups_dir(TestApp& app) {
    return std::filesystem::path(app.db_path()).parent_path() / "backups";
}

inline std::vector<std::string> names_in(const std::filesystem::path& dir) {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(dir, ec)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

inline void add_item(TestApp& app, const char* name) {
    app.ok("create_shopping_item", {{"payload", {{"name", name}}}});
}
inline std::string items(TestApp& app) {
    return app.scalar("SELECT group_concat(name, ',') FROM (SELECT name FROM shopping_list_items ORDER BY id)");
}

// A backup with Milk, then Bread added to the live data, a minute later.
inline std::string backup_then_change(TestApp& app, FrozenClock& clock) {
    add_item(app, "Milk");
    const std::string backup = app.ok("create_backup").get<std::string>();
    add_item(app, "Bread");
    clock.advance(60);
    return backup;
}

// A copy of the live file changed by `sql`, outside the backups folder.
inline std::filesystem::path altered_copy(TestApp& app, const std::string& sql) {
    const std::filesystem::path path = app.root() / "altered.db";
    {
        auto db = app.db();
        EXPECT_TRUE(db->run("VACUUM INTO ?1", path.string()));
    }
    auto db = Db::open(path.string());
    exec(**db, sql);
    return path;
}

// A copy of the live file as it stands, outside the backups folder.
inline std::filesystem::path plain_copy(TestApp& app, const char* name) {
    const std::filesystem::path path = app.root() / name;
    auto db = app.db();
    EXPECT_TRUE(db->run("VACUUM INTO ?1", path.string()));
    return path;
}

// The live connection stops checkpointing: the rows written after this stay in the book's log, as in a
// busy book.
inline void keep_rows_in_log(TestApp& app) {
    auto db = app.db();
    exec(*db, "PRAGMA wal_autocheckpoint = 0");
}

// The book and its log copied to `path` (outside the data folder), as a user copies the files of a
// running program.
inline std::filesystem::path copy_with_log(TestApp& app, const std::filesystem::path& path) {
    std::filesystem::copy_file(app.db_path(), path);
    std::filesystem::copy_file(app.db_path() + "-wal", path.string() + "-wal");
    return path;
}

// Names in the data folder that a restore staged (or an older release's fixed staged name).
inline std::vector<std::string> staged_files(TestApp& app) {
    std::vector<std::string> staged;
    for (const auto& name : names_in(std::filesystem::path(app.db_path()).parent_path()))
        if (name.rfind("tavrine.db.restore", 0) == 0) staged.push_back(name);
    return staged;
}

// Anything a restore left in the data folder or the backups folder beside the live files.
inline std::vector<std::string> leftovers(TestApp& app) {
    std::vector<std::string> left;
    for (const auto& name : names_in(std::filesystem::path(app.db_path()).parent_path()))
        if (std::find(kLiveFolder.begin(), kLiveFolder.end(), name) == kLiveFolder.end()) left.push_back(name);
    for (const auto& name : names_in(backups_dir(app))) left.push_back("backups/" + name);
    return left;
}


}  // namespace tavrine::testing
