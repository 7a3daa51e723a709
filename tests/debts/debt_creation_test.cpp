/*
 * Creates debts through the create_debt command and checks what each one leaves behind: the debt's
 * stored figures, its history, the deposit transaction, the account's ledger and the balance.
 * Payloads start from debt_payload and get the fields a case is about; the results are read back
 * through other commands or plain SQL. Accepted payloads show how the drawn amount is chosen,
 * rounded and converted into the account's currency. Refused ones and injected failures must leave
 * no debt behind, since the debt and its deposit are stored together or not at all.
 */
#include "debts/debt_fixture.h"

namespace tavrine::testing {
namespace {

struct DrawCase {
    const char* label;
    Json extra;        // fields added to a debt of principal 1000
    double draw;       // what is owed and borrowed afterwards
};

// The initial draw is the first of initial_draw, current_balance and principal that is present; with an
// account it arrives there as a confirmed income dated today, whatever the due date says.
TEST(CreateDebt, InitialDrawIsRecordedAndDepositedToday) {
    FrozenClock clock(kNoonMay15);
    const DrawCase cases[] = {
        {"principal only", Json::object(), 1000},
        {"balance rounded", {{"current_balance", 250.125}}, 250.13},
        {"draw wins over balance", {{"initial_draw", 300}, {"current_balance", 500}}, 300},
        {"future instalment date", {{"initial_draw", 400}, {"due_date", "2024-06-30"}}, 400},
    };
    for (bool with_account : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.label) + (with_account ? " with account" : ""));
            TestApp app;
            const auto bank = add_account(app, "Bank", "INR", 50);
            Json p = debt_payload(" Car loan ", 1000);
            p.update(c.extra);
            if (with_account) p["deposit_account_id"] = bank;
            const auto id = add_debt(app, p);

            // SQLite itself writes the expected number, so it has the form debt_figures returns:
            // 1000 becomes `1000.0`, where std::to_string alone would give `1000.000000`.
            const std::string draw = app.scalar("SELECT " + std::to_string(c.draw));
            EXPECT_EQ(debt_figures(app, id), draw + " " + draw + " 0.0 1");
            const std::string account = with_account ? std::to_string(bank) : "null";
            EXPECT_EQ(debt_history(app, id),
                      Rows{"draw " + Json(c.draw).dump() + " " + kToday + " " + account +
                           " null \"Initial loan disbursement / drawdown\""});
            // The bank exists in this run too, and keeps its opening 50: a debt that names no
            // account posts nothing.
            if (!with_account) {
                EXPECT_EQ(app.scalar("SELECT count(*) FROM transactions"), "0");
                EXPECT_EQ(balance(app, bank), 50.0);
                continue;
            }
            const Json txn = app.ok("get_transactions", {{"filter", Json::object()}})[0];
            EXPECT_EQ(txn["type"], "income");
            EXPECT_EQ(txn["amount"], c.draw);
            EXPECT_EQ(txn["base_amount"], c.draw);
            EXPECT_EQ(txn["exchange_rate_used"], 1.0);
            EXPECT_EQ(txn["txn_date"], kToday);
            EXPECT_EQ(txn["note"], "Loan Disbursal: Car loan");
            EXPECT_EQ(txn["is_confirmed"], 1);
            EXPECT_TRUE(txn["category_id"].is_null());
            // Rows with the reference type `account` hold the opening balance; leaving them out
            // makes the deposit the one row this query may find.
            EXPECT_EQ(app.scalar("SELECT txn_type || ' ' || amount || ' ' || reference_type || ' ' || reference_id ||"
                                 " ' ' || txn_date FROM account_ledger WHERE reference_type != 'account'"),
                      "income " + draw + " debt_draw " + txn["id"].dump() + " " + kToday);
            EXPECT_EQ(balance(app, bank), 50 + c.draw);
        }
    }
}

