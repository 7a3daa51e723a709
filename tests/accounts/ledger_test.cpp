#include <gtest/gtest.h>

#include <random>

#include "accounts/money_fixture.h"
#include "commands/accounts/ledger.h"
#include "db/app_state.h"
#include "db/connection.h"
#include "app/commands.h"
#include "app/dispatcher.h"

namespace tavrine {
namespace {

using namespace testing;

// Every stored running balance and current balance must be exactly what a rebuild of the whole ledger
// in one window statement gives; answers a description of the first difference, "" when none.
std::string differences_from_full_rebuild(TestApp& app) {
    return app.scalar(
        "WITH expected AS (SELECT id, ROUND(SUM(amount) OVER (PARTITION BY account_id ORDER BY id"
        " ROWS UNBOUNDED PRECEDING), 2) AS balance FROM account_ledger)"
        " SELECT 'row ' || l.id || ' holds ' || l.balance_after || ' instead of ' || e.balance"
        " FROM account_ledger l JOIN expected e ON e.id = l.id WHERE l.balance_after IS NOT e.balance"
        " UNION ALL SELECT 'account ' || a.id || ' holds ' || a.current_balance FROM accounts a"
        " WHERE a.current_balance IS NOT (SELECT ROUND(COALESCE(SUM(amount), 0), 2) FROM account_ledger"
        " WHERE account_id = a.id) LIMIT 1");
}

TEST(Ledger, BalancesFollowInsertionOrderAndRoundEachRunningValue) {
    TestApp app;
    const auto wallet = add_account(app, "Wallet");
    add_transaction(app, payload(wallet, "expense", 0.1, "2024-03-10"));
    add_transaction(app, payload(wallet, "expense", 0.2, "2024-03-11"));
    // Back-dated, entered last: counted last, so its balance is the account's current balance.
    add_transaction(app, payload(wallet, "income", 5, "2024-02-01"));
    EXPECT_EQ(ledger_rows(app, wallet), (Rows{"opening 0.0 0.0 account", "expense -0.1 -0.1 transaction",
                                              "expense -0.2 -0.3 transaction", "income 5.0 4.7 transaction"}));
    EXPECT_EQ(balance(app, wallet), 4.7);
    EXPECT_EQ(app.ok("get_account_ledger", {{"accountId", wallet}})[0]["txn_date"], "2024-02-01");
    EXPECT_EQ(app.ok("get_account_ledger", {{"accountId", 999}}), Json::array());
}

TEST(Ledger, AccountWithoutRowsRebuildsToZero) {
    TestApp app;
    const auto wallet = add_account(app, "Wallet", "INR", 250);
    auto db = app.db();
    ASSERT_TRUE(db->run("DELETE FROM account_ledger WHERE account_id = ?1", wallet).ok());
    auto total = recompute_account_balance(*db, wallet);
    ASSERT_TRUE(total.ok()) << total.error();
    EXPECT_EQ(*total, 0.0);
    auto none = recompute_account_balance(*db, 12345);
    ASSERT_TRUE(none.ok());
    EXPECT_EQ(*none, 0.0);
}

// The rebuild tests run once on each path a rebuild can take.
class LedgerPath : public ::testing::TestWithParam<LedgerSumPath> {
protected:
    void SetUp() override {
        if (GetParam() == LedgerSumPath::FromCheckpoints && !ledger_checkpoints_are_exact())
            GTEST_SKIP() << "this SQLite's SUM cannot resume from a checkpoint";
        choose_ledger_sum_path(GetParam());
    }
    void TearDown() override { choose_ledger_sum_path(LedgerSumPath::Automatic); }
};

INSTANTIATE_TEST_SUITE_P(BothPaths, LedgerPath,
                         ::testing::Values(LedgerSumPath::FromCheckpoints, LedgerSumPath::FromFirstRow),
                         [](const ::testing::TestParamInfo<LedgerSumPath>& info) {
                             return info.param == LedgerSumPath::FromCheckpoints ? "FromCheckpoints" : "FromFirstRow";
                         });

// Random histories with amounts of more than two decimals (recurring rules post them unrounded), rows
// deleted in the middle, rebuilds rolled back, and a reopened connection: the partial rebuilds must
// leave exactly what full rebuilds leave.
TEST_P(LedgerPath, PartialRebuildsStoreWhatFullRebuildsStore) {
    TestApp app;
    std::vector<std::int64_t> accounts;
    for (int i = 0; i < 3; ++i) accounts.push_back(add_account(app, "A" + std::to_string(i)));
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> pick(0, 2), cents(-99999, 99999), kind(0, 9);
    for (int step = 0; step < 1500; ++step) {
        {
            auto db = app.db();
            const std::int64_t account = accounts[pick(rng)];
            const int what = kind(rng);
            if (what == 1) {
                // A rebuild inside a transaction that is rolled back must not leave its traces.
                auto txn = DbTransaction::begin(*db);
                ASSERT_TRUE(txn.ok());
                ASSERT_TRUE(insert_ledger_row(*db, LedgerRow{account, "income", 1234.567, "transaction", 1}).ok());
                ASSERT_TRUE(recompute_account_balance(*db, account).ok());
                continue;  // the guard rolls back
            }
            if (what == 0) {
                // Delete one earlier row of the account.
                auto id = db->query_int64(
                    "SELECT id FROM account_ledger WHERE account_id = ?1 ORDER BY random() LIMIT 1", account);
                if (id) {
                    ASSERT_TRUE(db->run("DELETE FROM account_ledger WHERE id = ?1", *id).ok());
                }
            } else {
                const double amount = what == 2 ? cents(rng) / 1000.0 : cents(rng) / 100.0;
                ASSERT_TRUE(insert_ledger_row(*db, LedgerRow{account, "income", amount, "transaction", step}).ok());
            }
            auto total = recompute_account_balance(*db, account);
            ASSERT_TRUE(total.ok()) << total.error();
        }
        if (step % 250 == 0) {
            ASSERT_EQ(differences_from_full_rebuild(app), "") << "after step " << step;
        }
        if (step == 700) app.reopen();
    }
    EXPECT_EQ(differences_from_full_rebuild(app), "");
}

// Two copies of the program on one data folder: B's writes fire none of A's triggers, and A must not
// resume from sums that B's commit made stale.
TEST_P(LedgerPath, AnotherConnectionsCommitIsNotHiddenByCheckpoints) {
    TestApp a;
    const auto wallet = add_account(a, "Wallet", "INR", 100);
    const auto expense = add_transaction(a, payload(wallet, "expense", 10));

    SecondProgram b(a);
    auto deleted = b.call("delete_transaction", {{"id", expense}});
    ASSERT_TRUE(deleted.ok()) << deleted.error();

    add_transaction(a, payload(wallet, "expense", 1));
    EXPECT_EQ(balance(a, wallet), 99);
    EXPECT_EQ(differences_from_full_rebuild(a), "");
}

}  // namespace
}  // namespace tavrine
