// A restore writes into the book that other connections have open: a second copy of the program keeps
// writing beside it, a writer holding the book is waited for, and a copy of a running book restores with
// the rows that were still in its write-ahead log.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "accounts/money_fixture.h"
#include "commands/accounts/ledger.h"
#include "commands/maintenance/book_copy.h"
#include "maintenance/restore_fixture.h"

namespace tavrine {
namespace {

using namespace testing;
namespace fs = std::filesystem;

// Ledger checkpoints are per-connection state of the old data: every rebuild below runs from them.
struct SumFromCheckpoints {
    SumFromCheckpoints() { choose_ledger_sum_path(LedgerSumPath::FromCheckpoints); }
    ~SumFromCheckpoints() { choose_ledger_sum_path(LedgerSumPath::Automatic); }
};

Json changes_since(const Json& cursor) { return {{"filter", Json::object()}, {"since", cursor}}; }
Json cursor_of(const Json& answer) { return {{"epoch", answer["epoch"]}, {"seq", answer["seq"]}}; }

// Every account's stored balance against the sum of its ledger, read through a connection of its own.
std::string balances_against_ledgers(const std::string& db_path) {
    auto db = Db::open(db_path);
    return rows(**db, "SELECT a.id, a.current_balance, round(coalesce(sum(l.amount), 0), 2) FROM accounts a"
                      " LEFT JOIN account_ledger l ON l.account_id = a.id GROUP BY a.id ORDER BY a.id");
}

TEST(RestoreLiveBook, EveryConnectionSeesTheRestoreAndKeepsWhatItWritesAfterIt) {
    const SumFromCheckpoints from_checkpoints;
    FrozenClock clock(kMarchTenth);
    TestApp first;
    const auto account = add_account(first, "Shared", "INR", 100);
    add_transaction(first, payload(account, "expense", 10));
    const std::string backup = first.ok("create_backup").get<std::string>();
    SecondProgram second(first);

    // Both programs write and read, so both hold per-connection state of the book as it is now.
    for (int i = 0; i < 3; ++i) {
        add_transaction(first, payload(account, "expense", 1));
        ASSERT_TRUE(second.call("create_transaction", {{"payload", payload(account, "expense", 1)}}).ok());
    }
    const Json first_cursor = cursor_of(first.ok("get_transaction_changes", changes_since(nullptr)));
    const auto second_read = second.call("get_transaction_changes", changes_since(nullptr));
    ASSERT_TRUE(second_read.ok()) << second_read.error();
    const Json second_cursor = cursor_of(Json::parse(*second_read));

    clock.advance(60);
    ASSERT_TRUE(first.ok("restore_backup", {{"backupFilePath", backup}}).is_null());
    // The restoring program's own list: a cursor taken before the restore names a journal that no longer
    // describes the data, so the whole list comes again.
    const Json first_list = first.ok("get_transaction_changes", changes_since(first_cursor));
    EXPECT_TRUE(first_list["full"].get<bool>());
    EXPECT_EQ(first_list["rows"].size(), 1u);
    for (int i = 0; i < 5; ++i) {
        const auto written = second.call("create_transaction", {{"payload", payload(account, "expense", 2)}});
        ASSERT_TRUE(written.ok()) << written.error();
    }
    add_transaction(first, payload(account, "expense", 3));

    // The file holds the restored transaction and all six acknowledged after the restore, and every
    // balance is its ledger's sum: 100 - 10 - 5 * 2 - 3.
    EXPECT_EQ(balances_against_ledgers(first.db_path()), std::to_string(account) + "|77.0|77.0");
    auto file = Db::open(first.db_path());
    EXPECT_EQ(rows(**file, "SELECT count(*) FROM transactions"), "7");
    // Both programs answer from the restored book, the second with its list whole again.
    const auto second_accounts = second.call("get_accounts", {{"includeArchived", false}});
    ASSERT_TRUE(second_accounts.ok());
    EXPECT_EQ(Json::parse(*second_accounts)[0]["current_balance"], 77.0);
    EXPECT_EQ(first.ok("get_accounts", {{"includeArchived", false}})[0]["current_balance"], 77.0);
    const auto second_list = second.call("get_transaction_changes", changes_since(second_cursor));
    ASSERT_TRUE(second_list.ok());
    EXPECT_TRUE(Json::parse(*second_list)["full"].get<bool>());
    EXPECT_EQ(Json::parse(*second_list)["rows"].size(), 7u);
}

TEST(RestoreLiveBook, ACopyOfARunningBookRestoresEveryRowOfItsLogAndNothingIsWrittenBesideIt) {
    FrozenClock clock(kMarchTenth);
    TestApp app;
    keep_rows_in_log(app);
    const auto account = add_account(app, "Cash");
    for (int i = 0; i < 40; ++i) add_transaction(app, payload(account, "income", 1));
    const fs::path copied = app.root() / "copied";
    fs::create_directories(copied);
    copy_with_log(app, copied / "running.db");
    ASSERT_GT(fs::file_size(copied / "running.db-wal"), 0u);
    // A copy of the book after a checkpoint holds everything in its main file, which is in WAL mode.
    {
        auto db = app.db();
        exec(*db, "PRAGMA wal_checkpoint(TRUNCATE)");
    }
    fs::copy_file(app.db_path(), copied / "checkpointed.db");
    const auto before = [&](const char* name) { return fs::file_size(copied / name); };
    const auto sizes = std::vector<std::uintmax_t>{before("running.db"), before("running.db-wal"), before("checkpointed.db")};

    for (const char* name : {"running.db", "checkpointed.db"}) {
        SCOPED_TRACE(name);
        add_transaction(app, payload(account, "expense", 100));
        clock.advance(60);
        const Result<Json> restored = app.call("restore_backup", {{"backupFilePath", (copied / name).string()}});
        ASSERT_TRUE(restored.ok()) << restored.error();
        EXPECT_EQ(app.scalar("SELECT count(*) FROM transactions"), "40");
        EXPECT_EQ(balance(app, account), 40.0);
    }
    EXPECT_EQ(names_in(copied), (std::vector<std::string>{"checkpointed.db", "running.db", "running.db-wal"}));
    EXPECT_EQ((std::vector<std::uintmax_t>{before("running.db"), before("running.db-wal"), before("checkpointed.db")}),
              sizes);
}

TEST(RestoreLiveBook, AWriterHoldingTheBookIsWaitedForAndPastTheBusyTimeoutTheBookIsLeftAsItWas) {
    FrozenClock clock(kMarchTenth);
    TestApp app;
    const std::string backup = backup_then_change(app, clock);
    auto other = Db::open(app.db_path());
    ASSERT_TRUE(other.ok());
    exec(**other, "PRAGMA busy_timeout = 5000; BEGIN IMMEDIATE; INSERT INTO shopping_list_items (name) VALUES ('Held')");

    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(app.err("restore_backup", {{"backupFilePath", backup}}),
              std::string("Restore failed, your previous data was kept: Failed to replace database file: ") + kBookBusy);
    EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::seconds(4));  // the busy timeout, 5 s
    exec(**other, "COMMIT");
    EXPECT_EQ(items(app), "Milk,Bread,Held");
    add_item(app, "Tea");  // the connection kept takes writes
    EXPECT_EQ(staged_files(app), std::vector<std::string>{});

    // A writer that ends within the timeout is waited for: the restore then goes through.
    exec(**other, "BEGIN IMMEDIATE; INSERT INTO shopping_list_items (name) VALUES ('Brief')");
    clock.advance(60);
    const fs::path second_safety_copy = backups_dir(app) / "tavrine_pre_restore_20260310_120200.db";
    std::thread writer([&] {
        wait_until([&] { return fs::exists(second_safety_copy); });  // the restore is at its write
        exec(**other, "COMMIT");
    });
    const Result<Json> restored = app.call("restore_backup", {{"backupFilePath", backup}});
    writer.join();
    ASSERT_TRUE(restored.ok()) << restored.error();
    EXPECT_EQ(items(app), "Milk");
}

}  // namespace
}  // namespace tavrine
