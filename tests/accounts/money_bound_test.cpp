// Every money field takes amounts up to 90,071,992,547,409.91 either way, the largest a double keeps to
// the cent, and refuses the next one with its field's text.
#include <gtest/gtest.h>

#include <functional>

#include "accounts/money_fixture.h"

namespace tavrine {
namespace {

using namespace testing;

// In cents this is 9007199254740991, or 2^53 - 1. Doubles of this size lie 1/64 apart, so .91 is
// held as .90625 and the .92 below as .921875: the two constants stay distinct values, though
// neither is held exactly.
constexpr double kLargestAmount = 90071992547409.91;
constexpr double kPast = 90071992547409.92;

// The rows every case refers to.
struct BoundBook {
    // Members are initialised in the order they are declared, and the later ones use the app and
    // the ids made before them. Keep the app first, and an account above whatever is booked on it.
    TestApp app;
    std::int64_t bank = add_account(app, "Bank");
    // Repayments leave from here: the bank's balance of -5 could not give the largest amount.
    std::int64_t savings = add_account(app, "Savings", "INR", 5);
    std::int64_t broker = add_account(app, "Broker", "INR", 0, "investment");
    std::int64_t expense = add_transaction(app, payload(bank, "expense", 5));
    // Creating a bill or a goal answers an object that holds the id, while creating a debt or a
    // holding answers the bare number, hence the two ways of reading ids below.
    std::int64_t bill = app.ok("create_bill", {{"payload", {{"name", "Rent"}, {"amount", 5}, {"due_date", "2025-03-01"}}}})
                            .value("id", std::int64_t{0});
    std::int64_t goal = app.ok("create_goal", {{"payload", {{"name", "Trip"}, {"target_amount", 100}}}})
                            .value("id", std::int64_t{0});
    // Nothing here adds a category, so this relies on a new app already having one for expenses.
    // The scalar comes back as text and has to be parsed.
    std::int64_t category = std::stoll(app.scalar("SELECT id FROM categories WHERE kind = 'expense' LIMIT 1"));
    std::int64_t debt = app.ok("create_debt", {{"payload", {{"name", "Loan"}, {"principal", 10}, {"interest_rate", 0}}}})
                            .get<std::int64_t>();
    std::int64_t holding = app.ok("create_holding", {{"payload", {{"account_id", broker}, {"asset_type", "stock"},
                                                                  {"symbol", "ABC"}, {"quantity", 1},
                                                                  {"avg_buy_price", 1}, {"currency", "INR"},
                                                                  {"last_price", 1}}}})
                               .get<std::int64_t>();
};

// One money field and how to reach it: the command, a builder that puts the tried amount into
// otherwise valid arguments, and the exact error text expected. The builder takes the book because
// ids are known only once a book exists. The field name serves only to label failures.
struct FieldBound {
    const char* field;
    const char* command;
    std::function<Json(BoundBook&, double)> args;
    const char* error;
    bool negative_too = false;  // the field takes amounts below zero, bounded the same way
};

// An edit sends all five money figures together. Each case puts the tried amount in one of them
// and 0 or 1 in the others, so a refusal can only come from the figure under test.
Json debt_edit(double principal, double balance, double borrowed, double paid, double min_payment) {
    return {{"name", "Loan"},         {"principal", principal}, {"current_balance", balance},
            {"total_borrowed", borrowed}, {"total_paid", paid}, {"interest_rate", 0},
            {"min_payment", min_payment}, {"is_active", 1}};
}

// With a quantity of 1 the holding's value equals its price, so multiplying cannot push an
// accepted price past the bound.
Json holding_payload(BoundBook& b, double avg, double last) {
    return {{"account_id", b.broker}, {"asset_type", "stock"}, {"symbol", "XYZ"},   {"quantity", 1},
            {"avg_buy_price", avg},   {"currency", "INR"},     {"last_price", last}};
}

Json budget_payload(BoundBook& b, double amount) {
    return {{"name", "Food"}, {"amount", amount}, {"period", "monthly"}, {"start_date", "2025-03-01"},
            {"rollover", true}, {"category_ids", {b.category}}, {"is_active", true}};
}

Json rule_payload(BoundBook& b, double amount) {
    return {{"name", "Rent"}, {"account_id", b.bank}, {"type", "expense"}, {"amount", amount},
            {"frequency", "monthly"}, {"next_due_date", "2025-04-01"}, {"is_active", true}};
}

Json goal_edit(double target, double saved) {
    return {{"name", "Trip"}, {"target_amount", target}, {"current_amount", saved}, {"is_reached", 0}};
}

// Shared by draws and repayments, which differ in the account: a draw pays into the bank, a
// repayment leaves from savings.
Json debt_movement(BoundBook& b, double amount, std::int64_t account) {
    return {{"debt_id", b.debt}, {"amount", amount}, {"txn_date", "2025-03-02"}, {"account_id", account}};
}

// A command appears once for each money field it takes, since each field has to be bounded on its
// own. A new money field needs a row here, and both the bound test and the test for leftovers then
// pick it up.
const FieldBound kFieldBounds[] = {
    {"transaction", "create_transaction", [](BoundBook& b, double x) { return Json{{"payload", payload(b.bank, "income", x)}}; },
     "Transaction amount is too large"},
    {"transaction edit", "update_transaction",
     [](BoundBook& b, double x) { return Json{{"id", b.expense}, {"payload", payload(b.bank, "expense", x)}}; },
     "Transaction amount is too large"},
    {"opening balance", "create_account",
     [](BoundBook&, double x) {
         return Json{{"payload", {{"name", "New"}, {"type", "bank"}, {"currency", "INR"}, {"opening_balance", x}}}};
     },
     "Opening balance is too large", true},
    {"bill", "create_bill",
     [](BoundBook&, double x) { return Json{{"payload", {{"name", "Tax"}, {"amount", x}, {"due_date", "2025-03-01"}}}}; },
     "Bill amount is too large"},
    {"bill edit", "update_bill",
     [](BoundBook& b, double x) {
         return Json{{"id", b.bill},
                     {"payload", {{"name", "Rent"}, {"amount", x}, {"due_date", "2025-03-01"}, {"is_paid", false}}}};
     },
     "Bill amount is too large"},
    {"goal target", "create_goal",
     [](BoundBook&, double x) { return Json{{"payload", {{"name", "Moon"}, {"target_amount", x}}}}; },
     "Goal amount is too large", true},
    {"goal saved", "update_goal", [](BoundBook& b, double x) { return Json{{"id", b.goal}, {"payload", goal_edit(100, x)}}; },
     "Goal amount is too large", true},
    {"goal contribution", "contribute_to_goal",
     [](BoundBook& b, double x) { return Json{{"payload", {{"goal_id", b.goal}, {"amount", x}}}}; },
     "Goal amount is too large", true},
    {"budget", "create_budget", [](BoundBook& b, double x) { return Json{{"payload", budget_payload(b, x)}}; },
     "Budget amount is too large"},
    {"debt principal", "create_debt",
     [](BoundBook&, double x) { return Json{{"payload", {{"name", "Car"}, {"principal", x}, {"interest_rate", 0}}}}; },
     "Debt amount is too large"},
    {"debt initial draw", "create_debt",
     [](BoundBook&, double x) {
         // The principal stays at 1, so accepting the largest draw also shows that the initial
         // draw is not held to the principal.
         return Json{{"payload", {{"name", "Car"}, {"principal", 1}, {"initial_draw", x}, {"interest_rate", 0}}}};
     },
     "Debt amount is too large"},
    {"debt minimum payment", "create_debt",
     [](BoundBook&, double x) {
         return Json{{"payload", {{"name", "Car"}, {"principal", 1}, {"min_payment", x}, {"interest_rate", 0}}}};
     },
     "Debt amount is too large"},
    {"debt edit: principal", "update_debt",
     [](BoundBook& b, double x) { return Json{{"id", b.debt}, {"payload", debt_edit(x, 1, 1, 0, 0)}}; },
     "Debt amount is too large"},
    {"debt edit: balance", "update_debt",
     [](BoundBook& b, double x) { return Json{{"id", b.debt}, {"payload", debt_edit(1, x, 1, 0, 0)}}; },
     "Debt amount is too large"},
    {"debt edit: borrowed", "update_debt",
     [](BoundBook& b, double x) { return Json{{"id", b.debt}, {"payload", debt_edit(1, 1, x, 0, 0)}}; },
     "Debt amount is too large"},
    {"debt edit: paid", "update_debt",
     [](BoundBook& b, double x) { return Json{{"id", b.debt}, {"payload", debt_edit(1, 1, 1, x, 0)}}; },
     "Debt amount is too large"},
    {"debt edit: minimum payment", "update_debt",
     [](BoundBook& b, double x) { return Json{{"id", b.debt}, {"payload", debt_edit(1, 1, 1, 0, x)}}; },
     "Debt amount is too large"},
    {"debt draw", "draw_debt_funds", [](BoundBook& b, double x) { return Json{{"payload", debt_movement(b, x, b.bank)}}; },
     "Debt amount is too large"},
    {"debt repayment", "record_debt_payment",
     [](BoundBook& b, double x) { return Json{{"payload", debt_movement(b, x, b.savings)}}; },
     "Debt amount is too large"},
    {"debt spend", "spend_from_debt",
     [](BoundBook& b, double x) {
         // Spending names no account, unlike the draw and the repayment, so the shared payload
         // does not fit here.
         return Json{{"payload", {{"debt_id", b.debt}, {"amount", x}, {"txn_date", "2025-03-02"}}}};
     },
     "Debt amount is too large"},
    {"holding average price", "create_holding", [](BoundBook& b, double x) { return Json{{"payload", holding_payload(b, x, 1)}}; },
     "Price is too large"},
    {"holding last price", "create_holding", [](BoundBook& b, double x) { return Json{{"payload", holding_payload(b, 1, x)}}; },
     "Price is too large"},
    {"holding edit: average price", "update_holding",
     [](BoundBook& b, double x) {
         return Json{{"id", b.holding},
                     {"payload", {{"asset_type", "stock"}, {"symbol", "ABC"}, {"quantity", 1}, {"avg_buy_price", x},
                                  {"currency", "INR"}}}};
     },
     "Price is too large"},
    {"holding price", "update_holding_price",
     [](BoundBook& b, double x) { return Json{{"payload", {{"holding_id", b.holding}, {"price", x}}}}; },
     "Price is too large"},
    {"recurring rule", "create_recurring_rule", [](BoundBook& b, double x) { return Json{{"payload", rule_payload(b, x)}}; },
     "Amount is too large"},
};

TEST(MoneyBound, EveryMoneyFieldTakesTheLargestAmountAndRefusesTheNext) {
    for (const FieldBound& c : kFieldBounds) {
        SCOPED_TRACE(c.field);
        // A fresh book for each field keeps the largest amounts from adding up: two of them on one
        // account would take its balance far past the bound and blur which check answered.
        BoundBook b;
        b.app.ok(c.command, c.args(b, kLargestAmount));
        if (c.negative_too) b.app.ok(c.command, c.args(b, -kLargestAmount));
        // Just past the bound, well past it, and near the top of the double range. Multiplied by
        // 100, 1e308 overflows to infinity, so a check that counts in cents must refuse that as
        // well.
        for (double x : {kPast, 1e16, 1e308}) EXPECT_EQ(b.app.err(c.command, c.args(b, x)), c.error) << x;
        if (c.negative_too) {
            EXPECT_EQ(b.app.err(c.command, c.args(b, -kPast)), c.error);
        }
    }
}

// A refused amount writes nothing: no transaction, ledger row or bill beside the ones the book holds.
TEST(MoneyBound, RefusedAmountsLeaveNothingBehind) {
    BoundBook b;
    // Counts reveal added rows, and the joined amounts and balances reveal changed ones. In SQL,
    // joining with NULL gives NULL, and group_concat over no rows is NULL, so the snapshot needs
    // the bill and the accounts that the book creates.
    const std::string before = b.app.scalar(
        "SELECT (SELECT count(*) FROM transactions) || ' ' || (SELECT count(*) FROM account_ledger) || ' ' ||"
        " (SELECT count(*) FROM bills) || ' ' || (SELECT group_concat(amount) FROM bills) || ' ' ||"
        " (SELECT count(*) FROM debt_transactions) || ' ' || (SELECT group_concat(current_balance) FROM accounts)");
    // One book serves all the fields here because a refusal should leave it unchanged. The error
    // texts are compared in the test above, so the answers are ignored.
    for (const FieldBound& c : kFieldBounds) b.app.err(c.command, c.args(b, kPast));
    EXPECT_EQ(b.app.scalar(
                  "SELECT (SELECT count(*) FROM transactions) || ' ' || (SELECT count(*) FROM account_ledger) || ' ' ||"
                  " (SELECT count(*) FROM bills) || ' ' || (SELECT group_concat(amount) FROM bills) || ' ' ||"
                  " (SELECT count(*) FROM debt_transactions) || ' ' || (SELECT group_concat(current_balance) FROM accounts)"),
              before);

    // A CSV row past the bound is refused on its own; the row beside it is imported.
    Json rows = Json::array();
    // The refused row comes first, so importing the second also shows that a failure does not stop
    // the rows after it.
    for (double x : {kPast, kLargestAmount})
        rows.push_back({{"date", "2024-01-02"}, {"amount", x}, {"txn_type", "income"}, {"category_name", nullptr},
                        {"note", nullptr}, {"payment_type", nullptr}});
    // The command as a whole succeeds even though a row fails; the failure is reported in the
    // answer.
    const Json result = b.app.ok("import_csv_transactions", {{"payload", {{"target_account_id", b.bank}, {"rows", rows}}}});
    EXPECT_EQ(result["imported_count"], 1);
    ASSERT_EQ(result["failed_rows"].size(), 1u);
    // Searching backwards from position 0 can match only at the start, so this tests the prefix
    // and leaves the rest of the message open. Rows are numbered from 1.
    EXPECT_EQ(result["failed_rows"][0].get<std::string>().rfind("Row 1: Amount is too large", 0), 0u);
    // The bank stood at -5 from the book's expense, so only the accepted row has been added, and
    // nothing from the refusals above.
    EXPECT_EQ(balance(b.app, b.bank), kLargestAmount - 5);
}

// An amount within the bound whose conversion is not: to the base currency, or into a transfer's
// destination.
TEST(MoneyBound, AConvertedAmountPastTheBoundIsRefused) {
    BoundBook b;
    // Both rates double the amount, one on the way into the base currency and the other on the way
    // into the euro account.
    set_rate(b.app, "USD", "INR", 2);
    set_rate(b.app, "INR", "EUR", 2);
    const auto usd = add_account(b.app, "Dollars", "USD");
    const auto eur = add_account(b.app, "Euros", "EUR");
    const double half = 45035996273704.96;  // twice this is just past the bound
    EXPECT_EQ(b.app.err("create_transaction", {{"payload", payload(usd, "income", half)}}), "Transaction amount is too large");
    // The bank already holds the base currency, so here the amount only passes the bound on the
    // destination's side: 45035996273704.96 times 2 is 90071992547409.92.
    EXPECT_EQ(b.app.err("create_transaction", {{"payload", transfer(b.bank, eur, half)}}), "Transaction amount is too large");
    // The same transfer made by editing the existing expense, since an edit must check the
    // converted amount too.
    EXPECT_EQ(b.app.err("update_transaction", {{"id", b.expense}, {"payload", transfer(b.bank, eur, half)}}),
              "Transaction amount is too large");
    // Doubled, this is 90071992547409.8, just within the bound, so the refusals above come from
    // the size of the result and not from converting as such.
    b.app.ok("create_transaction", {{"payload", payload(usd, "income", 45035996273704.9)}});
    // The book's own expense and the dollar income just accepted; the refused transfers added no
    // row and left the euro account at zero.
    EXPECT_EQ(b.app.scalar("SELECT count(*) FROM transactions"), "2");
    EXPECT_EQ(balance(b.app, eur), 0.0);
}

}  // namespace
}  // namespace tavrine
