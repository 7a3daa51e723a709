/*
 * Checks how holding prices are set, one at a time or in a batch, and how their history is read
 * back. An applied price changes two places, the last price on the holding and a new row in
 * investment_price_history, so the tests compare both, also after a forced failure. The clock is
 * frozen and moved on by a minute between creation and update, which makes the two time stamps
 * differ and predictable.
 */
#include <gtest/gtest.h>

#include "core/frozen_clock.h"
#include "investments/invest_fixture.h"
#include "lib/clock.h"

namespace tavrine {
namespace {

using namespace testing;

// "price recorded_at" of the holding's history, in the order the command returns it.
std::vector<std::string> history(TestApp& app, std::int64_t holding_id) {
    // Joining price and time into one text lets a test compare values and order in a single step.
    std::vector<std::string> out;
    for (const Json& p : app.ok("get_holding_price_history", {{"holdingId", holding_id}})) {
        EXPECT_EQ(p["holding_id"], holding_id);
        out.push_back(p["price"].dump() + " " + p["recorded_at"].get<std::string>());
    }
    return out;
}

std::string last_price(TestApp& app, std::int64_t id) {
    return app.scalar("SELECT last_price || ' ' || last_price_updated_at FROM investment_holdings WHERE id = " +
                      std::to_string(id));
}

Json price(std::int64_t id, double value) { return {{"holding_id", id}, {"price", value}}; }

// Creating the holding at 100 already writes the first history row, so the history starts with
// that price at the creation time.
TEST(HoldingPrices, OnePriceIsRoundedAndKeptInTheHistory) {
    TestApp app;
    FrozenClock frozen(kNoon);
    const auto broker = investment_account(app);
    const auto id = add_holding(app, holding(broker, "A", 1, 1, 100));
    const std::string created = clock::now_timestamp();
    frozen.advance(60);
    const std::string later = clock::now_timestamp();

    EXPECT_TRUE(app.ok("update_holding_price", {{"payload", price(id, 101.255)}}).is_null());
    EXPECT_EQ(last_price(app, id), "101.26 " + later);
    app.ok("update_holding_price", {{"payload", {{"holding_id", id}, {"price", 0}}}});  // zero is a price
    // The last two rows share a time stamp and come back in the order they were written.
    EXPECT_EQ(history(app, id), (Rows{"100.0 " + created, "101.26 " + later, "0.0 " + later}));

    // Holding 999 does not exist, yet the complaint is about the price: the sign is checked before
    // the holding is looked up.
    EXPECT_EQ(app.err("update_holding_price", {{"payload", price(999, -0.01)}}), "Price cannot be negative");
    EXPECT_EQ(app.err("update_holding_price", {{"payload", price(999, 5)}}), "Holding not found");
    EXPECT_EQ(app.err("update_holding_price", {{"payload", price(id, 1e308)}}), "Price is too large");
    EXPECT_NE(app.err("update_holding_price", {{"payload", {{"holding_id", id}}}}).find("missing field `price`"),
              std::string::npos);
    {
        FailingWrite fail(app, "BEFORE INSERT ON investment_price_history");
        EXPECT_EQ(app.err("update_holding_price", {{"payload", price(id, 7)}}), "boom");
    }
    // The refused 7 is not on the holding either, so the last price and its history row are
    // written together or not at all.
    EXPECT_EQ(last_price(app, id), "0.0 " + later);
    EXPECT_EQ(app.scalar("SELECT count(*) FROM investment_price_history"), "3");

    // An archived holding takes prices like any other.
    app.ok("archive_holding", {{"id", id}, {"isArchived", true}});
    app.ok("update_holding_price", {{"payload", price(id, 3)}});
    EXPECT_EQ(history(app, id).back(), "3.0 " + later);
}

TEST(HoldingPrices, BulkUpdateSkipsWhatItCannotApplyAndLandsWhole) {
    TestApp app;
    FrozenClock frozen(kNoon);
    const auto broker = investment_account(app);
    const auto a = add_holding(app, holding(broker, "A", 1, 1, 1));
    const auto b = add_holding(app, holding(broker, "B", 1, 1, 1));
    frozen.advance(60);
    const std::string stamp = clock::now_timestamp();

    // Two of the five entries apply, both for the first holding. The negative price, the unknown
    // holding and the oversized price are passed over without an error, though the single update
    // refuses each of them.
    const Json updates = {price(a, 10), price(b, -5), price(999, 7), price(b, 1e308), price(a, 10.555)};
    EXPECT_TRUE(app.ok("bulk_update_holding_prices", {{"updates", updates}}).is_null());
    EXPECT_EQ(last_price(app, a), "10.56 " + stamp);  // the later entry for the same holding stays
    // Both applied entries get a history row, 10.0 and then 10.56 (10.555 rounded), after the 1.0
    // from creation.
    EXPECT_EQ(history(app, a), (Rows{"1.0 " + clock::local_timestamp(clock::TimePoint(std::chrono::seconds(kNoon))),
                                     "10.0 " + stamp, "10.56 " + stamp}));
    EXPECT_EQ(last_price(app, b), "1.0 " + clock::local_timestamp(clock::TimePoint(std::chrono::seconds(kNoon))));
    EXPECT_EQ(app.scalar("SELECT count(*) FROM investment_price_history WHERE holding_id IN (0, 999)"), "0");

    EXPECT_TRUE(app.ok("bulk_update_holding_prices", {{"updates", Json::array()}}).is_null());
    {
        // The second history row fails: the first entry's change goes with it.
        FailingWrite fail(app, "BEFORE INSERT ON investment_price_history WHEN new.holding_id = " + std::to_string(b));
        EXPECT_EQ(app.err("bulk_update_holding_prices", {{"updates", {price(a, 50), price(b, 60)}}}), "boom");
    }
    EXPECT_EQ(last_price(app, a), "10.56 " + stamp);
    // One row from creating each holding and two from the batch above; the failed batch added
    // none.
    EXPECT_EQ(app.scalar("SELECT count(*) FROM investment_price_history"), "4");
    // An entry without its holding id is an error for the call, unlike an entry whose values
    // merely cannot be applied.
    EXPECT_NE(app.err("bulk_update_holding_prices", {{"updates", {price(a, 1), {{"price", 2}}}}})
                  .find("missing field `holding_id`"),
              std::string::npos);

    // Zero is a price in a batch too.
    app.ok("bulk_update_holding_prices", {{"updates", {price(b, 0)}}});
    EXPECT_EQ(last_price(app, b), "0.0 " + stamp);
}

TEST(HoldingPrices, HistoryComesInTimeOrderAndLeavesOutUnreadableRows) {
    TestApp app;
    const auto broker = investment_account(app);
    const auto id = add_holding(app, holding(broker, "A", 1, 1, 1));
    // Removes the row written at creation, leaving just the rows inserted below.
    exec(app, "DELETE FROM investment_price_history");
    const std::string h = std::to_string(id);
    // Rows 10 and 12 share a time and keep the order of their ids, so price 3 comes before price
    // 2, while row 11 moves to the front by its date. Row 13 has no time and row 14 has text as
    // its price, so both are left out.
    exec(app, "INSERT INTO investment_price_history (id, holding_id, price, recorded_at) VALUES"
              " (10, " + h + ", 3, '2024-05-01 09:00:00'), (11, " + h + ", 1, '2024-01-01 09:00:00'),"
              " (12, " + h + ", 2, '2024-05-01 09:00:00'), (13, " + h + ", 4, NULL), (14, " + h + ", 'x', '2024-06-01 00:00:00')");
    EXPECT_EQ(history(app, id), (Rows{"1.0 2024-01-01 09:00:00", "3.0 2024-05-01 09:00:00", "2.0 2024-05-01 09:00:00"}));
    EXPECT_EQ(app.ok("get_holding_price_history", {{"holdingId", 999}}), Json::array());
    const Json point = app.ok("get_holding_price_history", {{"holdingId", id}})[0];
    EXPECT_EQ(point, Json::parse(R"({"id":11,"holding_id":)" + h + R"(,"price":1.0,"recorded_at":"2024-01-01 09:00:00"})"));
}

}  // namespace
}  // namespace tavrine
