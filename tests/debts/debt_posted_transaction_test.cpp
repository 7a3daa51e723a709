// The transactions a debt posts are ordinary transactions: editing or deleting one on the Transactions
// page moves the account's money exactly once, whatever reference type its ledger row carries.
#include "debts/debt_fixture.h"

namespace tavrine::testing {
namespace {

std::string rows_referring_to(TestApp& app, std::int64_t transaction) {
    return app.scalar("SELECT count(*) FROM account_ledger WHERE reference_type != 'account' AND reference_id = " +
                      std::to_string(transaction));
}

TEST(DebtPostedTransaction, EditAndDeleteLeaveTheBalanceRight) {
    TestApp app;
    const auto bank = add_account(app, "Bank", "INR", 1000);
    const auto other = add_account(app, "Other", "INR", 0);
    Json p = debt_payload("Loan", 500);
    p["deposit_account_id"] = bank;
    const auto debt = add_debt(app, p);
    Json repay = movement(debt, 200);
    repay["account_id"] = bank;
    app.ok("record_debt_payment", {{"payload", repay}});
    EXPECT_EQ(balance(app, bank), 1300.0);

    const Json list = app.ok("get_transactions", {{"filter", Json::object()}});
    ASSERT_EQ(list.size(), 2u);
    const auto draw_txn = app.scalar("SELECT reference_id FROM account_ledger WHERE reference_type = 'debt_draw'");
    const auto repay_txn = app.scalar("SELECT reference_id FROM account_ledger WHERE reference_type = 'debt_payment'");

    // The deposit edited down to 400: the old 500 goes, the new 400 counts once.
    app.ok("update_transaction", {{"id", std::stoll(draw_txn)}, {"payload", payload(bank, "income", 400)}});
    EXPECT_EQ(rows_referring_to(app, std::stoll(draw_txn)), "1");
    EXPECT_EQ(balance(app, bank), 1200.0);

    // The repayment moved to another account: it leaves the first whole.
    app.ok("update_transaction", {{"id", std::stoll(repay_txn)}, {"payload", payload(other, "expense", 200)}});
    EXPECT_EQ(balance(app, bank), 1400.0);
    EXPECT_EQ(balance(app, other), -200.0);

    app.ok("delete_transaction", {{"id", std::stoll(repay_txn)}});
    app.ok("delete_transaction", {{"id", std::stoll(draw_txn)}});
    EXPECT_EQ(app.scalar("SELECT count(*) FROM account_ledger WHERE reference_type != 'account'"), "0");
    EXPECT_EQ(balance(app, bank), 1000.0);
    EXPECT_EQ(balance(app, other), 0.0);
    EXPECT_EQ(ledger_rows(app, bank), Rows{"opening 1000.0 1000.0 account"});
    // The debt keeps its own figures: it is the account's money that was edited.
    EXPECT_EQ(debt_figures(app, debt), "300.0 500.0 200.0 1");
}

}  // namespace
}  // namespace tavrine::testing
