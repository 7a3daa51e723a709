/*
 * Drives the holding commands of a test app end to end and checks what they store, compute, refuse
 * and list. Each test builds its own TestApp, makes an investment account, adds holdings through
 * the real create command, then reads back either the JSON that get_holdings returns or the raw
 * rows through SQL. Triggers that abort a chosen write show that a command touching two tables
 * keeps or undoes both together. Tests that compare timestamps or ages freeze the clock before the
 * first holding is made, since creation stamps the price with the current time.
 */
#include <gtest/gtest.h>

#include "core/frozen_clock.h"
#include "investments/invest_fixture.h"
#include "lib/clock.h"

namespace tavrine {
namespace {

using namespace testing;

// Gives the field names in the order the record yields them, so a test can pin the order of the
// output as well as its content.
std::vector<std::string> keys(const Json& record) {
    std::vector<std::string> out;
    // Explicit iterators are needed because a range-for over a Json object yields the values
    // without their keys.
    for (auto it = record.begin(); it != record.end(); ++it) out.push_back(it.key());
    return out;
}

// Fetches the list and expects exactly one entry, so callers must remove earlier holdings first. A
// gtest ASSERT cannot be used in a function that returns a value; the count is therefore only an
// EXPECT, and the empty check keeps list[0] from indexing an empty array.
Json only_holding(TestApp& app) {
    Json list = app.ok("get_holdings");
    EXPECT_EQ(list.size(), 1u);
    return list.empty() ? Json::object() : list[0];
}

// One holding to create and the figures it must be listed with. The first row reads: 2.5 units
// bought at 100 and now at 120 give 250 invested, 300 current, a gain of 50 or 20 percent, and at
// a rate of 83 the base values 20750, 24900 and 4150.
struct ValueCase {
    const char* currency;
    double quantity, avg, last;
    double rate, invested, current, pnl, percent, base_invested, base_current, base_pnl;
};

TEST(Holdings, ValuesInOwnAndBaseCurrency) {
    TestApp app;
    // The three rates feed different paths: USD and EUR have a direct rate to the base currency,
    // while CHF can only be reached by inverting the stored pair, 1 / 0.01 = 100. JPY is left out
    // on purpose and falls back to a rate of 1.
    set_rate(app, "USD", "INR", 83);
    set_rate(app, "INR", "CHF", 0.01);  // only the reverse pair is stored
    set_rate(app, "EUR", "INR", 0.333);
    const auto broker = investment_account(app);
    const ValueCase cases[] = {
        {"USD", 2.5, 100, 120, 83, 250, 300, 50, 20, 20750, 24900, 4150},
        {"inr", 2.5, 100, 120, 1, 250, 300, 50, 20, 250, 300, 50},      // the base currency in any case
        {"JPY", 1, 10, 5, 1, 10, 5, -5, -50, 10, 5, -5},                 // no usable rate either way
        {"CHF", 1, 10, 12, 100, 10, 12, 2, 20, 1000, 1200, 200},         // the inverse of the reverse pair
        {"INR", 4, 0, 7.5, 1, 0, 30, 30, 0, 0, 30, 30},                  // bought at no cost
        // The base gain is the difference of the two rounded base values (0.34 - 0.33), not the own
        // gain converted (0.01 x 0.333 = 0.00).
        {"EUR", 1, 1, 1.01, 0.333, 1, 1.01, 0.01, 1, 0.33, 0.34, 0.01},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.currency);
        const auto id = add_holding(app, holding(broker, "X", c.quantity, c.avg, c.last, c.currency));
        const Json h = only_holding(app);
        EXPECT_EQ(h["exchange_rate_used"], c.rate);
        EXPECT_EQ(h["invested_value"], c.invested);
        EXPECT_EQ(h["current_value"], c.current);
        EXPECT_EQ(h["unrealized_pnl"], c.pnl);
        EXPECT_EQ(h["unrealized_pnl_percent"], c.percent);
        EXPECT_EQ(h["base_currency"], "INR");
        EXPECT_EQ(h["base_invested_value"], c.base_invested);
        EXPECT_EQ(h["base_current_value"], c.base_current);
        EXPECT_EQ(h["base_unrealized_pnl"], c.base_pnl);
        // Each case removes its holding again, because only_holding expects a list of one on the
        // next pass.
        app.ok("delete_holding", {{"id", id}});
    }