// The fallback goes by presence, not by value: 0 is a draw, so neither the balance of 500 nor the
// principal of 1000 is used.
TEST(CreateDebt, NothingDrawnLeavesNoHistoryAndNoDeposit) {
    TestApp app;
    const auto bank = add_account(app, "Bank");
    Json p = debt_payload("Overdraft", 1000);
    p["initial_draw"] = 0;
    p["current_balance"] = 500;  // a present draw of 0 wins
    p["deposit_account_id"] = bank;
    const auto id = add_debt(app, p);
    EXPECT_EQ(debt_figures(app, id), "0.0 0.0 0.0 1");
    EXPECT_EQ(app.scalar("SELECT account_id FROM debts"), std::to_string(bank));
    EXPECT_EQ(debt_history(app, id), Rows{});
    EXPECT_EQ(app.scalar("SELECT count(*) FROM transactions"), "0");
    EXPECT_EQ(balance(app, bank), 0.0);
}

// The name is trimmed and the type kept with its spaces; blank notes and a blank due date become
// empty texts, while fields left out stay NULL or take their defaults. The principal 99.999 is
// stored as 100.0.
TEST(CreateDebt, StoresTextsAsTheyAreMeant) {
    TestApp app;
    Json p = debt_payload("  Mum  ", 99.999);
    p["debt_type"] = " friend_family ";
    p["notes"] = "   ";
    p["due_date"] = " ";
    p["min_payment"] = 25;
    add_debt(app, p);
    add_debt(app, debt_payload("Bank", 10));
    // quote() tells NULL from an empty text, and keeps a NULL from turning the whole joined row
    // into NULL, which group_concat would skip.
    EXPECT_EQ(app.scalar("SELECT group_concat(name || '|' || principal || '|' || debt_type || '|' ||"
                         " quote(notes) || '|' || quote(due_date) || '|' || min_payment || '|' || interest_rate ||"
                         " '|' || quote(account_id), ';') FROM debts"),
              "Mum|100.0| friend_family |''|''|25.0|12.5|NULL;Bank|10.0|personal_loan|NULL|NULL|0.0|12.5|NULL");
}

TEST(CreateDebt, RefusalsStoreNothing) {
    TestApp app;
    Json unknown_account = debt_payload("Loan", 100);
    unknown_account["deposit_account_id"] = 999;
    Json huge_draw = debt_payload("Loan", 100);
    huge_draw["initial_draw"] = 1e308;
    Json huge_minimum = debt_payload("Loan", 100);
    huge_minimum["min_payment"] = 90071992547409.92;  // past what a double keeps to the cent
    Json huge_balance = debt_payload("Loan", 100);
    huge_balance["current_balance"] = 1e308;
    const std::pair<Json, const char*> cases[] = {
        {huge_minimum, "Debt amount is too large"},
        {huge_balance, "Debt amount is too large"},
        {debt_payload(" \t\n", 100), "Debt name is required"},
        {unknown_account, "FOREIGN KEY constraint failed"},
        {debt_payload("Loan", 1e308), "Debt amount is too large"},
        {huge_draw, "Debt amount is too large"},
    };
    for (const auto& [p, error] : cases) EXPECT_EQ(app.err("create_debt", {{"payload", p}}), error) << p.dump();
    Json no_rate = debt_payload("Loan", 100);
    no_rate.erase("interest_rate");
    EXPECT_NE(app.err("create_debt", {{"payload", no_rate}}).find("missing field `interest_rate`"), std::string::npos);
    // One count after the whole list is enough: a debt left by any refusal, the missing field
    // included, would show here.
    EXPECT_EQ(app.scalar("SELECT count(*) FROM debts"), "0");
}

