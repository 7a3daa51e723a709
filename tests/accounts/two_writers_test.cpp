// Two programs on one data folder: each has its own connection, and both write money at the same time.
// A write waits for the other's to end (the busy timeout) instead of failing at once.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "accounts/money_fixture.h"

namespace tavrine {
namespace {

using namespace testing;

TEST(TwoWriters, BothProgramsCreateTransactionsWithoutFailuresAndBalancesStayExact) {
    TestApp first;
    const auto account = add_account(first, "Shared", "INR", 10000);

    SecondProgram second(first);

    constexpr int kEach = 400;
    std::atomic<int> failures{0};
    std::string first_failure;
    std::mutex failure_mutex;
    const auto create_all = [&](auto&& create) {
        for (int i = 0; i < kEach; ++i) {
            Result<std::string> r = create(Json{{"payload", payload(account, "expense", 1.25)}});
            if (!r) {
                std::lock_guard<std::mutex> lock(failure_mutex);
                if (failures++ == 0) first_failure = r.error();
            }
        }
    };
    std::thread a([&] { create_all([&](const Json& args) -> Result<std::string> {
        auto r = first.call("create_transaction", args);
        if (!r) return r.take_error();
        return r->dump();
    }); });
    std::thread b([&] { create_all([&](const Json& args) { return second.call("create_transaction", args); }); });
    a.join();
    b.join();

    EXPECT_EQ(failures.load(), 0) << first_failure;
    EXPECT_EQ(first.scalar("SELECT count(*) FROM transactions"), std::to_string(2 * kEach));
    EXPECT_DOUBLE_EQ(balance(first, account), 10000 - 2 * kEach * 1.25);
    // The ledger's last running balance agrees with the stored balance, seen from either connection.
    EXPECT_EQ(first.scalar("SELECT balance_after FROM account_ledger WHERE account_id = " + std::to_string(account) +
                           " ORDER BY id DESC LIMIT 1"),
              first.scalar("SELECT current_balance FROM accounts WHERE id = " + std::to_string(account)));
    auto accounts = second.call("get_accounts", Json{{"includeArchived", false}});
    ASSERT_TRUE(accounts.ok()) << accounts.error();
    EXPECT_DOUBLE_EQ(Json::parse(*accounts)[0]["current_balance"].get<double>(), 10000 - 2 * kEach * 1.25);
}

}  // namespace
}  // namespace tavrine