    add_holding(app, holding(broker, "X", 1, 1, 1));
    // Vector equality is positional, so adding, dropping or moving a field of the listed record
    // breaks this check.
    EXPECT_EQ(keys(only_holding(app)),
              (std::vector<std::string>{"id", "account_id", "account_name", "asset_type", "symbol", "name", "quantity",
                                        "avg_buy_price", "currency", "last_price", "last_price_updated_at", "notes",
                                        "is_archived", "invested_value", "current_value", "unrealized_pnl",
                                        "unrealized_pnl_percent", "base_currency", "exchange_rate_used",
                                        "base_invested_value", "base_current_value", "base_unrealized_pnl",
                                        "days_since_update"}));

    // Without a settings row the list still comes, valued in the fallback currency.
    exec(app, "DELETE FROM app_settings");
    // The holding added just before is still the only one, so its rate of 1 comes from INR being
    // valued in INR.
    const Json h = only_holding(app);
    EXPECT_EQ(h["base_currency"], "INR");
    EXPECT_EQ(h["exchange_rate_used"], 1.0);
}

TEST(Holdings, CreationNormalisesWhatItStores) {
    TestApp app;
    // Must stand before the creation: the stamp computed further down equals the stored one only
    // while time is still.
    FrozenClock frozen(kNoon);
    const auto broker = investment_account(app, "Broker");
    // The numbers are written at rounding midpoints and must go up: 1.2345675 becomes 1.234568 at
    // six places, 100.005 becomes 100.01 and 101.255 becomes 101.26 at two. The symbol and
    // currency are trimmed and upper-cased, the asset type is lower-cased.
    Json p = holding(broker, " aapl ", 1.2345675, 100.005, 101.255, " usd ", "Crypto");
    p["name"] = "   ";
    p["notes"] = "  long term ";
    const auto id = add_holding(app, p);
    const Json h = only_holding(app);
    EXPECT_EQ(h["id"], id);
    EXPECT_EQ(h["account_id"], broker);
    EXPECT_EQ(h["account_name"], "Broker");
    EXPECT_EQ(h["asset_type"], "crypto");
    EXPECT_EQ(h["symbol"], "AAPL");
    EXPECT_EQ(h["currency"], "USD");
    EXPECT_EQ(h["name"], "");  // a blank name is an empty text, not null
    EXPECT_EQ(h["notes"], "long term");
    EXPECT_EQ(h["quantity"], 1.234568);
    EXPECT_EQ(h["avg_buy_price"], 100.01);
    EXPECT_EQ(h["last_price"], 101.26);
    EXPECT_EQ(h["is_archived"], 0);
    EXPECT_EQ(h["days_since_update"], 0);
    const std::string stamp = clock::local_timestamp(clock::now());
    EXPECT_EQ(h["last_price_updated_at"], stamp);
    // Creating a holding also writes its first price history row, with the rounded price and the
    // same stamp as the holding itself.
    EXPECT_EQ(app.ok("get_holding_price_history", {{"holdingId", id}}),
              Json::parse(R"([{"id":1,"holding_id":)" + std::to_string(id) + R"(,"price":101.26,"recorded_at":")" +
                          stamp + R"("}])"));

    // A tiny quantity passes the check (it is above zero) and is stored as 0; absent texts are null.
    const auto tiny = add_holding(app, holding(broker, "DUST", 0.0000004, 1, 1));
    // typeof is read instead of the columns themselves, because joining a NULL with || would turn
    // the whole result into NULL.
    EXPECT_EQ(app.scalar("SELECT quantity || '|' || typeof(name) || '|' || typeof(notes) FROM investment_holdings"
                         " WHERE id = " + std::to_string(tiny)),
              "0.0|null|null");
}

// A payload that must be refused, with the exact message expected; create and update cases share
// it.
struct HoldingRefusal {
    Json payload;
    std::string error;
};

