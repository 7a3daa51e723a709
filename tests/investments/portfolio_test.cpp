/*
 * Runs portfolio commands through a TestApp and compares their JSON with figures worked out by
 * hand. Each test builds its own app, adds an account and holdings, then asks for the summary, the
 * report or the holding list. Some holdings go in through the command helper and others through
 * store_holding or SQL, which can leave values the commands would have changed. Both outputs rest
 * on the same holdings but round at different steps, so the expected numbers depend on where the
 * rounding falls.
 */
#include <gtest/gtest.h>

#include <limits>

#include "investments/invest_fixture.h"

namespace tavrine {
namespace {

using namespace testing;

// The summary and the report name the same figures differently, so each has its own zero record.
// The comparison takes in the whole object, so an extra or missing key fails it as well as a wrong
// number.
const Json kZeroSummary = {{"total_invested_base", 0.0},       {"total_current_value_base", 0.0},
                           {"total_unrealized_pnl_base", 0.0}, {"total_unrealized_pnl_percent", 0.0},
                           {"holdings_count", 0}};
const Json kZeroReport = {{"total_cost_basis", 0.0},     {"total_current_value", 0.0}, {"total_unrealized_pnl", 0.0},
                          {"total_pnl_percent", 0.0},    {"holdings", Json::array()}};

TEST(Portfolio, EmptyAndArchivedOnlyCountNothing) {
    TestApp app;
    EXPECT_EQ(app.ok("get_portfolio_summary"), kZeroSummary);
    EXPECT_EQ(app.ok("get_investment_performance_report"), kZeroReport);
    const auto broker = investment_account(app);
    const auto id = add_holding(app, holding(broker, "A", 1, 10, 20));
    // Archiving hides the holding from the totals and not from get_holdings, which must still
    // return one entry. Had it been counted, the value would be 1 x 20 and the cost 1 x 10.
    app.ok("archive_holding", {{"id", id}, {"isArchived", true}});
    EXPECT_EQ(app.ok("get_holdings").size(), 1u);
    EXPECT_EQ(app.ok("get_portfolio_summary"), kZeroSummary);
    EXPECT_EQ(app.ok("get_investment_performance_report"), kZeroReport);
}

TEST(Portfolio, ReportLinesInTypeAndSymbolOrderWithTheirOwnRounding) {
    TestApp app;
    // The amounts come out in INR: a USD price is multiplied by 80, an INR price is taken as it
    // is.
    set_rate(app, "USD", "INR", 80);
    const auto broker = investment_account(app, "Broker");
    // Stored as written, where the command would have rounded the price first.
    store_holding(app, broker, "ZED", 10, 100.005, 120, "INR", "stock");
    // Worth 0.5 x 40 x 80 = 1600 INR, all of it gain.
    store_holding(app, broker, "BTC", 0.5, 0, 40, "USD", "crypto");          // bought at no cost
    store_holding(app, broker, "IDX", 3, 0.335, 0.335, "XYZ", "mutual_fund");  // no rate: counted at 1
    store_holding(app, broker, "OLD", 1, 1, 1000, "INR", "other", 1);         // archived
    exec(app, "UPDATE accounts SET is_archived = 1");                          // the account's flag is not looked at

    const Json report = app.ok("get_investment_performance_report");
    const Json& lines = report["holdings"];
    // The archived holding is left out. The order crypto, mutual_fund, stock is that of the type
    // names and not of storing, so ZED, stored first with id 1, comes last.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0]["symbol"], "BTC");
    EXPECT_EQ(lines[1]["symbol"], "IDX");
    // The cost 10 x 100.005 = 1000.05 shows that the price itself is not rounded: at two decimals
    // it would give 1000.10 or 1000.00. The gain is 1200 - 1000.05 = 199.95, and 199.95 / 1000.05
    // = 19.994 percent, written as 19.99.
    EXPECT_EQ(lines[2], Json::parse(R"({"id":1,"symbol":"ZED","name":null,"asset_type":"stock","account_name":"Broker",
        "quantity":10.0,"avg_buy_price":100.005,"last_price":120.0,"currency":"INR","cost_basis_base":1000.05,
        "current_value_base":1200.0,"unrealized_pnl_base":199.95,"pnl_percent":19.99})"));
    EXPECT_EQ(lines[0]["cost_basis_base"], 0.0);
    EXPECT_EQ(lines[0]["current_value_base"], 1600.0);
    EXPECT_EQ(lines[0]["unrealized_pnl_base"], 1600.0);
    // With a cost of zero there is nothing to divide by, so the percentage is 0 despite the gain
    // of 1600.
    EXPECT_EQ(lines[0]["pnl_percent"], 0.0);
    // 3 x 0.335 = 1.005, a half cent that must go up to 1.01 although a double holds 1.005
    // slightly low.
    EXPECT_EQ(lines[1]["cost_basis_base"], 1.01);
    // The totals agree with the sums of the rounded lines: 0 + 1.01 + 1000.05 = 1001.06 in cost
    // and 1600 + 1.01 + 1200 = 2801.01 in value. The percentage comes from the totals, 1799.95 /
    // 1001.06 = 179.80, and not from the lines' percentages.
    EXPECT_EQ(report["total_cost_basis"], 1001.06);
    EXPECT_EQ(report["total_current_value"], 2801.01);
    EXPECT_EQ(report["total_unrealized_pnl"], 1799.95);
    EXPECT_EQ(report["total_pnl_percent"], 179.8);

    const Json summary = app.ok("get_portfolio_summary");
    EXPECT_EQ(summary["holdings_count"], 3);
    EXPECT_EQ(summary["total_invested_base"], 1001.06);
    EXPECT_EQ(summary["total_current_value_base"], 2801.01);
    EXPECT_EQ(summary["total_unrealized_pnl_base"], 1799.95);
    EXPECT_EQ(summary["total_unrealized_pnl_percent"], 179.8);
}

// The summary adds values rounded before and after their conversion; the report rounds the converted
// product once, so the two may differ by a cent.
TEST(Portfolio, SummaryAndReportRoundAtDifferentSteps) {
    TestApp app;
    set_rate(app, "USD", "INR", 1.5);
    const auto broker = investment_account(app);
    store_holding(app, broker, "A", 3, 0.335, 0.335, "USD");
    // 3 x 0.335 = 1.005 becomes 1.01 first, then 1.01 x 1.5 = 1.515 becomes 1.52.
    EXPECT_EQ(app.ok("get_portfolio_summary")["total_invested_base"], 1.52);
    // Here 1.005 x 1.5 = 1.5075 is rounded once, to 1.51.
    EXPECT_EQ(app.ok("get_investment_performance_report")["total_cost_basis"], 1.51);
}

// Values past what a double holds are held at the largest one, so every figure of the holding list, the
// summary and the report is a number.
TEST(Portfolio, HugeValuesStayNumbers) {
    TestApp app;
    const auto broker = investment_account(app);
    add_holding(app, holding(broker, "A", 1e10, 1, 1));
    add_holding(app, holding(broker, "B", 1e10, 1, 1));
    add_holding(app, holding(broker, "C", 1, 1, 1));
    add_holding(app, holding(broker, "D", 1, 1, 1));
    // Prices no command takes any more, as a file of an older release can hold them.
    exec(app, "UPDATE investment_holdings SET last_price = 1e300 WHERE symbol IN ('A', 'B');"  // each worth 1e310
             "UPDATE investment_holdings SET avg_buy_price = 1.7e306, last_price = 1.7e306 WHERE symbol IN ('C', 'D')");
    constexpr double kMax = std::numeric_limits<double>::max();
    const Json list = app.ok("get_holdings");
    EXPECT_EQ(list[0]["current_value"], kMax);
    // Taking the cost of 1e10 from the largest double leaves it unchanged, as the difference is
    // far below its precision.
    EXPECT_EQ(list[0]["unrealized_pnl"], kMax);
    const Json summary = app.ok("get_portfolio_summary");
    EXPECT_EQ(summary["total_invested_base"], 3.4e306 + 2e10);
    EXPECT_EQ(summary["total_current_value_base"], kMax);
    const Json report = app.ok("get_investment_performance_report");
    EXPECT_EQ(report["total_current_value"], kMax);
    EXPECT_EQ(report["holdings"][0]["current_value_base"], kMax);
    // The JSON library writes an infinity or a NaN as null, so a figure that overflowed is no
    // longer a number once it has been through text.
    const auto all_numbers = [](const Json& record, std::initializer_list<const char*> keys) {
        for (const char* key : keys) EXPECT_TRUE(record[key].is_number()) << key << " " << record.dump();
    };
    for (const Json& h : list)
        all_numbers(h, {"invested_value", "current_value", "unrealized_pnl", "unrealized_pnl_percent", "base_invested_value",
                        "base_current_value", "base_unrealized_pnl"});
    all_numbers(summary, {"total_invested_base", "total_current_value_base", "total_unrealized_pnl_base",
                          "total_unrealized_pnl_percent"});
    all_numbers(report, {"total_cost_basis", "total_current_value", "total_unrealized_pnl", "total_pnl_percent"});
    for (const Json& line : report["holdings"])
        all_numbers(line, {"cost_basis_base", "current_value_base", "unrealized_pnl_base", "pnl_percent"});
}

}  // namespace
}  // namespace tavrine
