/*
 * Puts repayments, draws and spends on existing debts and checks how each moves the debt's three
 * figures and its active flag, the history, and, when an account is named, that account's balance,
 * ledger and transactions. A test creates the debt with add_debt, builds a payload with movement,
 * adds the account, category or notes it needs, runs the command and reads the outcome back.
 * Amounts are rounded to cents and converted when the account is in another currency. Commands
 * that are refused or fail midway must leave the figures and the history as they were.
 */
#include "debts/debt_fixture.h"

namespace tavrine::testing {
namespace {

struct RepaymentCase {
    double paid;
    const char* figures;  // of a debt owing 100 with 100 borrowed
    double moved;         // the rounded repayment: history row and the account's expense
    double bank_after;    // of an account holding 500
};

// The balance stops at 0 while the total paid and the account's expense count the whole repayment; a
// balance of 0.001 or less settles the debt.
TEST(DebtMovements, RepaymentsLowerTheBalanceAndSettleAtZero) {
    // 150 on a balance of 100 stops at 0 but takes 150 from the bank, 500 - 150 = 350. 99.999 is
    // rounded to 100 and settles the debt; 99.99 leaves 0.01, above the threshold, so the debt
    // stays active.
    const RepaymentCase cases[] = {
        {150, "0.0 100.0 150.0 0", 150, 350},
        {99.999, "0.0 100.0 100.0 0", 100, 400},
        {99.99, "0.01 100.0 99.99 1", 99.99, 400.01},
    };
    FrozenClock clock(kNoonMay15);  // the initial draws come before the movements of 2024-05-20
    for (const auto& c : cases) {
        SCOPED_TRACE(c.paid);
        TestApp app;
        const auto bank = add_account(app, "Bank", "INR", 500);
        const auto debt = add_debt(app, debt_payload("Loan", 100));
        Json p = movement(debt, c.paid);
        p["account_id"] = bank;
        app.ok("record_debt_payment", {{"payload", p}});
        EXPECT_EQ(debt_figures(app, debt), c.figures);
        // debt_history runs oldest first, so back() is the repayment and the initial draw stands
        // before it.
        EXPECT_EQ(debt_history(app, debt).back(),
                  "payment " + Json(c.moved).dump() + " 2024-05-20 " + std::to_string(bank) + " null null");
        // The debt named no deposit account, so its initial draw posted nothing and the repayment
        // is the only transaction.
        const Json txn = app.ok("get_transactions", {{"filter", Json::object()}})[0];
        EXPECT_EQ(txn["type"], "expense");
        EXPECT_EQ(txn["amount"], c.moved);
        EXPECT_EQ(txn["note"], "Debt Repayment: Loan");
        EXPECT_EQ(txn["txn_date"], "2024-05-20");
        EXPECT_EQ(app.scalar("SELECT reference_type || ' ' || reference_id FROM account_ledger"
                             " WHERE txn_type = 'expense'"),
                  "debt_payment " + txn["id"].dump());
        EXPECT_EQ(balance(app, bank), c.bank_after);
    }
}

// The running totals are kept in cents: 0.10 and then 0.20 make 0.30, not the double just above it.
TEST(DebtMovements, RunningTotalsAreKeptInCents) {
    FrozenClock clock(kNoonMay15);
    TestApp app;
    // Added as doubles, 0.1 and 0.2 give 0.30000000000000004. The totals below are compared as
    // exact numbers, so a sum left unrounded would fail.
    const auto debt = add_debt(app, debt_payload("Small", 0.1));
    app.ok("draw_debt_funds", {{"payload", movement(debt, 0.2)}});
    app.ok("record_debt_payment", {{"payload", movement(debt, 0.1)}});
    app.ok("record_debt_payment", {{"payload", movement(debt, 0.2)}});
    const Json listed = app.ok("get_debts")[0];
    EXPECT_EQ(listed["total_borrowed"], 0.3);
    EXPECT_EQ(listed["total_paid"], 0.3);
    EXPECT_EQ(listed["current_balance"], 0.0);
    EXPECT_EQ(listed["is_active"], 0);
}

TEST(DebtMovements, DrawsReopenSettledDebtsAndPassThePrincipal) {
    TestApp app;
    const auto bank = add_account(app, "Bank");
    Json settled = debt_payload("Line", 100);
    // With no initial draw the debt has no history, so the draw below is the single row;
    // update_debt then marks it settled without adding one.
    settled["initial_draw"] = 0;
    const auto debt = add_debt(app, settled);
    app.ok("update_debt", {{"id", debt},
                           {"payload", {{"name", "Line"}, {"principal", 100}, {"current_balance", 0},
                                        {"total_borrowed", 0}, {"interest_rate", 0}, {"is_active", 0}}}});
    // The date and the notes are trimmed and 250.555 is rounded to 250.56, in the debt, its
    // history and the account alike.
    Json p = movement(debt, 250.555, " 2024-05-21 ");
    p["account_id"] = bank;
    p["notes"] = "  top-up ";
    app.ok("draw_debt_funds", {{"payload", p}});
    EXPECT_EQ(debt_figures(app, debt), "250.56 250.56 0.0 1");
    // Borrowing 250.56 on a principal of 100 is allowed: the principal is neither a limit nor
    // raised by a draw.
    EXPECT_EQ(app.scalar("SELECT principal FROM debts"), "100.0");
    EXPECT_EQ(debt_history(app, debt), Rows{"draw 250.56 2024-05-21 " + std::to_string(bank) + " null \"top-up\""});
    const Json txn = app.ok("get_transactions", {{"filter", Json::object()}})[0];
    EXPECT_EQ(txn["type"], "income");
    EXPECT_EQ(txn["note"], "Loan Drawdown: Line");
    EXPECT_EQ(txn["txn_date"], "2024-05-21");
    EXPECT_EQ(ledger_rows(app, bank), (Rows{"opening 0.0 0.0 account", "income 250.56 250.56 debt_draw"}));
    EXPECT_EQ(balance(app, bank), 250.56);
}

// Spending charged to the facility grows the debt and files the category; no account moves. Without an
// account a repayment or a draw changes only the debt.
TEST(DebtMovements, SpendsAndMovementsWithoutAccountTouchNoAccount) {
    FrozenClock clock(kNoonMay15);
    TestApp app;
    const auto bank = add_account(app, "Bank", "INR", 10);
    const auto debt = add_debt(app, debt_payload("Card", 100));
    const auto food = category_id(app, "Food");
    Json spend = movement(debt, 40);
    spend["category_id"] = food;
    // Blank notes come back as an empty text, where a movement without notes gives null.
    spend["notes"] = " ";
    app.ok("spend_from_debt", {{"payload", spend}});
    EXPECT_EQ(debt_figures(app, debt), "140.0 140.0 0.0 1");
    app.ok("record_debt_payment", {{"payload", movement(debt, 30)}});
    app.ok("draw_debt_funds", {{"payload", movement(debt, 5)}});
    // Balance 140 - 30 + 5 = 115, borrowed 100 + 40 + 5 = 145; a repayment lowers the balance but
    // not the borrowed total.
    EXPECT_EQ(debt_figures(app, debt), "115.0 145.0 30.0 1");
    EXPECT_EQ(debt_history(app, debt)[1], "expense 40.0 2024-05-20 null " + std::to_string(food) + " \"\"");
    const Json history = app.ok("get_debt_transactions", {{"debtId", debt}});
    // The command lists the newest first: draw, repayment, spend, initial draw. Index 2 here is
    // thus the row debt_history has at 1.
    EXPECT_EQ(history[2]["category_name"], "Food");
    EXPECT_TRUE(history[2]["account_name"].is_null());
    EXPECT_EQ(app.scalar("SELECT count(*) FROM transactions"), "0");
    EXPECT_EQ(ledger_rows(app, bank), Rows{"opening 10.0 10.0 account"});
}

TEST(DebtMovements, RefusalsChangeNothing) {
    TestApp app;
    const auto debt = add_debt(app, debt_payload("Loan", 100));
    // An unknown account or category is refused by the database's foreign keys, so anything the
    // command wrote before that must be undone.
    Json unknown_account = movement(debt, 5);
    unknown_account["account_id"] = 999;
    Json unknown_category = movement(debt, 5);
    unknown_category["category_id"] = 999;
    const struct {
        const char* command;
        Json payload;
        const char* error;
    } cases[] = {
        {"record_debt_payment", movement(debt, 0), "Payment amount must be greater than zero"},
        {"draw_debt_funds", movement(debt, -1), "Draw amount must be greater than zero"},
        {"spend_from_debt", movement(debt, 0), "Spend amount must be greater than zero"},
        {"record_debt_payment", movement(999, 5), "Debt not found"},
        {"draw_debt_funds", movement(999, 5), "Debt not found"},
        {"spend_from_debt", movement(999, 5), "Debt not found"},
        {"record_debt_payment", unknown_account, "FOREIGN KEY constraint failed"},
        {"draw_debt_funds", unknown_account, "FOREIGN KEY constraint failed"},
        {"spend_from_debt", unknown_category, "FOREIGN KEY constraint failed"},
        {"draw_debt_funds", movement(debt, 1e308), "Debt amount is too large"},
    };
    for (const auto& c : cases) EXPECT_EQ(app.err(c.command, {{"payload", c.payload}}), c.error) << c.command;
    EXPECT_EQ(debt_figures(app, debt), "100.0 100.0 0.0 1");
    EXPECT_EQ(debt_history(app, debt).size(), 1u);
}

TEST(DebtMovements, RepaymentFromAnotherCurrencyIsConvertedFromTheBase) {
    TestApp app;
    set_rate(app, "USD", "INR", 80);
    const auto usd = add_account(app, "Dollars", "USD", 1000);
    const auto debt = add_debt(app, debt_payload("Loan", 10000));
    // 4000 at 80 a dollar takes 50 dollars from the account, 1000 - 50 = 950, while the debt falls
    // by the full 4000 in the base currency.
    Json p = movement(debt, 4000);
    p["account_id"] = usd;
    app.ok("record_debt_payment", {{"payload", p}});
    const Json txn = app.ok("get_transactions", {{"filter", Json::object()}})[0];
    EXPECT_EQ(txn["amount"], 50.0);
    EXPECT_EQ(txn["base_amount"], 4000.0);
    EXPECT_EQ(txn["exchange_rate_used"], 80.0);
    EXPECT_EQ(balance(app, usd), 950.0);
    EXPECT_EQ(debt_figures(app, debt), "6000.0 10000.0 4000.0 1");
}

TEST(DebtMovements, AFailingStepRollsBackEverything) {
    TestApp app;
    const auto bank = add_account(app, "Bank", "INR", 50);
    const auto debt = add_debt(app, debt_payload("Loan", 100));
    const struct {
        const char* command;
        const char* when;
        const char* error;
    } cases[] = {
        {"record_debt_payment", "BEFORE UPDATE ON debts", "boom"},
        {"record_debt_payment", "BEFORE INSERT ON debt_transactions", "boom"},
        {"record_debt_payment", "BEFORE INSERT ON transactions", "Failed to create payment transaction: boom"},
        {"draw_debt_funds", "BEFORE INSERT ON transactions", "Failed to create deposit transaction: boom"},
        {"draw_debt_funds", "BEFORE INSERT ON account_ledger", "Failed to insert ledger row: boom"},
        {"record_debt_payment", "BEFORE UPDATE ON accounts", "boom"},
    };
    Json p = movement(debt, 30);
    p["account_id"] = bank;
    for (const auto& c : cases) {
        {
            // The trigger lasts for this block only, so the checks below read the book without it
            // and the next case meets just its own.
            FailingStep fail(app, c.when);
            EXPECT_EQ(app.err(c.command, {{"payload", p}}), c.error) << c.command << " " << c.when;
        }
        EXPECT_EQ(debt_figures(app, debt), "100.0 100.0 0.0 1") << c.when;
        EXPECT_EQ(debt_history(app, debt).size(), 1u) << c.when;
        EXPECT_EQ(app.scalar("SELECT count(*) FROM transactions"), "0") << c.when;
        EXPECT_EQ(ledger_rows(app, bank), Rows{"opening 50.0 50.0 account"}) << c.when;
    }
    // The repayment that failed above goes through once no trigger is left: 50 - 30 = 20, so no
    // earlier attempt was counted.
    app.ok("record_debt_payment", {{"payload", p}});
    EXPECT_EQ(balance(app, bank), 20.0);
}

}  // namespace
}  // namespace tavrine::testing