TEST(Holdings, RefusalsLeaveNoTrace) {
    TestApp app;
    const auto broker = investment_account(app);
    const auto bank = add_account(app, "Bank");
    // The message also fixes the order of the checks: in the last row both the quantity is too
    // large and the price is negative, and the sign is reported. The type " stock" shows that
    // types are not trimmed on creation, so the value reaches the table's own CHECK. 1e308 and
    // 1e305 are finite, but scaled by 100 or by 1,000,000 for two or six decimal places they would
    // pass the largest double, about 1.8e308.
    const HoldingRefusal create_cases[] = {
        {holding(broker, "  ", 1, 1, 1), "Symbol is required"},
        {holding(broker, "X", 0, 1, 1), "Quantity must be greater than zero"},
        {holding(broker, "X", -2, 1, 1), "Quantity must be greater than zero"},
        {holding(broker, "X", 1, -0.01, 1), "Price cannot be negative"},
        {holding(broker, "X", 1, 1, -0.01), "Price cannot be negative"},
        {holding(999, "X", 1, 1, 1), "Account not found"},
        {holding(bank, "X", 1, 1, 1), "Holdings must be linked to an investment-type account"},
        {holding(broker, "X", 1, 1, 1, "INR", " stock"), "CHECK constraint failed: asset_type IN ('stock','crypto','mutual_fund','other')"},
        {holding(broker, "X", 1, 1e308, 1), "Price is too large"},
        {holding(broker, "X", 1e305, 1, 1), "Quantity is too large"},
        {holding(broker, "X", 1e305, 1, -1), "Price cannot be negative"},
    };
    for (const auto& c : create_cases) EXPECT_EQ(app.err("create_holding", {{"payload", c.payload}}), c.error);
    {
        // Creation writes a holding and a history row. With the second write aborted, the zero
        // counts below prove that the holding does not stay behind alone. The inner scope drops
        // the trigger before the later creation needs the table.
        FailingWrite fail(app, "BEFORE INSERT ON investment_price_history");
        EXPECT_EQ(app.err("create_holding", {{"payload", holding(broker, "X", 1, 1, 1)}}), "boom");
    }
    EXPECT_EQ(app.scalar("SELECT count(*) FROM investment_holdings"), "0");
    EXPECT_EQ(app.scalar("SELECT count(*) FROM investment_price_history"), "0");

    Json missing = holding(broker, "X", 1, 1, 1);
    missing.erase("symbol");
    // Decoding errors are matched by a fragment, since the message carries more text than the part
    // checked here.
    EXPECT_NE(app.err("create_holding", {{"payload", missing}}).find("missing field `symbol`"), std::string::npos);
    Json wrong = holding(broker, "X", 1, 1, 1);
    wrong["quantity"] = "1";
    EXPECT_NE(app.err("create_holding", {{"payload", wrong}}).find("(field `quantity`)"), std::string::npos);
    EXPECT_NE(app.err("create_holding", {{"payload", Json::array({broker, "stock", "X"})}}).find("invalid length 3"),
              std::string::npos);

    const auto id = add_holding(app, holding(broker, "KEEP", 1, 5, 6));
    // Edits carry neither an account nor a last price, which is why the update cases cover only
    // the symbol, the quantity and the average price. A negative average also has its own wording
    // here, unlike on creation.
    const auto edit = [&](const std::string& symbol, double quantity, double avg) {
        return Json{{"asset_type", "stock"}, {"symbol", symbol}, {"quantity", quantity},
                    {"avg_buy_price", avg},  {"currency", "INR"}};
    };
    const HoldingRefusal update_cases[] = {
        {edit("", 1, 1), "Symbol is required"},
        {edit("X", 0, 1), "Quantity must be greater than zero"},
        {edit("X", 1, -1), "Average buy price cannot be negative"},
        {edit("X", 1, 1e308), "Price is too large"},
    };
    for (const auto& c : update_cases)
        EXPECT_EQ(app.err("update_holding", {{"id", id}, {"payload", c.payload}}), c.error);
    // Only one holding exists at this point, so the query needs no id; its original values show
    // that no refused edit was partly applied.
    EXPECT_EQ(app.scalar("SELECT symbol || ' ' || quantity || ' ' || avg_buy_price FROM investment_holdings"),
              "KEEP 1.0 5.0");
}

