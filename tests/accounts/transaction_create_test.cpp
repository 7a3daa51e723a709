/*
 * Sends create_transaction, and update_transaction for very small transfers, through a TestApp and
 * reads the outcome back three ways: the command's reply, the stored rows, and the account
 * balances. An accepted command must agree in all three. A refused or failing one must leave the
 * counts, rows and balances as they stood. Each account brings one "opening" ledger row of its
 * own, even at a zero balance, so ledger counts start from the number of accounts. Exchange rates
 * are set before the commands that convert with them.
 */
#include <gtest/gtest.h>

#include "accounts/money_fixture.h"

namespace tavrine {
namespace {

using namespace testing;

// The error is compared as a whole string, so a change of wording in the command breaks the case.
struct RefusalCase {
    Json payload;
    const char* error;
};

// Where a payload has two faults the expected text pins which check speaks first: type "bogus"
// with amount 0 is reported for its amount, not its type.
TEST(CreateTransaction, RefusalsLeaveNoTrace) {
    TestApp app;
    const auto a = add_account(app, "A");
    const auto archived = add_account(app, "Old");
    app.ok("archive_account", {{"id", archived}, {"archive", true}});
    Json no_destination = payload(a, "transfer", 5);
    Json same = transfer(a, a, 5);
    Json gone = transfer(a, 999, 5);
    const RefusalCase cases[] = {
        {payload(a, "bogus", 0), "Transaction amount must be greater than zero"},
        {payload(a, "expense", -0.5), "Transaction amount must be greater than zero"},
        {payload(a, "Expense", 5), "Invalid transaction type: Expense"},
        {payload(999, "income", 5), "Source account not found"},
        {no_destination, "Destination account is required for a transfer"},
        {same, "Source and destination accounts cannot be the same"},
        {gone, "Destination account not found"},
    };
    for (const auto& c : cases) EXPECT_EQ(app.err("create_transaction", {{"payload", c.payload}}), c.error);
    // The number 1 is not taken for true. This refusal comes from reading the arguments, so only a
    // part of its longer message is looked for.
    Json wrong = payload(a, "income", 5);
    wrong["is_confirmed"] = 1;
    EXPECT_NE(app.err("create_transaction", {{"payload", wrong}}).find("invalid args `payload`"), std::string::npos);
    // Built anew so that the missing tags are the only fault; otherwise the is_confirmed error
    // could answer instead.
    wrong = payload(a, "income", 5);
    wrong.erase("tags");
    EXPECT_NE(app.err("create_transaction", {{"payload", wrong}}).find("missing field `tags`"), std::string::npos);
    EXPECT_EQ(app.scalar("SELECT count(*) FROM transactions"), "0");
    // The two rows are the openings of the two accounts; a refused transaction adds none.
    EXPECT_EQ(app.scalar("SELECT count(*) FROM account_ledger"), "2");
    // An archived account still takes transactions.
    add_transaction(app, payload(archived, "income", 1));
}

struct AmountCase {
    double sent;
    double stored;
};

TEST(CreateTransaction, AmountsAreRoundedOnceAndConvertedToTheBase) {
    TestApp app;
    set_rate(app, "USD", "INR", 80);
    const auto usd = add_account(app, "Dollars", "USD");
    // 1.005 goes down to 1.0 because the nearest double lies just below it, while the double for
    // 10.005 lies just above and goes up. 0.004 is greater than zero as sent, so it is accepted
    // and stored as 0.0.
    const AmountCase cases[] = {{12.345, 12.35}, {1.005, 1.0}, {10.005, 10.01}, {0.004, 0.0}, {19.999, 20.0}};
    for (const auto& c : cases) {
        Json r = app.ok("create_transaction", {{"payload", payload(usd, "expense", c.sent)}});
        EXPECT_EQ(r["amount"], c.stored) << c.sent;
        EXPECT_EQ(r["exchange_rate_used"], 80.0);
        EXPECT_EQ(r["base_amount"], std::round(c.stored * 80 * 100) / 100);
        // SQLite prints the negated amount itself, so both sides have the same number format. Zero
        // is spelled out, so the expectation does not depend on how a negated zero is printed.
        EXPECT_EQ(app.scalar("SELECT amount FROM account_ledger WHERE reference_type = 'transaction' AND reference_id = " + r["id"].dump()),
                  c.stored == 0 ? "0.0" : app.scalar("SELECT " + std::to_string(-c.stored)));
    }
    // The stored amounts add up: 12.35 + 1.0 + 10.01 + 0.0 + 20.0 = 43.36.
    EXPECT_EQ(balance(app, usd), -43.36);
}

TEST(CreateTransaction, TransferBetweenCurrenciesWritesBothLegs) {
    TestApp app;
    // Two rates are needed: this one turns 100 EUR into the 108 USD that arrive, the next one
    // gives the base amount of 9000 INR.
    set_rate(app, "EUR", "USD", 1.08);
    set_rate(app, "EUR", "INR", 90);
    const auto eur = add_account(app, "Euro", "EUR", 1000);
    const auto usd = add_account(app, "Dollar", "USD");
    const auto food = std::stoll(app.scalar("SELECT id FROM categories WHERE name = 'Food'"));
    Json p = transfer(eur, usd, 100);
    // A transfer keeps no category, so this valid id must come back as null.
    p["category_id"] = food;
    Json r = app.ok("create_transaction", {{"payload", p}});
    EXPECT_TRUE(r["category_id"].is_null());
    EXPECT_EQ(r["transfer_to_account_name"], "Dollar");
    EXPECT_EQ(r["transfer_to_account_currency"], "USD");
    EXPECT_EQ(r["exchange_rate_used"], 90.0);  // always the source-to-base rate
    EXPECT_EQ(r["base_amount"], 9000.0);
    // A row reads as entry type, signed amount, balance after it and reference type.
    EXPECT_EQ(ledger_rows(app, eur), (Rows{"opening 1000.0 1000.0 account", "transfer_out -100.0 900.0 transaction"}));
    EXPECT_EQ(ledger_rows(app, usd), (Rows{"opening 0.0 0.0 account", "transfer_in 108.0 108.0 transaction"}));
    // Both legs point at the one transaction. The reference type belongs in the condition because
    // an opening row, filed under "account", may carry the same number.
    EXPECT_EQ(app.scalar("SELECT count(*) FROM account_ledger WHERE reference_id = " + r["id"].dump() +
                         " AND reference_type = 'transaction'"),
              "2");
    EXPECT_EQ(balance(app, eur), 900.0);
    EXPECT_EQ(balance(app, usd), 108.0);
}

// A transfer whose destination leg rounds to nothing would take money from one account and give it to
// none: created or edited, it is refused and the book stays as it was.
TEST(CreateTransaction, ATransferThatReachesTheDestinationAsNothingIsRefused) {
    constexpr const char* kTooSmall = "Transfer amount is too small to reach the destination account";
    struct Case {
        const char* command;
        double amount;
        const char* error;  // "" when it is posted
        double received;
    };
    // At a rate of 0.012, 0.41 becomes 0.00492 and rounds to nothing, so 0.41 and 0.42 stand on
    // either side of the limit.
    const Case cases[] = {
        {"create_transaction", 0.41, kTooSmall, 0},
        {"create_transaction", 0.01, kTooSmall, 0},
        {"create_transaction", 0.42, "", 0.01},  // 0.00504 rounds up to a cent
        {"update_transaction", 0.41, kTooSmall, 0},
        {"update_transaction", 0.42, "", 0.01},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.command) + " " + std::to_string(c.amount));
        // A new book for each case, so a posted transfer cannot shift the balances the next case
        // expects.
        TestApp app;
        set_rate(app, "INR", "USD", 0.012);
        const auto inr = add_account(app, "Rupees", "INR", 100);
        const auto usd = add_account(app, "Dollars", "USD", 10);
        const bool edit = std::string(c.command) == "update_transaction";
        // The edit starts from a transfer that does reach the destination.
        const auto stored = edit ? add_transaction(app, transfer(inr, usd, 50)) : 0;
        const Rows inr_before = ledger_rows(app, inr), usd_before = ledger_rows(app, usd);
        const std::string rows_before = app.scalar(
            "SELECT group_concat(id || ' ' || type || ' ' || amount || ' ' || base_amount, ', ') FROM transactions");
        Json args = {{"payload", transfer(inr, usd, c.amount)}};
        if (edit) args["id"] = stored;
        // An empty error text marks a case that must be posted.
        if (*c.error) {
            EXPECT_EQ(app.err(c.command, args), c.error);
            EXPECT_EQ(app.scalar("SELECT group_concat(id || ' ' || type || ' ' || amount || ' ' || base_amount, ', ')"
                                 " FROM transactions"),
                      rows_before);
            EXPECT_EQ(ledger_rows(app, inr), inr_before);
            EXPECT_EQ(ledger_rows(app, usd), usd_before);
            // After a refused edit the first transfer still counts: 100 - 50 = 50 rupees, and 10 +
            // 50 * 0.012 = 10.6 dollars.
            EXPECT_EQ(balance(app, inr), edit ? 50.0 : 100.0);
            EXPECT_EQ(balance(app, usd), edit ? 10.6 : 10.0);
        } else {
            app.ok(c.command, args);
            // The same sums hold for an edit, since it replaces the stored transfer: 100 - 0.42 =
            // 99.58, with nothing left of the earlier 50.
            EXPECT_EQ(balance(app, inr), 100 - c.amount);
            EXPECT_EQ(balance(app, usd), 10 + c.received);
        }
    }
}