// A debt in the base currency paid out into an account in another currency: the account receives the
// converted amount, the transaction's base amount is the debt amount itself.
TEST(CreateDebt, DepositIntoAnotherCurrencyIsConvertedFromTheBase) {
    TestApp app;
    set_rate(app, "USD", "INR", 83);
    const auto usd = add_account(app, "Dollars", "USD");
    // 8300 in the base currency at 83 a dollar makes 100 dollars. The debt itself stays in the
    // base currency, so its balance is 8300 and not 100.
    Json p = debt_payload("Loan", 8300);
    p["deposit_account_id"] = usd;
    add_debt(app, p);
    const Json txn = app.ok("get_transactions", {{"filter", Json::object()}})[0];
    EXPECT_EQ(txn["amount"], 100.0);
    EXPECT_EQ(txn["base_amount"], 8300.0);
    EXPECT_EQ(txn["exchange_rate_used"], 83.0);
    EXPECT_EQ(balance(app, usd), 100.0);
    EXPECT_EQ(app.scalar("SELECT current_balance FROM debts"), "8300.0");
}

// A draw that fits in the base currency but not once converted into the account's is refused whole.
TEST(CreateDebt, ADepositTooLargeOnceConvertedIsRefused) {
    TestApp app;
    set_rate(app, "INR", "VND", 1e6);
    const auto vnd = add_account(app, "Dong", "VND");
    // 1e9 at a rate of 1e6 would be 1e15 dong; the debt is refused with its deposit, not stored
    // without it.
    Json p = debt_payload("Loan", 1e9);
    p["deposit_account_id"] = vnd;
    EXPECT_EQ(app.err("create_debt", {{"payload", p}}), "Debt amount is too large");
    EXPECT_EQ(app.scalar("SELECT count(*) FROM debts") + " " + app.scalar("SELECT count(*) FROM transactions"), "0 0");
    p["principal"] = 9e7;  // 9e13 dong still fit
    add_debt(app, p);
    EXPECT_EQ(balance(app, vnd), 9e13);
}

TEST(CreateDebt, AFailingStepRollsBackEverything) {
    TestApp app;
    const auto bank = add_account(app, "Bank", "INR", 50);
    Json p = debt_payload("Loan", 100);
    p["deposit_account_id"] = bank;
    // The deposit's transaction and the ledger row put their own prefix before the trigger's text;
    // the other steps pass it on unchanged.
    const std::pair<const char*, const char*> cases[] = {
        {"BEFORE INSERT ON debts", "boom"},
        {"BEFORE INSERT ON debt_transactions", "boom"},
        {"BEFORE INSERT ON transactions", "Failed to create deposit transaction: boom"},
        {"BEFORE INSERT ON account_ledger", "Failed to insert ledger row: boom"},
        {"BEFORE UPDATE ON accounts", "boom"},
    };
    for (const auto& [when, error] : cases) {
        {
            // The block ends the trigger's life before the checks below and the next case, which
            // also lets the last add_debt succeed.
            FailingStep fail(app, when);
            EXPECT_EQ(app.err("create_debt", {{"payload", p}}), error) << when;
        }
        EXPECT_EQ(app.scalar("SELECT (SELECT count(*) FROM debts) + (SELECT count(*) FROM debt_transactions) +"
                             " (SELECT count(*) FROM transactions)"),
                  "0") << when;
        EXPECT_EQ(ledger_rows(app, bank), Rows{"opening 50.0 50.0 account"}) << when;
        EXPECT_EQ(balance(app, bank), 50.0) << when;
    }
    // An account whose currency cannot be read fails the deposit instead of silently dropping it.
    {
        auto db = app.db();
        // A blob stands where a text is expected. The block lets go of the connection before
        // create_debt runs.
        ASSERT_TRUE(db->run("UPDATE accounts SET currency = X'00' WHERE id = ?1", bank).ok());
    }
    EXPECT_EQ(app.err("create_debt", {{"payload", p}}).rfind("Failed to read account currency: ", 0), 0u);
    EXPECT_EQ(app.scalar("SELECT count(*) FROM debts"), "0");
    {
        auto db = app.db();
        ASSERT_TRUE(db->run("UPDATE accounts SET currency = 'INR' WHERE id = ?1", bank).ok());
    }
    // The payload refused above now passes and is counted once: 50 + 100 = 150, with nothing left
    // over from the failed attempts.
    add_debt(app, p);
    EXPECT_EQ(balance(app, bank), 150.0);
}

}  // namespace
}  // namespace tavrine::testing
