// What killed backups and restores leave behind is removed at the next start and before the next backup
// into that folder, but never while a live writer (here, or in another copy of the program on the same
// data folder) may still be using it, and never anything else.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <future>
#include <thread>

#include "app/startup.h"
#include "commands/maintenance/staging_files.h"
#include "core/frozen_clock.h"
#include "support/test_app.h"

namespace tavrine {
namespace {

using namespace testing;
namespace fs = std::filesystem;

constexpr std::int64_t kMarchTenth = 1773144000;  // 2026-03-10 12:00:00 UTC (the tests run with TZ=UTC)

fs::path data_folder(TestApp& app) { return fs::path(app.db_path()).parent_path(); }

std::vector<std::string> leftover_names(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

void make_files(const fs::path& dir, const std::vector<std::string>& names) {
    fs::create_directories(dir);
    for (const auto& name : names) std::ofstream(dir / name) << std::string(4096, 'x');
}

bool any_left(const fs::path& dir, const std::vector<std::string>& names) {
    for (const auto& name : names)
        if (fs::exists(fs::symlink_status(dir / name))) return true;
    return false;
}

// A second start of the program on the same data folder.
void start_program(TestApp& app) {
    std::FILE* err = std::tmpfile();
    auto state = open_app_state(app.app(), err);
    std::fclose(err);
    ASSERT_TRUE(state.ok()) << state.error();
    ASSERT_FALSE((*state)->startup_error().has_value()) << *(*state)->startup_error();
}

// Names of killed runs: this release's unique names and an older release's fixed ones.
const std::vector<std::string> kRestoreLeftovers = {
    "tavrine.db.restore",        "tavrine.db.restore-journal", "tavrine.db.restore.Ab3dE9",
    "tavrine.db.restore.Ab3dE9-wal", "tavrine.db.restore.Ab3dE9-shm", "tavrine.db.restore-wal",
};
const std::vector<std::string> kBackupLeftovers = {
    ".tavrine_20260301_080000.db.partial",
    ".tavrine_20260301_080000.db.partial-journal",
    ".tavrine_pre_restore_20260302_090000.db.x1Y2z3.partial",
    ".tavrine_pre_restore_20260302_090000.db.x1Y2z3.partial-journal",
};
// Files that only look like them, and a backup.
const std::vector<std::string> kOthersBesideTheDatabase = {
    "tavrine.db.restore.bak", "tavrine.db.restore.Ab3dE", "notes.restore", "tavrine.db.restore.Ab3dE9-wal2",
};
const std::vector<std::string> kOthersAmongBackups = {
    "tavrine_20260301_080000.db",           ".tavrine_20260301_080000.db.partial.txt",
    ".mine.db.partial",                     "tavrine_20260301_080000.db.partial",
    ".tavrine_20260301_080000.db.x1Y2.partial",
};

TEST(StagingLeftovers, AStartRemovesWhatKilledBackupsAndRestoresLeftAndNothingElse) {
    TestApp app;
    const fs::path data = data_folder(app);
    const fs::path backups = data / "backups";
    make_files(data, kRestoreLeftovers);
    make_files(data, kOthersBesideTheDatabase);
    make_files(backups, kBackupLeftovers);
    make_files(backups, kOthersAmongBackups);
    // A link with a leftover's name is not this program's file: neither it nor its target goes.
    make_files(app.root(), {"precious.txt"});
    fs::create_symlink(app.root() / "precious.txt", data / "tavrine.db.restore.Zz9Zz9");
    fs::create_symlink(app.root() / "precious.txt", backups / ".tavrine_20260303_080000.db.partial");
    fs::create_directory(data / "tavrine.db.restore.Qq1Qq1");

    start_program(app);

    EXPECT_FALSE(any_left(data, kRestoreLeftovers)) << ::testing::PrintToString(leftover_names(data));
    EXPECT_FALSE(any_left(backups, kBackupLeftovers)) << ::testing::PrintToString(leftover_names(backups));
    for (const auto& name : kOthersBesideTheDatabase) EXPECT_TRUE(fs::exists(data / name)) << name;
    for (const auto& name : kOthersAmongBackups) EXPECT_TRUE(fs::exists(backups / name)) << name;
    EXPECT_TRUE(fs::is_symlink(data / "tavrine.db.restore.Zz9Zz9"));
    EXPECT_TRUE(fs::is_symlink(backups / ".tavrine_20260303_080000.db.partial"));
    EXPECT_TRUE(fs::is_directory(data / "tavrine.db.restore.Qq1Qq1"));
    EXPECT_TRUE(fs::exists(app.root() / "precious.txt"));
}

TEST(StagingLeftovers, ABackupFirstRemovesThoseOfItsFolder) {
    FrozenClock clock(kMarchTenth);
    TestApp app;
    const fs::path custom = app.root() / "usb";
    make_files(custom, kBackupLeftovers);
    make_files(custom, {"tavrine_20260301_080000.db"});
    const std::string written = app.ok("create_backup", {{"customDestFolder", custom.string()}}).get<std::string>();
    EXPECT_EQ(leftover_names(custom), (std::vector<std::string>{"tavrine_20260301_080000.db", "tavrine_20260310_120000.db"}));
    EXPECT_EQ(written, (custom / "tavrine_20260310_120000.db").string());

    make_files(data_folder(app) / "backups", kBackupLeftovers);
    clock.advance(1);
    app.ok("create_backup");
    EXPECT_EQ(leftover_names(data_folder(app) / "backups"), std::vector<std::string>{"tavrine_20260310_120001.db"});
}

// The staged copies of restores beside the database (without the files SQLite keeps beside them).
std::vector<std::string> staged_copies(TestApp& app) {
    const std::string prefix = "tavrine.db.restore.";
    std::vector<std::string> staged;
    for (const auto& name : leftover_names(data_folder(app)))
        if (name.rfind(prefix, 0) == 0 && name.size() == prefix.size() + 6) staged.push_back(name);
    return staged;
}

TEST(StagingLeftovers, AStartLeavesTheFilesOfARestoreThatIsStillRunning) {
    FrozenClock clock(kMarchTenth);
    TestApp app;
    const std::string backup = app.ok("create_backup").get<std::string>();
    clock.advance(60);
    make_files(data_folder(app), {"tavrine.db.restore-journal"});  // a killed run's, from an older release
    std::future<Result<Json>> restore;
    std::vector<std::string> staged;
    {
        auto held = app.db();  // the restore stops at the connection lock, its copy staged
        restore = std::async(std::launch::async, [&] { return app.call("restore_backup", {{"backupFilePath", backup}}); });
        // At the lock only the restore's new book is left: the staged copy it was built from is gone.
        ASSERT_TRUE(wait_until([&] { return app.state().waiting_for_connection() == 1; }));
        ASSERT_EQ(staged_copies(app).size(), 1u);
        staged = staged_copies(app);
        start_program(app);  // a second copy of the program starts on the same data folder
        EXPECT_EQ(staged_copies(app), staged);
        EXPECT_TRUE(fs::exists(data_folder(app) / "tavrine.db.restore-journal"));  // removed later, not now
    }
    const Result<Json> restored = restore.get();  // it found its copy and the files SQLite keeps beside it
    EXPECT_TRUE(restored.ok()) << restored.error();
    EXPECT_EQ(staged_copies(app), std::vector<std::string>{});

    // The names this restore really used, as a killed one would have left them.
    make_files(data_folder(app), {staged[0], staged[0] + "-wal", staged[0] + "-journal"});
    start_program(app);
    EXPECT_FALSE(any_left(data_folder(app), {"tavrine.db.restore-journal", staged[0], staged[0] + "-wal",
                                             staged[0] + "-journal"}))
        << ::testing::PrintToString(leftover_names(data_folder(app)));
}

TEST(StagingLeftovers, ABackupLeavesTheFilesOfAnotherProgramsBackupThatIsStillBeingWritten) {
    FrozenClock clock(kMarchTenth);
    TestApp app;
    const fs::path custom = app.root() / "usb";
    make_files(custom, kBackupLeftovers);
    {
        // Another copy of the program on the same data folder, in the middle of writing into that folder.
        const StagingLock other_writer(data_folder(app));
        app.ok("create_backup", {{"customDestFolder", custom.string()}});
        for (const auto& name : kBackupLeftovers) EXPECT_TRUE(fs::exists(custom / name)) << name;
    }
    clock.advance(1);
    app.ok("create_backup", {{"customDestFolder", custom.string()}});
    EXPECT_EQ(leftover_names(custom), (std::vector<std::string>{"tavrine_20260310_120000.db", "tavrine_20260310_120001.db"}));
}

}  // namespace
}  // namespace tavrine