TEST(CreateTransaction, CategoryDestinationTagsAndWarranty) {
    TestApp app;
    const auto a = add_account(app, "A");
    const auto b = add_account(app, "B");
    const auto salary = std::stoll(app.scalar("SELECT id FROM categories WHERE name = 'Salary'"));
    Json p = payload(a, "expense", 5);
    p["category_id"] = salary;  // an income category on an expense: accepted as it is
    // An expense has no destination: the id is dropped from the record and the other account gets
    // no ledger row.
    p["transfer_to_account_id"] = b;
    // Names are trimmed, blank ones dropped (a no-break space counts as blank) and exact repeats
    // merged, but case is kept: five entries leave "Travel" and "travel".
    p["tags"] = {"  Travel ", "", "travel", "Travel", "\u00a0"};
    p["payment_type"] = "upi";
    p["note"] = "bus";
    // The sent transaction_id is ignored in favour of the new transaction's own id, and with no
    // purchase date given the transaction's date is used.
    p["warranty"] = {{"item_name", " Phone "}, {"expires_on", "2026-01-01"}, {"transaction_id", 999}};
    Json r = app.ok("create_transaction", {{"payload", p}});
    EXPECT_EQ(r["category_id"], salary);
    EXPECT_EQ(r["category_name"], "Salary");
    EXPECT_TRUE(r["transfer_to_account_id"].is_null());
    EXPECT_EQ(r["tags"], Json({"Travel", "travel"}));
    EXPECT_EQ(r["payment_type"], "upi");
    EXPECT_EQ(r["is_confirmed"], 1);
    EXPECT_EQ(app.scalar("SELECT item_name || '|' || purchase_date || '|' || expires_on || '|' || transaction_id"
                         " FROM warranties"),
              "Phone|2024-03-10|2026-01-01|" + r["id"].dump());
    EXPECT_EQ(ledger_rows(app, b), Rows{"opening 0.0 0.0 account"});

    Json q = payload(a, "income", 1);
    // An unknown category does not refuse the transaction; it is stored without one.
    q["category_id"] = 9999;
    q["is_confirmed"] = false;  // pending still moves the balance
    // This tag exists already and is linked again, so the count of the two spellings stays at 2.
    q["tags"] = {"travel"};
    // A warranty whose item name is blank is skipped without an error.
    q["warranty"] = {{"item_name", "   "}};
    Json s = app.ok("create_transaction", {{"payload", q}});
    EXPECT_TRUE(s["category_id"].is_null());
    EXPECT_EQ(s["is_confirmed"], 0);
    EXPECT_EQ(app.scalar("SELECT count(*) FROM warranties"), "1");
    EXPECT_EQ(app.scalar("SELECT count(*) FROM tags WHERE name IN ('Travel', 'travel')"), "2");
    EXPECT_EQ(balance(app, a), -4.0);
}