TEST(Holdings, EditingArchivingAndDeleting) {
    TestApp app;
    FrozenClock frozen(kNoon);
    const auto broker = investment_account(app);
    const auto stock = add_holding(app, holding(broker, "AAA", 1, 10, 12));
    const auto other = add_holding(app, holding(broker, "ZZZ", 1, 1, 1, "INR", "other"));
    frozen.advance(3600);
    app.ok("update_holding_price", {{"payload", {{"holding_id", stock}, {"price", 15}}}});
    const std::string priced = app.scalar("SELECT last_price_updated_at FROM investment_holdings WHERE id = " +
                                          std::to_string(stock));

    // Mixed case, padding and excess decimals show that an edit normalises like a creation:
    // 2.0000004 is stored as 2.0 and 9.999 as 10.0. Leaving out the notes makes them null.
    Json edit = {{"asset_type", "Mutual_Fund"}, {"symbol", " bbb "}, {"name", " Fund "}, {"quantity", 2.0000004},
                 {"avg_buy_price", 9.999},      {"currency", "eur"}};
    EXPECT_TRUE(app.ok("update_holding", {{"id", stock}, {"payload", edit}}).is_null());
    // The edited holding is first because "mutual_fund" sorts before "other".
    Json h = app.ok("get_holdings")[0];
    EXPECT_EQ(h["id"], stock);
    EXPECT_EQ(h["asset_type"], "mutual_fund");
    EXPECT_EQ(h["symbol"], "BBB");
    EXPECT_EQ(h["name"], "Fund");
    EXPECT_TRUE(h["notes"].is_null());
    EXPECT_EQ(h["quantity"], 2.0);
    EXPECT_EQ(h["avg_buy_price"], 10.0);
    EXPECT_EQ(h["currency"], "EUR");                      // relabelled, not converted
    EXPECT_EQ(h["last_price"], 15.0);                     // the price and its time stay
    EXPECT_EQ(h["last_price_updated_at"], priced);
    EXPECT_EQ(h["account_id"], broker);
    // One row from the creation and one from the price update; the edit adds none, as it does not
    // touch the price.
    EXPECT_EQ(app.scalar("SELECT count(*) FROM investment_price_history WHERE holding_id = " + std::to_string(stock)),
              "2");

    // Archived holdings come after every active one, whatever their type.
    EXPECT_TRUE(app.ok("archive_holding", {{"id", stock}, {"isArchived", true}}).is_null());
    Json list = app.ok("get_holdings");
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0]["id"], other);
    EXPECT_EQ(list[1]["id"], stock);
    EXPECT_EQ(list[1]["is_archived"], 1);
    app.ok("archive_holding", {{"id", stock}, {"isArchived", false}});
    EXPECT_EQ(app.ok("get_holdings")[0]["id"], stock);  // mutual_fund before other

    // An edit may set a price of nothing; its notes are trimmed, and blank notes are an empty text.
    Json gift = edit;
    gift["avg_buy_price"] = 0;
    gift["notes"] = "  gift ";
    EXPECT_TRUE(app.ok("update_holding", {{"id", stock}, {"payload", gift}}).is_null());
    EXPECT_EQ(app.scalar("SELECT avg_buy_price || '|' || notes FROM investment_holdings WHERE id = " +
                         std::to_string(stock)),
              "0.0|gift");
    gift["notes"] = " \t ";
    app.ok("update_holding", {{"id", stock}, {"payload", gift}});
    // The type is read along with the value to tell an empty text from NULL.
    EXPECT_EQ(app.scalar("SELECT typeof(notes) || '|' || notes FROM investment_holdings WHERE id = " +
                         std::to_string(stock)),
              "text|");

    // Unknown ids change nothing and succeed.
    EXPECT_TRUE(app.ok("update_holding", {{"id", 999}, {"payload", edit}}).is_null());
    EXPECT_TRUE(app.ok("archive_holding", {{"id", 999}, {"isArchived", true}}).is_null());
    // Deleting differs from editing and archiving: an unknown id is an error here.
    EXPECT_EQ(app.err("delete_holding", {{"id", 999}}), "Holding not found");
    EXPECT_EQ(app.ok("get_holdings").size(), 2u);

    {
        // The abort hits the delete of the holding itself, and the history must still have both
        // rows afterwards, so a failed deletion costs no price history.
        FailingWrite fail(app, "BEFORE DELETE ON investment_holdings");
        EXPECT_EQ(app.err("delete_holding", {{"id", stock}}), "boom");
    }
    EXPECT_EQ(app.scalar("SELECT count(*) FROM investment_price_history WHERE holding_id = " + std::to_string(stock)),
              "2");
    app.ok("delete_holding", {{"id", stock}});
    EXPECT_EQ(app.scalar("SELECT count(*) FROM investment_price_history WHERE holding_id = " + std::to_string(stock)),
              "0");
    // The second holding is untouched by the deletion of the first.
    EXPECT_EQ(app.scalar("SELECT count(*) FROM investment_holdings"), "1");
}

