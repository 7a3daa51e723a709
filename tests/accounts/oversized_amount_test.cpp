// An amount that rounding would turn into infinity is refused by every writer instead of being stored.
#include "accounts/money_fixture.h"
#include "core/frozen_clock.h"

namespace tavrine::testing {
namespace {

TEST(OversizedAmount, IsRefusedByEveryWriter) {
    TestApp app;
    const auto a = add_account(app, "A");
    EXPECT_EQ(app.err("create_transaction", {{"payload", payload(a, "expense", 1e308)}}),
              "Transaction amount is too large");
    const auto id = add_transaction(app, payload(a, "expense", 5));
    EXPECT_EQ(app.err("update_transaction", {{"id", id}, {"payload", payload(a, "expense", 1e308)}}),
              "Transaction amount is too large");

    Json account = {{"name", "Huge"}, {"type", "bank"}, {"currency", "INR"}, {"opening_balance", 1e308}};
    EXPECT_EQ(app.err("create_account", {{"payload", account}}), "Opening balance is too large");

    Json rows = Json::array({{{"date", "2024-01-02"}, {"amount", 1e308}, {"txn_type", "expense"},
                              {"category_name", nullptr}, {"note", nullptr}, {"payment_type", nullptr}}});
    const Json result = app.ok("import_csv_transactions", {{"payload", {{"target_account_id", a}, {"rows", rows}}}});
    EXPECT_EQ(result["imported_count"], 0);
    ASSERT_EQ(result["failed_rows"].size(), 1u);
    EXPECT_EQ(result["failed_rows"][0].get<std::string>().rfind("Row 1: Amount is too large", 0), 0u);

    // An amount that fits but whose conversion does not: to the base currency, or into a transfer's
    // destination.
    set_rate(app, "USD", "INR", 1000);
    set_rate(app, "INR", "EUR", 1000);
    const auto usd = add_account(app, "Dollars", "USD");
    const auto eur = add_account(app, "Euros", "EUR");
    EXPECT_EQ(app.err("create_transaction", {{"payload", payload(usd, "income", 1e306)}}),
              "Transaction amount is too large");
    EXPECT_EQ(app.err("create_transaction", {{"payload", transfer(a, eur, 1e306)}}), "Transaction amount is too large");
    EXPECT_EQ(app.err("update_transaction", {{"id", id}, {"payload", transfer(a, eur, 1e306)}}),
              "Transaction amount is too large");
    rows[0]["amount"] = 1e306;
    const Json converted = app.ok("import_csv_transactions", {{"payload", {{"target_account_id", usd}, {"rows", rows}}}});
    EXPECT_EQ(converted["imported_count"], 0);
    EXPECT_EQ(converted["failed_rows"][0].get<std::string>().rfind("Row 1: Amount is too large", 0), 0u);
    EXPECT_EQ(balance(app, usd), 0.0);
    EXPECT_EQ(balance(app, eur), 0.0);
    const auto bill = app.ok("create_bill", {{"payload", {{"name", "Tax"}, {"amount", 1e11}, {"due_date", "2026-03-01"},
                                                          {"account_id", usd}}}})["id"];
    EXPECT_EQ(app.err("mark_bill_paid", {{"id", bill}}), "Bill amount is too large");

    EXPECT_EQ(app.scalar("SELECT count(*) FROM transactions"), "1");
    EXPECT_EQ(balance(app, a), -5.0);

    // A recurring transfer converts as it posts. Its destination leg is refused for what it is, even where
    // the balance it lands on would fit (the account owes nearly as much): the rule is set aside, named so.
    FrozenClock clock(1773144000);  // 2026-03-10 12:00:00 UTC
    set_rate(app, "INR", "CHF", 1000);
    const auto owing = add_account(app, "Owing", "CHF");
    add_transaction(app, payload(owing, "expense", 8e13));
    app.ok("create_recurring_rule",
           {{"payload", {{"name", "Top-up"}, {"account_id", a}, {"type", "transfer"}, {"transfer_to_account_id", owing},
                         {"amount", 1.5e11}, {"frequency", "monthly"}, {"next_due_date", "2026-03-01"}}}});
    EXPECT_EQ(app.ok("process_recurring_rules"), 0);
    EXPECT_EQ(app.ok("get_recurring_rules")[0]["processing_issue"],
              "what Owing receives would pass the largest amount the program keeps");
    EXPECT_EQ(balance(app, owing), -8e13);
    EXPECT_EQ(balance(app, a), -5.0);
}

}  // namespace
}  // namespace tavrine::testing
