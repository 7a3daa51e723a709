#include <gtest/gtest.h>

#include "budgets/budget_fixture.h"

namespace tavrine {
namespace {

using namespace testing;

struct SummaryBook {
    TestApp app;
    std::int64_t bank = add_account(app, "Bank");
    std::int64_t cash = add_account(app, "Cash");

    void add(const std::string& type, double amount, const std::string& date, bool confirmed = true,
             std::int64_t account = 0) {
        Json p = type == "transfer" ? transfer(bank, cash, amount, date) : payload(account ? account : bank, type, amount, date);
        p["is_confirmed"] = confirmed;
        add_transaction(app, p);
    }
    Json summary(std::optional<std::string> month) {
        return app.ok("get_month_summary", month ? Json{{"month", *month}} : Json::object());
    }
};

TEST(MonthSummary, TotalsOfTheMonthByItsPrefix) {
    SummaryBook b;
    set_rate(b.app, "USD", "INR", 80);
    const auto usd = add_account(b.app, "Dollars", "USD");
    b.add("income", 1000.10, "2025-03-01");
    b.add("expense", 200.05, "2025-03-31");
    b.add("expense", 0.5, "2025-03-31 18:00:00", true, usd);  // 40 in the base currency
    b.add("expense", 30, "2025-03-15", false);
    b.add("income", 70, "2025-03-15", false);    // pending, in no total
    b.add("transfer", 500, "2025-03-10");         // never income or expense
    b.add("transfer", 5, "2025-03-11", false);    // pending only
    b.add("expense", 999, "2025-04-01");
    b.add("income", 999, "2025-02-28 23:59:59");
    const Json march = b.summary("2025-03");
    EXPECT_EQ(march, Json::parse(R"({"month":"2025-03","total_income":1000.1,"total_expense":240.05,
        "net_cashflow":760.05,"pending_count":3,"pending_expense_total":30.0})"));
    std::vector<std::string> keys;
    for (auto it = march.begin(); it != march.end(); ++it) keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"month", "total_income", "total_expense", "net_cashflow",
                                              "pending_count", "pending_expense_total"}));

    // Texts that are not a month are used as they stand.
    EXPECT_EQ(b.summary("2025")["total_expense"], 1239.05);
    EXPECT_EQ(b.summary("")["total_income"], 1999.1);
    EXPECT_EQ(b.summary("")["month"], "");
    EXPECT_EQ(b.summary("2025-03-31")["total_expense"], 240.05);
    EXPECT_EQ(b.summary("2025-05")["total_income"], 0.0);
    EXPECT_EQ(b.summary("2025-05")["pending_count"], 0);

    // Without a month, the local month now.
    FrozenClock clock(local_time(2025, 3, 31, 23, 30));
    EXPECT_EQ(b.summary(std::nullopt), march);
}

TEST(MonthSummary, AMonthMatchesTheSameRowsAsItsPrefix) {
    SummaryBook b;
    // Dates that only the prefix rule decides: the month itself, a day without padding, other separators.
    for (const char* date : {"2025-03", "2025-03-", "2025-039", "2025-03T10:00", "2025-0", "2025-04", "2025-02-99"})
        sql(b.app, "INSERT INTO transactions (account_id, type, amount, base_amount, txn_date, is_confirmed) VALUES (" +
                       std::to_string(b.bank) + ", 'income', 1, 1, '" + date + "', 1)");
    const Json m = b.summary("2025-03");
    EXPECT_EQ(m["total_income"], 4.0);
    EXPECT_EQ(b.app.scalar("SELECT count(*) FROM transactions WHERE txn_date LIKE '2025-03%'"), "4");
    EXPECT_EQ(b.summary("2025-09")["total_income"], 0.0);
}

// The difference is in cents: 0.30 earned and 0.10 spent leave 0.20, not the double just below it.
TEST(MonthSummary, TheNetCashflowIsInCents) {
    SummaryBook b;
    b.add("income", 0.3, "2025-06-01");
    b.add("expense", 0.1, "2025-06-02");
    b.add("expense", 0.2, "2025-07-01");  // another month
    EXPECT_EQ(b.summary("2025-06"), Json::parse(R"({"month":"2025-06","total_income":0.3,"total_expense":0.1,
        "net_cashflow":0.2,"pending_count":0,"pending_expense_total":0.0})"));
}

// Two incomes that each fit make a total no double holds in cents: it keeps its whole value.
TEST(MonthSummary, HugeTotalsStayNumbers) {
    SummaryBook b;
    b.add("income", 1, "2025-03-01");
    b.add("income", 1, "2025-03-02");
    b.add("expense", 1, "2025-04-01");
    b.add("expense", 1, "2025-04-02");
    // Amounts no command takes any more, as a file of an older release can hold them.
    sql(b.app, "UPDATE transactions SET amount = 1.7e306, base_amount = 1.7e306");
    const Json march = b.summary("2025-03");
    EXPECT_EQ(march["total_income"], 3.4e306);
    EXPECT_EQ(march["net_cashflow"], 3.4e306);
    EXPECT_EQ(b.summary("2025-04")["net_cashflow"], -3.4e306);
}

TEST(MonthSummary, NeverFails) {
    SummaryBook b;
    b.add("income", 10, "2025-03-01");
    sql(b.app, "PRAGMA foreign_keys = OFF; PRAGMA legacy_alter_table = ON; ALTER TABLE transactions RENAME TO kept");
    const Json m = b.summary("2025-03");
    sql(b.app, "ALTER TABLE kept RENAME TO transactions; PRAGMA legacy_alter_table = OFF; PRAGMA foreign_keys = ON");
    EXPECT_EQ(m, Json::parse(R"({"month":"2025-03","total_income":0.0,"total_expense":0.0,"net_cashflow":0.0,
        "pending_count":0,"pending_expense_total":0.0})"));
    EXPECT_EQ(b.summary("2025-03")["total_income"], 10.0);
}

}  // namespace
}  // namespace tavrine