// The type orders before the symbol, in the holding list and in the performance report alike.
TEST(Holdings, ListedByTypeBeforeSymbol) {
    TestApp app;
    const auto broker = investment_account(app);
    // Inserted in neither type nor symbol order. By symbol alone AAA would lead; by type it comes
    // last, as crypto precedes other and other precedes stock, and symbols decide only between the
    // two crypto rows.
    add_holding(app, holding(broker, "AAA", 1, 1, 1, "INR", "stock"));
    add_holding(app, holding(broker, "MMM", 1, 1, 1, "INR", "other"));
    add_holding(app, holding(broker, "ZZZ", 1, 1, 1, "INR", "crypto"));
    add_holding(app, holding(broker, "BBB", 1, 1, 1, "INR", "crypto"));
    const auto symbols = [](const Json& list) {
        std::string out;
        for (const Json& h : list) out += h["symbol"].get<std::string>() + " ";
        return out;
    };
    EXPECT_EQ(symbols(app.ok("get_holdings")), "BBB ZZZ MMM AAA ");
    EXPECT_EQ(symbols(app.ok("get_investment_performance_report")["holdings"]), "BBB ZZZ MMM AAA ");
}

TEST(Holdings, DaysSinceThePriceAndUnreadableRows) {
    TestApp app;
    FrozenClock frozen(kNoon);
    const auto broker = investment_account(app);
    const std::string today = clock::today();
    // The stamp is an SQL expression spliced into the UPDATE as it stands, so literal texts bring
    // their own quotes and the date() calls are evaluated by SQLite.
    struct Case {
        const char* symbol;
        std::string stamp;
        std::int64_t days;
    };
    // Days are counted between calendar dates, not as elapsed time: case A is stamped one second
    // before midnight, less than three full days ago, and still counts 3. A stamp without a time
    // part is accepted, and a future or unreadable one gives 0 rather than a negative number or an
    // error.
    const Case cases[] = {
        {"A", "date('" + today + "', '-3 days') || ' 23:59:59'", 3},
        {"B", "date('" + today + "', '-400 days')", 400},
        {"C", "'" + today + " 00:00:01'", 0},
        {"D", "date('" + today + "', '+5 days') || ' 08:00:00'", 0},  // a future date
        {"E", "'yesterday'", 0},
        {"F", "'2024-02-30 10:00:00'", 0},  // not a calendar day
    };
    for (const auto& c : cases) {
        const auto id = add_holding(app, holding(broker, c.symbol, 1, 1, 1));
        // Creation always stamps the current time, so the wanted stamp has to be written over it
        // directly.
        exec(app, "UPDATE investment_holdings SET last_price_updated_at = " + c.stamp +
                      " WHERE id = " + std::to_string(id));
    }
    // A row whose values cannot be read is left out; the others still come.
    const auto broken = add_holding(app, holding(broker, "G", 1, 1, 1));
    exec(app, "UPDATE investment_holdings SET last_price_updated_at = NULL WHERE id = " + std::to_string(broken));
    const Json list = app.ok("get_holdings");
    // Stops the test on a wrong count, because the loop below indexes the list by case. The
    // positions match since all rows share one type and their symbols rise from A to F.
    ASSERT_EQ(list.size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(list[i]["symbol"], cases[i].symbol);
        EXPECT_EQ(list[i]["days_since_update"], cases[i].days) << cases[i].symbol;
    }
}

}  // namespace
}  // namespace tavrine