TEST(CreateTransaction, BaseCurrencyFallsBackWhenSettingsCannotBeRead) {
    TestApp app;
    set_rate(app, "USD", "INR", 83);
    const auto usd = add_account(app, "Dollars", "USD");
    {
        auto db = app.db();
        // The base is moved away from INR before the row goes, so an INR result cannot be the
        // value the row last held.
        ASSERT_TRUE(db->run("UPDATE app_settings SET base_currency = 'EUR'").ok());
        // Foreign keys are off for the delete, so no reference can block it or spread it to other
        // rows.
        ASSERT_TRUE(db->exec("PRAGMA foreign_keys = OFF; DELETE FROM app_settings; PRAGMA foreign_keys = ON;").ok());
    }
    // 2 USD at 83 gives 166, so the fallback base is INR.
    EXPECT_EQ(app.ok("create_transaction", {{"payload", payload(usd, "expense", 2)}})["base_amount"], 166.0);
}

// The trigger text is only the timing, the table and an optional WHEN; the loop adds the name and
// the failing body.
struct FailureCase {
    const char* trigger;  // makes one step fail
    Json payload;
    const char* error;
};

// A failing step after the begin rolls back everything the command wrote so far.
TEST(CreateTransaction, AFailingStepRollsBackEverything) {
    TestApp app;
    const auto a = add_account(app, "A", "INR", 100);
    const auto b = add_account(app, "B", "INR", 50);
    Json tagged = payload(a, "expense", 5);
    tagged["tags"] = {"new-tag"};
    Json with_warranty = payload(a, "expense", 5);
    with_warranty["warranty"] = {{"item_name", "TV"}};
    // The WHEN conditions tell the two legs of a transfer apart, so the second leg can fail when
    // the first is already written. Some steps put their own words before the database's message,
    // others pass "boom" on bare.
    const FailureCase cases[] = {
        {"BEFORE INSERT ON transactions", payload(a, "expense", 5), "Failed to insert transaction: boom"},
        {"BEFORE INSERT ON account_ledger", payload(a, "expense", 5), "Failed to insert ledger row: boom"},
        {"BEFORE INSERT ON account_ledger WHEN new.txn_type = 'transfer_out'", transfer(a, b, 5),
         "Failed to insert source transfer ledger row: boom"},
        {"BEFORE INSERT ON account_ledger WHEN new.txn_type = 'transfer_in'", transfer(a, b, 5),
         "Failed to insert destination transfer ledger row: boom"},
        {"BEFORE UPDATE ON accounts", transfer(a, b, 5), "boom"},
        {"BEFORE INSERT ON transaction_tags", tagged, "boom"},
        {"BEFORE INSERT ON warranties", with_warranty, "Failed to link warranty: boom"},
    };
    for (const auto& c : cases) {
        {
            // RAISE(ABORT) undoes only the statement that fired it and leaves the transaction
            // open, so earlier writes disappear only if the command itself rolls back.
            auto db = app.db();
            ASSERT_TRUE(db->exec(("CREATE TRIGGER fail " + std::string(c.trigger) +
                                  " BEGIN SELECT RAISE(ABORT, 'boom'); END;").c_str()).ok());
        }
        EXPECT_EQ(app.err("create_transaction", {{"payload", c.payload}}), c.error) << c.trigger;
        {
            auto db = app.db();
            // Each case uses the same trigger name, so it must be dropped before the next one is
            // created.
            ASSERT_TRUE(db->exec("DROP TRIGGER fail").ok());
        }
        EXPECT_EQ(app.scalar("SELECT count(*) FROM transactions"), "0") << c.trigger;
        EXPECT_EQ(app.scalar("SELECT count(*) FROM account_ledger"), "2") << c.trigger;
        // The trigger sits on the link table, not on tags, so a tag row made before the link must
        // be rolled back too.
        EXPECT_EQ(app.scalar("SELECT count(*) FROM tags WHERE name = 'new-tag'"), "0") << c.trigger;
        EXPECT_EQ(app.scalar("SELECT count(*) FROM warranties"), "0") << c.trigger;
        EXPECT_EQ(balance(app, a), 100.0) << c.trigger;
        EXPECT_EQ(balance(app, b), 50.0) << c.trigger;
    }
    // The connection is usable again afterwards (no transaction left open).
    add_transaction(app, transfer(a, b, 5));
    EXPECT_EQ(balance(app, b), 55.0);
}

}  // namespace
}  // namespace tavrine
