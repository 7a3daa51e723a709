// The posting module writes every amount in cents, whatever its caller computed, so a caller that hands
// it fractions of a cent can neither create nor destroy money.
#include <gtest/gtest.h>

#include "accounts/money_fixture.h"
#include "commands/accounts/posting.h"

namespace tavrine {
namespace {

using namespace testing;

Posting transfer_posting(std::int64_t from, std::int64_t to, double amount, double base, double arrives) {
    Posting p;
    p.row.account_id = from;
    p.row.type = "transfer";
    p.row.transfer_to_account_id = to;
    p.row.amount = amount;
    p.row.base_amount = base;
    p.row.txn_date = "2024-03-10";
    p.transfer_in_amount = arrives;
    return p;
}

TEST(Posting, EveryAmountIsWrittenInCents) {
    TestApp app;
    const auto from = add_account(app, "From", "INR", 1);
    const auto to = add_account(app, "To", "INR");
    std::int64_t id = 0;
    {
        auto db = app.db();
        auto posted = post_transaction(*db, transfer_posting(from, to, 0.005, 0.00499, 0.00501));
        ASSERT_TRUE(posted.ok()) << posted.error();
        id = *posted;
    }
    EXPECT_EQ(app.scalar("SELECT amount || ' ' || base_amount FROM transactions WHERE id = " + std::to_string(id)), "0.01 0.0");
    EXPECT_EQ(ledger_rows(app, from), (Rows{"opening 1.0 1.0 account", "transfer_out -0.01 0.99 transaction"}));
    EXPECT_EQ(ledger_rows(app, to), (Rows{"opening 0.0 0.0 account", "transfer_in 0.01 0.01 transaction"}));

    // An edit is rounded the same way.
    {
        auto db = app.db();
        auto s = repost_transaction(*db, id, transfer_posting(from, to, 2.346, 2.346, 2.344));
        ASSERT_TRUE(s.ok()) << s.error();
    }
    EXPECT_EQ(app.scalar("SELECT amount || ' ' || base_amount FROM transactions WHERE id = " + std::to_string(id)), "2.35 2.35");
    EXPECT_EQ(balance(app, from), -1.35);
    EXPECT_EQ(balance(app, to), 2.34);

    // An amount that rounding carries to infinity is refused before anything is written.
    {
        auto db = app.db();
        EXPECT_EQ(post_transaction(*db, transfer_posting(from, to, 1e308, 1, 1)).error(),
                  "Failed to insert transaction: Transaction amount is too large");
        EXPECT_EQ(repost_transaction(*db, id, transfer_posting(from, to, 1, 1, 1e308)).error(),
                  "Transaction amount is too large");
    }
    EXPECT_EQ(app.scalar("SELECT count(*) FROM transactions"), "1");
    EXPECT_EQ(balance(app, to), 2.34);
}

}  // namespace
}  // namespace tavrine
