#include <gtest/gtest.h>

#include <limits>

#include "core/frozen_clock.h"
#include "investments/invest_fixture.h"
#include "lib/clock.h"

namespace tavrine {
namespace {

using namespace testing;

TEST(NetWorth, AnEmptyBookIsWorthNothing) {
    TestApp app;
    EXPECT_EQ(app.ok("get_net_worth_summary"),
              Json::parse(R"({"base_currency":"INR","total_bank":0.0,"total_cash":0.0,"total_investments":0.0,
                  "total_other_accounts":0.0,"total_accounts":0.0,"total_debts":0.0,"net_worth":0.0})"));
    exec(app, "UPDATE app_settings SET base_currency = 'USD'");
    EXPECT_EQ(app.ok("get_net_worth_summary")["base_currency"], "USD");
}

TEST(NetWorth, AccountsByTypeHoldingsAndActiveDebts) {
    TestApp app;
    set_rate(app, "USD", "INR", 83);
    add_account(app, "Bank", "INR", 1000);
    add_account(app, "Card", "INR", -250.50, "credit_card");
    const auto broker = add_account(app, "Broker", "INR", 5000, "investment");  // counted through its holdings
    store_holding(app, broker, "A", 2, 1, 10.005, "USD");
    store_debt(app, 300);
    // None of these count: an archived account, an archived holding, a debt no longer active.
    const auto old = add_account(app, "Old", "INR", 700);
    app.ok("archive_account", {{"id", old}, {"archive", true}});
    store_holding(app, broker, "B", 1, 1, 999, "INR", "stock", 1);
    store_debt(app, 50, false);

    const Json expected = Json::parse(R"({"base_currency":"INR","total_bank":1000.0,"total_cash":0.0,
        "total_investments":1660.83,"total_other_accounts":-250.5,"total_accounts":749.5,"total_debts":300.0,
        "net_worth":2110.33})");
    EXPECT_EQ(app.ok("get_net_worth_summary"), expected);
}

TEST(NetWorth, EachAccountIsConvertedAndRoundedOnItsOwn) {
    TestApp app;
    set_rate(app, "USD", "INR", 83.333);
    add_account(app, "Dollars 1", "USD", 0.01);     // 0.83333 -> 0.83
    add_account(app, "Dollars 2", "USD", 0.01);     // rounded per account: 1.66, not 1.67
    add_account(app, "Wallet", "INR", 10.5, "cash");
    add_account(app, "Yen", "JPY", 100, "other");   // no rate either way: counted at 1
    const auto broker = investment_account(app);
    store_holding(app, broker, "A", 1, 1, 0.01, "USD");  // each holding rounded on its own too: 1.66
    store_holding(app, broker, "B", 1, 1, 0.01, "USD");
    store_debt(app, 0.125);                          // debts are subtracted as stored, unconverted
    const Json s = app.ok("get_net_worth_summary");
    EXPECT_EQ(s["total_bank"], 1.66);
    EXPECT_EQ(s["total_cash"], 10.5);
    EXPECT_EQ(s["total_other_accounts"], 100.0);
    EXPECT_EQ(s["total_accounts"], 112.16);
    EXPECT_EQ(s["total_debts"], 0.13);
    EXPECT_EQ(s["total_investments"], 1.66);
    EXPECT_EQ(s["net_worth"], 113.69);
}

// "date accounts investments debts net" of every stored snapshot, oldest first.
std::vector<std::string> snapshots(TestApp& app, const Json& limit = nullptr) {
    std::vector<std::string> out;
    for (const Json& s : app.ok("get_net_worth_history", {{"limitDays", limit}}))
        out.push_back(s["snapshot_date"].get<std::string>() + " " + s["total_accounts"].dump() + " " +
                      s["total_investments"].dump() + " " + s["total_debts"].dump() + " " + s["net_worth"].dump());
    return out;
}

// Balances and holdings that each fit add up past what a double holds in cents: the totals keep their
// whole value, and one beyond the largest double is held at it, so no figure is ever null.
TEST(NetWorth, HugeTotalsStayNumbers) {
    TestApp app;
    const auto bank = add_account(app, "Bank", "INR", 1);
    add_transaction(app, payload(bank, "income", 1));
    add_holding(app, holding(investment_account(app), "A", 1e10, 1, 1));
    // Amounts no command takes any more, as a file of an older release can hold them.
    exec(app, "UPDATE accounts SET current_balance = 3.4e306 WHERE id = " + std::to_string(bank) +
                 "; UPDATE investment_holdings SET last_price = 1e300");
    store_debt(app, 1e300);
    const Json s = app.ok("get_net_worth_summary");
    EXPECT_EQ(s["total_bank"], 3.4e306);
    EXPECT_EQ(s["total_accounts"], 3.4e306);
    EXPECT_EQ(s["total_investments"], std::numeric_limits<double>::max());  // 1e310
    EXPECT_EQ(s["net_worth"], std::numeric_limits<double>::max());
    app.ok("record_net_worth_snapshot");
    EXPECT_EQ(app.ok("get_net_worth_history")[0]["net_worth"], std::numeric_limits<double>::max());
}

// A converted balance past the negative end of a double keeps its sign: the totals are held at the most
// negative finite number, never flipped to the most positive.
TEST(NetWorth, AHugeNegativeConvertedBalanceStaysNegative) {
    TestApp app;
    set_rate(app, "KWD", "INR", 1000);
    const auto overdrawn = add_account(app, "Overdrawn", "KWD", -1);
    // -1e309 in the base currency; an amount no command takes, as a file of an older release can hold it.
    exec(app, "UPDATE accounts SET current_balance = -1e306 WHERE id = " + std::to_string(overdrawn));
    add_account(app, "Wallet", "INR", 5, "cash");
    const double lowest = std::numeric_limits<double>::lowest();
    const Json s = app.ok("get_net_worth_summary");
    EXPECT_EQ(s["total_bank"], lowest);
    EXPECT_EQ(s["total_cash"], 5.0);
    EXPECT_EQ(s["total_accounts"], lowest);
    EXPECT_EQ(s["net_worth"], lowest);
    app.ok("record_net_worth_snapshot");
    EXPECT_EQ(app.ok("get_net_worth_history")[0]["net_worth"], lowest);
}

TEST(NetWorth, OneSnapshotPerDate) {
    TestApp app;
    FrozenClock frozen(kNoon);
    const std::string today = clock::today();
    add_account(app, "Bank", "INR", 100);
    EXPECT_EQ(app.ok("check_and_snapshot_net_worth"), true);
    EXPECT_NE(app.scalar("SELECT last_networth_snapshot_at FROM app_settings"), "");
    add_account(app, "More", "INR", 50);
    EXPECT_EQ(app.ok("check_and_snapshot_net_worth"), false);  // today's row is never changed here
    EXPECT_EQ(snapshots(app), Rows{today + " 100.0 0.0 0.0 100.0"});

    // An explicit snapshot replaces the figures of its date's row and keeps its id.
    const std::string id = app.scalar("SELECT id FROM networth_history");
    EXPECT_TRUE(app.ok("record_net_worth_snapshot").is_null());
    store_debt(app, 20);
    app.ok("record_net_worth_snapshot", {{"snapshotDate", nullptr}});
    EXPECT_EQ(snapshots(app), Rows{today + " 150.0 0.0 20.0 130.0"});
    EXPECT_EQ(app.scalar("SELECT id FROM networth_history"), id);

    // A past date gets today's figures.
    app.ok("record_net_worth_snapshot", {{"snapshotDate", "2020-01-01"}});
    EXPECT_EQ(snapshots(app), (Rows{"2020-01-01 150.0 0.0 20.0 130.0", today + " 150.0 0.0 20.0 130.0"}));

    // The next day takes a row of its own.
    frozen.advance(24 * 3600);
    EXPECT_EQ(app.ok("check_and_snapshot_net_worth"), true);
    EXPECT_EQ(snapshots(app).size(), 3u);
}

TEST(NetWorth, AnExplicitSnapshotMarksTheSettings) {
    TestApp app;
    EXPECT_EQ(app.scalar("SELECT last_networth_snapshot_at FROM app_settings"), "");
    app.ok("record_net_worth_snapshot", {{"snapshotDate", "2024-01-01"}});
    EXPECT_NE(app.scalar("SELECT last_networth_snapshot_at FROM app_settings"), "");
    exec(app, "UPDATE app_settings SET last_networth_snapshot_at = NULL");
    app.ok("record_net_worth_snapshot", {{"snapshotDate", "2024-01-01"}});  // replacing the date's row marks too
    EXPECT_NE(app.scalar("SELECT last_networth_snapshot_at FROM app_settings"), "");
}

TEST(NetWorth, AFailedSnapshotWriteLeavesTheMarkAlone) {
    TestApp app;
    {
        FailingWrite fail(app, "BEFORE INSERT ON networth_history");
        EXPECT_EQ(app.err("check_and_snapshot_net_worth"), "boom");
        EXPECT_EQ(app.err("record_net_worth_snapshot", {{"snapshotDate", "2024-01-01"}}), "boom");
    }
    EXPECT_EQ(app.scalar("SELECT last_networth_snapshot_at FROM app_settings"), "");
    EXPECT_EQ(app.scalar("SELECT count(*) FROM networth_history"), "0");
}

TEST(NetWorth, UnreadableHoldingsWriteNoSnapshot) {
    TestApp app;
    exec(app, "DROP TABLE investment_price_history; DROP TABLE investment_holdings");
    EXPECT_EQ(app.err("get_net_worth_summary"), "no such table: investment_holdings");
    EXPECT_EQ(app.err("record_net_worth_snapshot"), "no such table: investment_holdings");
    EXPECT_EQ(app.err("check_and_snapshot_net_worth"), "no such table: investment_holdings");
    EXPECT_EQ(app.scalar("SELECT count(*) FROM networth_history"), "0");
}

TEST(NetWorth, HistoryLimitsCountRows) {
    TestApp app;
    std::string values;
    for (int day = 1; day <= 45; ++day) {
        char date[16];
        std::snprintf(date, sizeof date, "2024-%02d-%02d", 1 + (day - 1) / 28, 1 + (day - 1) % 28);
        values += std::string(values.empty() ? "" : ",") + "('" + date + "', " + std::to_string(day) + ", 0, 0, " +
                  std::to_string(day) + ")";
    }
    // Two rows of one date, written out of date order: they come in id order.
    values += ",('2024-01-05', 100, 0, 0, 100),('2024-01-05', 101, 0, 0, 101)";
    exec(app, "INSERT INTO networth_history (snapshot_date, total_accounts, total_investments, total_debts, net_worth)"
              " VALUES " + values);
    struct Case {
        Json limit;
        std::size_t count;
        const char* first;
    };
    const Case cases[] = {{nullptr, 47, "2024-01-01 1.0 0.0 0.0 1.0"},
                          {-1, 47, "2024-01-01 1.0 0.0 0.0 1.0"},
                          {30, 30, "2024-01-16 16.0 0.0 0.0 16.0"},
                          {0, 0, ""},
                          {1, 1, "2024-02-17 45.0 0.0 0.0 45.0"}};
    for (const auto& c : cases) {
        const auto rows = snapshots(app, c.limit);
        ASSERT_EQ(rows.size(), c.count) << c.limit;
        if (c.count) {
            EXPECT_EQ(rows.front(), c.first) << c.limit;
        }
    }
    const auto all = snapshots(app);
    EXPECT_EQ(all[4], "2024-01-05 5.0 0.0 0.0 5.0");
    EXPECT_EQ(all[5], "2024-01-05 100.0 0.0 0.0 100.0");
    EXPECT_EQ(all[6], "2024-01-05 101.0 0.0 0.0 101.0");
    const auto newest = snapshots(app, 42);
    EXPECT_EQ(newest[0], "2024-01-05 100.0 0.0 0.0 100.0");  // the older row of that date fell outside the limit
    EXPECT_EQ(app.ok("get_net_worth_history", Json::object()).size(), 47u);
    EXPECT_NE(app.err("get_net_worth_history", {{"limitDays", "30"}}).find("invalid args `limitDays`"),
              std::string::npos);
}

}  // namespace
}  // namespace tavrine
