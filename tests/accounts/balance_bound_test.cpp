// A balance is held to the money bound like every amount: a write that would carry an account past
// 90,071,992,547,409.91 either way is refused with its amount's text and leaves nothing behind, whichever
// writer moves the money; one that brings a balance already past the bound back towards it is taken.
#include <gtest/gtest.h>

#include <functional>

#include "accounts/money_fixture.h"
#include "core/frozen_clock.h"

namespace tavrine {
namespace {

using namespace testing;

constexpr double kLargest = 90071992547409.91;

// Accounts at the edge: `low` at -kLargest + 1, `high` at +kLargest, and `spare` with 10 to move from.
struct Edge {
    FrozenClock clock{1773144000};  // 2026-03-10 12:00:00 UTC
    TestApp app;
    std::int64_t low = add_account(app, "Low", "INR", 1);
    std::int64_t high = add_account(app, "High");
    std::int64_t spare = add_account(app, "Spare", "INR", 10);
    std::int64_t debt = 0;
    std::int64_t made = 0;  // a row a case made for itself
    Edge() {
        add_transaction(app, payload(low, "expense", kLargest));
        add_transaction(app, payload(high, "income", kLargest));
        debt = app.ok("create_debt", {{"payload", {{"name", "Loan"}, {"principal", 10}, {"interest_rate", 0}}}})
                   .get<std::int64_t>();
    }
    std::string money() {
        return app.scalar("SELECT (SELECT count(*) FROM transactions) || ' ' || (SELECT count(*) FROM account_ledger)"
                          " || ' ' || (SELECT group_concat(current_balance, ' ') FROM accounts)");
    }
};

struct BoundCase {
    const char* writer;
    const char* command;
    std::function<Json(Edge&)> past;   // carries a balance 0.01 past the bound
    std::function<Json(Edge&)> up_to;  // the same writer, landing on the bound exactly
    const char* error;
};

Json movement(Edge& e, std::int64_t account, double amount) {
    return {{"payload", {{"debt_id", e.debt}, {"amount", amount}, {"txn_date", "2026-03-02"}, {"account_id", account}}}};
}

Json bill(Edge& e, double amount) {
    const std::int64_t id = e.app.ok("create_bill", {{"payload", {{"name", "Tax"}, {"amount", amount},
                                                                 {"due_date", "2026-03-01"}, {"account_id", e.low}}}})
                                .value("id", std::int64_t{0});
    return {{"id", id}};
}

const BoundCase kCases[] = {
    {"expense", "create_transaction", [](Edge& e) { return Json{{"payload", payload(e.low, "expense", 1.01)}}; },
     [](Edge& e) { return Json{{"payload", payload(e.low, "expense", 1)}}; }, "Transaction amount is too large"},
    {"income", "create_transaction", [](Edge& e) { return Json{{"payload", payload(e.high, "income", 0.01)}}; },
     nullptr, "Transaction amount is too large"},
    {"transfer, source side", "create_transaction",
     [](Edge& e) { return Json{{"payload", transfer(e.low, e.spare, 1.01)}}; },
     [](Edge& e) { return Json{{"payload", transfer(e.low, e.spare, 1)}}; }, "Transaction amount is too large"},
    {"transfer, destination side", "create_transaction",
     [](Edge& e) { return Json{{"payload", transfer(e.spare, e.high, 0.01)}}; }, nullptr,
     "Transaction amount is too large"},
    {"edit", "update_transaction",
     [](Edge& e) {
         e.made = add_transaction(e.app, payload(e.low, "expense", 0.5));
         return Json{{"id", e.made}, {"payload", payload(e.low, "expense", 1.01)}};
     },
     [](Edge& e) { return Json{{"id", e.made}, {"payload", payload(e.low, "expense", 1)}}; },
     "Transaction amount is too large"},
    {"deletion of an income", "delete_transaction",
     [](Edge& e) {
         const auto income = add_transaction(e.app, payload(e.low, "income", 1.01));
         add_transaction(e.app, payload(e.low, "expense", 2.01));  // the balance is at the bound
         return Json{{"id", income}};
     },
     nullptr, "Transaction amount is too large"},
    {"debt draw", "draw_debt_funds", [](Edge& e) { return movement(e, e.high, 0.01); }, nullptr,
     "Debt amount is too large"},
    {"debt repayment", "record_debt_payment", [](Edge& e) { return movement(e, e.low, 1.01); },
     [](Edge& e) { return movement(e, e.low, 1); }, "Debt amount is too large"},
    {"bill payment", "mark_bill_paid", [](Edge& e) { return bill(e, 1.01); }, [](Edge& e) { return bill(e, 1); },
     "Bill amount is too large"},
};

TEST(BalanceBound, EveryWriterThatMovesMoneyStopsABalanceAtTheBound) {
    for (const BoundCase& c : kCases) {
        SCOPED_TRACE(c.writer);
        Edge e;
        const Json args = c.past(e);
        const std::string before = e.money();
        EXPECT_EQ(e.app.err(c.command, args), c.error);
        EXPECT_EQ(e.money(), before);
        if (c.up_to) {
            e.app.ok(c.command, c.up_to(e));
            EXPECT_NEAR(balance(e.app, e.low), -kLargest, 0.01);
        }
    }
}

// Recurring processing does not fail on such a rule: it sets the rule aside, unposted and still due, and
// the listing names the balance.
TEST(BalanceBound, RecurringProcessingSetsAsideARuleThatWouldPassTheBound) {
    Edge e;
    e.app.ok("create_recurring_rule",
             {{"payload", {{"name", "Rent"}, {"account_id", e.low}, {"type", "expense"}, {"amount", 1.01},
                           {"frequency", "monthly"}, {"next_due_date", "2026-03-01"}, {"is_active", true}}}});
    const std::string before = e.money();
    EXPECT_EQ(e.app.ok("process_recurring_rules"), 0);
    EXPECT_EQ(e.money(), before);
    const Json rule = e.app.ok("get_recurring_rules")[0];
    EXPECT_EQ(rule["next_due_date"], "2026-03-01");
    EXPECT_EQ(rule["processing_issue"], "the balance of Low would pass the largest amount the program keeps");
}

// Three expenses at the bound: the first is taken, the other two would carry the balance to two and three
// times it.
TEST(BalanceBound, RepeatedAmountsAtTheBoundStopAtTheBound) {
    TestApp app;
    const auto account = add_account(app, "Cash");
    add_transaction(app, payload(account, "expense", kLargest));
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(app.err("create_transaction", {{"payload", payload(account, "expense", kLargest)}}),
                  "Transaction amount is too large");
    EXPECT_EQ(balance(app, account), -kLargest);
    EXPECT_EQ(app.scalar("SELECT count(*) FROM transactions"), "1");
}

// One import, row by row: each row is held to the balance the rows before it left.
TEST(BalanceBound, AnImportRefusesTheRowsThatWouldPassTheBoundAndKeepsTheOthers) {
    Edge e;
    Json rows = Json::array();
    for (const auto& [amount, type] : {std::pair{5.0, "income"}, {6.01, "expense"}, {6.0, "expense"}, {0.01, "expense"}})
        rows.push_back({{"date", "2026-03-02"}, {"amount", amount}, {"txn_type", type}, {"category_name", nullptr},
                        {"note", nullptr}, {"payment_type", nullptr}});
    const Json result = e.app.ok("import_csv_transactions", {{"payload", {{"target_account_id", e.low}, {"rows", rows}}}});
    EXPECT_EQ(result["imported_count"], 2);
    EXPECT_EQ(result["failed_rows"],
              Json::array({"Row 2: Amount is too large (got 6.01)", "Row 4: Amount is too large (got 0.01)"}));
    EXPECT_NEAR(balance(e.app, e.low), -kLargest, 0.01);
}

// A balance an earlier release let past the bound: writes that bring it back are taken, one that carries
// it further is not.
TEST(BalanceBound, ABalanceAlreadyPastTheBoundCanBeBroughtBack) {
    TestApp app;
    const auto account = add_account(app, "Old");
    {
        auto db = app.db();
        auto s = db->run("INSERT INTO account_ledger (account_id, txn_type, amount, balance_after) VALUES"
                         " (?1, 'income', ?2, 0), (?1, 'income', ?2, 0)",
                         account, kLargest);
        ASSERT_TRUE(s.ok()) << s.error();
        ASSERT_TRUE(db->run("UPDATE accounts SET current_balance = ?1 WHERE id = ?2", 2 * kLargest, account).ok());
    }
    const auto expense = add_transaction(app, payload(account, "expense", 100));
    EXPECT_EQ(app.err("create_transaction", {{"payload", payload(account, "income", 1)}}), "Transaction amount is too large");
    app.ok("update_transaction", {{"id", expense}, {"payload", payload(account, "expense", 200)}});
    // An edit that leaves the balance where it stands (the same amount, another day) is taken too.
    EXPECT_EQ(app.ok("update_transaction", {{"id", expense}, {"payload", payload(account, "expense", 200, "2024-04-01")}})
                  ["txn_date"],
              "2024-04-01");
    EXPECT_EQ(app.err("update_transaction", {{"id", expense}, {"payload", payload(account, "expense", 50)}}),
              "Transaction amount is too large");
    EXPECT_NEAR(balance(app, account), 2 * kLargest - 200, 1);  // past the bound, cents are not kept
}

}  // namespace
}  // namespace tavrine
