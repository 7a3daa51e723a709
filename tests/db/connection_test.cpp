// Finding and opening the database file: the legacy file name, and files that cannot be opened.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <latch>
#include <thread>

#include "app/commands.h"
#include "app/dispatcher.h"
#include "app/startup.h"
#include "db/connection.h"
#include "db/migrations.h"
#include "db/db_fixtures.h"
#include "db/lock_watch.h"
#include "support/test_app.h"

namespace tavrine::testing {
namespace {

namespace fs = std::filesystem;

fs::path data_dir(const TempDir& dir) { return dir.path() / "data" / "com.tavrine.desktop"; }

void write_text(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

std::string read_text(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A legacy file that was not closed cleanly keeps its last changes in its log; they travel with it.
TEST(Connection, LegacyFileIsCarriedOverWithItsLog) {
    TempDir dir;
    FakeAppHandle app(dir.path());
    fs::create_directories(data_dir(dir));
    {
        const fs::path scratch = dir.path() / "legacy.db";
        auto legacy = init_database(scratch.string());
        ASSERT_TRUE(legacy.ok()) << legacy.error();
        exec(**legacy, "PRAGMA wal_autocheckpoint = 0; INSERT INTO accounts (name, type) VALUES ('Legacy', 'cash');");
        // Copied while still open, as a crash would leave it: the account lives only in the log.
        for (const char* suffix : {"", "-wal", "-shm"})
            fs::copy_file(scratch.string() + suffix, (data_dir(dir) / "varneloth.db").string() + suffix);
    }
    ASSERT_GT(fs::file_size(data_dir(dir) / "varneloth.db-wal"), 0u);

    auto path = get_db_path(app);
    ASSERT_TRUE(path.ok()) << path.error();
    EXPECT_EQ(*path, (data_dir(dir) / "tavrine.db").string());
    for (const char* suffix : {"", "-wal", "-shm"})
        EXPECT_FALSE(fs::exists((data_dir(dir) / "varneloth.db").string() + suffix)) << suffix;

    auto db = init_database(*path);
    ASSERT_TRUE(db.ok()) << db.error();
    EXPECT_EQ(rows(**db, "SELECT name FROM accounts"), "Legacy");
}

TEST(Connection, NothingIsRenamedWhenBothFilesExist) {
    TempDir dir;
    FakeAppHandle app(dir.path());
    fs::create_directories(data_dir(dir));
    {
        auto current = init_database((data_dir(dir) / "tavrine.db").string());
        ASSERT_TRUE(current.ok()) << current.error();
        exec(**current, "INSERT INTO accounts (name, type) VALUES ('Current', 'bank');");
    }
    write_text(data_dir(dir) / "varneloth.db", "legacy bytes");
    write_text(data_dir(dir) / "varneloth.db-wal", "legacy log");

    auto path = get_db_path(app);
    ASSERT_TRUE(path.ok()) << path.error();
    auto db = init_database(*path);
    ASSERT_TRUE(db.ok()) << db.error();
    EXPECT_EQ(rows(**db, "SELECT name FROM accounts"), "Current");
    EXPECT_EQ(read_text(data_dir(dir) / "varneloth.db"), "legacy bytes");
    EXPECT_EQ(read_text(data_dir(dir) / "varneloth.db-wal"), "legacy log");
}

TEST(Connection, FilesThatCannotBeOpenedAreReportedAndLeftAlone) {
    struct Case {
        const char* name;
        fs::path (*arrange)(const TempDir&);  // returns the file to leave untouched
        std::string (*error)(const std::string& db_path);
    };
    const Case cases[] = {
        {"tavrine.db is a text file",
         [](const TempDir& dir) {
             fs::create_directories(data_dir(dir));
             write_text(data_dir(dir) / "tavrine.db", "not a database, just some notes\n");
             return data_dir(dir) / "tavrine.db";
         },
         [](const std::string&) { return std::string("Failed to configure SQLite pragmas: file is not a database"); }},
        {"a regular file stands where the data directory should be",
         [](const TempDir& dir) {
             fs::create_directories(data_dir(dir).parent_path());
             write_text(data_dir(dir), "in the way");
             return data_dir(dir);
         },
         [](const std::string& db_path) {
             return "Failed to open SQLite database at " + quoted_path(db_path) + ": unable to open database file";
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        FakeAppHandle app(dir.path());
        const fs::path kept = c.arrange(dir);
        const std::string before = read_text(kept);

        auto path = get_db_path(app);
        ASSERT_TRUE(path.ok()) << path.error();
        auto db = init_database(*path);
        ASSERT_FALSE(db.ok());
        EXPECT_EQ(db.error(), c.error(*path));
        EXPECT_TRUE(fs::is_regular_file(kept));
        EXPECT_EQ(read_text(kept), before);
    }
}

// The start-up refuses a newer program's file with its reason on the error screen, and writes nothing.
TEST(Connection, TheStartUpRefusesANewerProgramsFile) {
    TempDir dir;
    FakeAppHandle app(dir.path());
    fs::create_directories(data_dir(dir));
    const fs::path file = data_dir(dir) / "tavrine.db";
    {
        auto made = init_database(file.string());
        ASSERT_TRUE(made.ok()) << made.error();
        exec(**made, "INSERT INTO schema_migrations (version) VALUES (99); DELETE FROM tags;");
    }
    const std::string before = read_text(file);
    std::FILE* err = std::tmpfile();
    auto state = open_app_state(app, err);
    std::fclose(err);
    ASSERT_TRUE(state.ok()) << state.error();
    CommandTable table;
    register_all_commands(table);
    Dispatcher dispatcher(table);
    dispatcher.set_context(CommandContext{state->get(), &app});
    const auto status = dispatcher.call("get_startup_status", Json::object());
    ASSERT_TRUE(status.ok()) << status.error();
    EXPECT_EQ(status->text, "\"This database was made by a newer version of Tavrine\"");
    state->reset();
    EXPECT_EQ(read_text(file), before);
}

// Two programs starting at the same moment on a new data folder: both open the file, and it gets each
// migration and the default rows once.
TEST(Connection, TwoProgramsOpeningANewFileAtOnceBothStart) {
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        TempDir dir;
        const std::string path = (dir.path() / "tavrine.db").string();
        std::latch start(2);
        Result<std::unique_ptr<Db>> opened[2] = {Error{"not run"}, Error{"not run"}};
        std::thread first([&] {
            start.arrive_and_wait();
            opened[0] = init_database(path);
        });
        start.arrive_and_wait();
        opened[1] = init_database(path);
        first.join();
        for (auto& db : opened) ASSERT_TRUE(db.ok()) << db.error();
        EXPECT_EQ(rows(**opened[0], "SELECT count(*) || ' ' || max(version) FROM schema_migrations"),
                  std::to_string(kSchemaVersion) + " " + std::to_string(kSchemaVersion));
        EXPECT_EQ(rows(**opened[1], "SELECT (SELECT count(*) FROM categories) || ' ' || (SELECT count(*) FROM tags) || ' ' || "
                                    "(SELECT count(*) FROM exchange_rates) || ' ' || (SELECT count(*) FROM payment_methods)"),
                  "13 5 10 4");
    }
}

// Another program holds the write lock of a new file while this one switches its journal: SQLite refuses
// the switch at once rather than wait for the lock, so the switch is tried again until the lock is free.
TEST(Connection, TheJournalSwitchWaitsForAnotherProgramsWriteLock) {
    TempDir dir;
    const std::string path = (dir.path() / "tavrine.db").string();
    auto other = Db::open(path);
    ASSERT_TRUE(other.ok()) << other.error();
    exec(**other, "BEGIN IMMEDIATE");
    Result<std::unique_ptr<Db>> opened = Error{"not run"};
    bool waited = false;
    {
        LockWatch watch;
        std::thread program([&] { opened = init_database(path); });
        waited = watch.wait_for_refused_threads(1);
        exec(**other, "ROLLBACK");  // given back from this thread while the program tries again
        program.join();
    }
    EXPECT_TRUE(waited) << "the program never met the held lock";
    ASSERT_TRUE(opened.ok()) << opened.error();
    EXPECT_EQ(rows(**opened, "PRAGMA journal_mode"), "wal");
    EXPECT_EQ(rows(**opened, "SELECT max(version) FROM schema_migrations"), std::to_string(kSchemaVersion));
}

// A newer program's book in the rollback journal, locked while that program writes: the start waits for the
// lock to read the version, then refuses the book with its bytes and its journal as they were.
TEST(Connection, ANewerProgramsBookWhoseLockIsHeldIsRefusedUnchanged) {
    TempDir dir;
    const fs::path path = dir.path() / "tavrine.db";
    {
        auto made = init_database(path.string());
        ASSERT_TRUE(made.ok()) << made.error();
        exec(**made, "PRAGMA journal_mode = DELETE; INSERT INTO schema_migrations (version) VALUES (99);");
    }
    const std::string before = read_text(path);
    auto newer = Db::open(path.string());
    ASSERT_TRUE(newer.ok()) << newer.error();
    exec(**newer, "BEGIN EXCLUSIVE");
    Result<std::unique_ptr<Db>> opened = Error{"not run"};
    bool waited = false;
    {
        LockWatch watch;
        std::thread program([&] { opened = init_database(path.string()); });
        waited = watch.wait_for_refused_threads(1);
        exec(**newer, "ROLLBACK");
        program.join();
    }
    newer->reset();
    EXPECT_TRUE(waited) << "the program never met the held lock";
    ASSERT_FALSE(opened.ok());
    EXPECT_EQ(opened.error(), kNewerDatabase);
    const std::string after = read_text(path);
    EXPECT_EQ(after.substr(18, 2), std::string("\x01\x01")) << "the header names the log as its journal";
    EXPECT_TRUE(after == before) << "the book's bytes changed";
    EXPECT_FALSE(fs::exists(path.string() + "-wal"));
}

// A setting SQLite declines answers with the setting it kept rather than an error: each is read back.
TEST(Connection, ASettingSqliteDeclinesStopsTheOpenWithItsText) {
    struct Case {
        const char* what;
        std::function<std::unique_ptr<Db>()> open;
        const char* error;
    };
    const TempDir dir;
    const Case cases[] = {
        // An in-memory file has no log to keep beside it.
        {"WAL on an in-memory file", [] { return std::move(Db::open(":memory:")).value(); },
         "the database cannot be kept in WAL mode (SQLite kept the journal mode \"memory\")"},
        // Inside a transaction SQLite leaves the foreign keys as they are.
        {"foreign keys inside a transaction",
         [&] {
             auto db = std::move(Db::open((dir.path() / "in-transaction.db").string())).value();
             exec(*db, "BEGIN");
             return db;
         },
         "SQLite refused to enforce foreign keys (PRAGMA foreign_keys answered 0)"},
    };
    for (const Case& c : cases) {
        auto db = c.open();
        const Status s = apply_connection_pragmas(*db);
        ASSERT_FALSE(s.ok()) << c.what;
        EXPECT_EQ(s.error(), c.error) << c.what;
    }
    // Through the opening of the book: the start-up reports it.
    auto opened = init_database(":memory:");
    ASSERT_FALSE(opened.ok());
    EXPECT_EQ(opened.error(),
              "Failed to configure SQLite pragmas: the database cannot be kept in WAL mode (SQLite kept the journal mode "
              "\"memory\")");
}

// Statements of one use leave nothing behind on the connection; the others are kept for the next use.
TEST(Connection, OnlyStatementsUsedAgainAreKept) {
    auto db = std::move(Db::open(":memory:")).value();
    const auto statements = [&] {
        int n = 0;
        for (sqlite3_stmt* s = sqlite3_next_stmt(db->handle(), nullptr); s != nullptr; s = sqlite3_next_stmt(db->handle(), s)) ++n;
        return n;
    };
    for (int i = 0; i < 3; ++i) {
        auto once = db->prepare_once("SELECT " + std::to_string(i));
        ASSERT_TRUE(once.ok()) << once.error();
        ASSERT_TRUE(once->step().ok());
        EXPECT_EQ(once->int64(0), i);
    }
    EXPECT_EQ(statements(), 0);
    for (int i = 0; i < 3; ++i) ASSERT_EQ(*db->query_int64("SELECT 7"), 7);
    EXPECT_EQ(statements(), 1);
    EXPECT_FALSE(db->prepare_once("SELECT FROM").ok());
    EXPECT_EQ(statements(), 1);
}

TEST(Connection, QuotedPathEscapesQuotesBackslashesAndControlCharacters) {
    const std::pair<std::string, std::string> cases[] = {
        {"/home/a b/tavrine.db", "\"/home/a b/tavrine.db\""},
        {"/x\"y\\z", "\"/x\\\"y\\\\z\""},
        {std::string("/t\tn\nr\r0") + '\0' + "\x1b\x7f", "\"/t\\tn\\nr\\r0\\0\\u{1b}\\u{7f}\""},
        {"/c1\u0085\u009f/\u00e9", "\"/c1\\u{85}\\u{9f}/\u00e9\""},  // C1 controls too; letters stay
    };
    for (const auto& [path, quoted] : cases) EXPECT_EQ(quoted_path(path), quoted) << path;
}

}  // namespace
}  // namespace tavrine::testing
