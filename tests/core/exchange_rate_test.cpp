#include <gtest/gtest.h>

#include <string>

#include "commands/core/currency_conversion.h"
#include "frozen_clock.h"
#include "support/test_app.h"

namespace tavrine {
namespace {

using testing::FrozenClock;
using testing::TestApp;

void exec_sql(TestApp& app, const std::string& sql) {
    Status s = app.db()->exec(sql.c_str());
    ASSERT_TRUE(s.ok()) << sql << ": " << s.error();
}

Json rate_payload(const char* from, const char* to, double rate) {
    return {{"payload", {{"from_currency", from}, {"to_currency", to}, {"rate", rate}}}};
}

// The listed row of one pair, or null.
Json listed(TestApp& app, const std::string& from, const std::string& to) {
    for (const Json& row : app.ok("get_exchange_rates"))
        if (row["from_currency"] == from && row["to_currency"] == to) return row;
    return nullptr;
}

TEST(ExchangeRate, SetReplacesThePairInPlaceAndDeleteRemovesIt) {
    TestApp app;
    FrozenClock frozen(1'700'000'000);
    exec_sql(app, "DELETE FROM exchange_rates");

    EXPECT_TRUE(app.ok("set_exchange_rate", rate_payload(" usd ", "inr\t", 83)).is_null());
    Json first = listed(app, "USD", "INR");
    ASSERT_TRUE(first.is_object());
    std::string keys;
    for (auto it = first.begin(); it != first.end(); ++it) keys += it.key() + " ";
    EXPECT_EQ(keys, "id from_currency to_currency rate updated_at ");
    EXPECT_EQ(first["rate"], 83.0);
    EXPECT_EQ(first["updated_at"], clock::local_timestamp(clock::now()));

    frozen.advance(3600);
    app.ok("set_exchange_rate", rate_payload("USD", "INR", 84.125));
    app.ok("set_exchange_rate", rate_payload("INR", "USD", 0.0125));  // the reverse pair is a row of its own
    Json second = listed(app, "USD", "INR");
    EXPECT_EQ(second["id"], first["id"]);
    EXPECT_EQ(second["rate"], 84.125);
    EXPECT_EQ(second["updated_at"], clock::local_timestamp(clock::now()));
    EXPECT_EQ(app.scalar("SELECT count(*) FROM exchange_rates"), "2");

    // The array form, in field order, is read like the object form.
    app.ok("set_exchange_rate", {{"payload", Json::array({"gbp", "eur", 1.17})}});
    EXPECT_EQ(listed(app, "GBP", "EUR")["rate"], 1.17);

    EXPECT_TRUE(app.ok("delete_exchange_rate", {{"id", first["id"]}}).is_null());
    EXPECT_TRUE(listed(app, "USD", "INR").is_null());
    EXPECT_EQ(listed(app, "INR", "USD")["rate"], 0.0125);
    EXPECT_EQ(app.err("delete_exchange_rate", {{"id", 987654}}), "Exchange rate not found");
}

TEST(ExchangeRate, InvalidPayloadsAreRefusedInOrderAndWriteNothing) {
    TestApp app;
    struct Case {
        Json args;
        const char* error;
    };
    const Case cases[] = {
        {rate_payload("", "USD", 0), "Currencies cannot be empty"},  // checked before the rate
        {rate_payload("USD", " \n ", 1), "Currencies cannot be empty"},
        {rate_payload("USD", " usd", 0), "Currencies must be different"},
        {rate_payload("USD", "INR", 0), "Exchange rate must be greater than zero"},
        {rate_payload("USD", "INR", -2.5), "Exchange rate must be greater than zero"},
        {{{"payload", {{"from_currency", "USD"}, {"rate", 2}}}},
         "invalid args `payload` for command `set_exchange_rate`: missing field `to_currency`"},
        {{{"payload", Json::array({"USD", "INR"})}},
         "invalid args `payload` for command `set_exchange_rate`: invalid length 2, expected 3 fields"},
        {{{"payload", {{"from_currency", "USD"}, {"to_currency", "INR"}, {"rate", "2"}}}},
         "invalid args `payload` for command `set_exchange_rate`: invalid type: string, expected a number "
         "(field `rate`)"},
    };
    const std::string before = app.scalar("SELECT group_concat(from_currency || to_currency || rate) FROM exchange_rates");
    for (const Case& c : cases) EXPECT_EQ(app.err("set_exchange_rate", c.args), c.error) << c.args.dump();
    EXPECT_EQ(app.scalar("SELECT group_concat(from_currency || to_currency || rate) FROM exchange_rates"), before);
}

TEST(ExchangeRate, ListIsInByteOrderAndSkipsRowsThatDoNotRead) {
    TestApp app;
    exec_sql(app,
         "DELETE FROM exchange_rates;"
         "INSERT INTO exchange_rates (from_currency, to_currency, rate, updated_at) VALUES"
         " ('USD', 'INR', 86.5, '2024-01-01 00:00:00'),"
         " ('aed', 'INR', 23.5, '2024-01-01 00:00:00'),"  // lower case sorts after upper case
         " ('AED', 'USD', 0.27, '2024-01-01 00:00:00'),"
         " ('AED', 'INR', 23.55, '2024-01-01 00:00:00'),"
         " ('EUR', 'INR', 91.2, NULL),"                        // no time: left out
         " ('GBP', 'INR', 'lots', '2024-01-01 00:00:00');");  // a rate that is no number: left out
    std::string pairs;
    for (const Json& row : app.ok("get_exchange_rates"))
        pairs += row["from_currency"].get<std::string>() + ">" + row["to_currency"].get<std::string>() + " ";
    EXPECT_EQ(pairs, "AED>INR AED>USD USD>INR aed>INR ");

    // Rows inserted without a time carry the column default.
    exec_sql(app, "INSERT INTO exchange_rates (from_currency, to_currency, rate) VALUES ('SGD', 'INR', 64.1)");
    EXPECT_TRUE(listed(app, "SGD", "INR")["updated_at"].is_string());
}

TEST(ExchangeRate, LookupUsesTheDirectPairThenTheReversePairThenOne) {
    TestApp app;
    {
        // The default rates only go into INR and into USD: no conversion through a third currency.
        auto db = app.db();
        EXPECT_EQ(get_exchange_rate(*db, "EUR", "GBP"), 1.0);
        EXPECT_EQ(get_exchange_rate(*db, "EUR", "USD"), 1.05);
    }
    exec_sql(app,
         "DELETE FROM exchange_rates;"
         "INSERT INTO exchange_rates (from_currency, to_currency, rate) VALUES"
         " ('USD', 'INR', 80), ('AAA', 'BBB', 0), ('BBB', 'AAA', 2), ('CCC', 'DDD', 80), ('DDD', 'CCC', 0.0125),"
         " ('USD', 'USD', 5), ('eur', 'INR', 90);");
    struct Case {
        const char* from;
        const char* to;
        double factor;
    };
    const Case cases[] = {
        {"USD", "INR", 80},        {"INR", "USD", 1.0 / 80},    {"usd", "inr", 80},      {"inr", "Usd", 1.0 / 80},
        {"usd", "USD", 1.0},  // equal codes never reach the table (a USD>USD row of 5 is stored)
        {"AAA", "BBB", 0.5},  // a direct rate of zero is unusable; the reverse pair serves
        {"CCC", "DDD", 80},        {"DDD", "CCC", 0.0125},      // the direct row wins in each direction
        {"XYZ", "USD", 1.0},       {"USD", "XYZ", 1.0},         // no rate at all
        {"EUR", "INR", 1.0},  // codes stored in lower case are never found
        {" USD", "INR", 1.0},  // codes are not trimmed
    };
    auto db = app.db();
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(get_exchange_rate(*db, c.from, c.to), c.factor) << c.from << ">" << c.to;
}

TEST(ExchangeRate, LookupSeesTheCallersOpenTransaction) {
    TestApp app;
    auto db = app.db();
    {
        auto tx = DbTransaction::begin(*db);
        ASSERT_TRUE(tx.ok());
        ASSERT_TRUE(db->run("INSERT INTO exchange_rates (from_currency, to_currency, rate) VALUES ('QQQ', 'RRR', 3)").ok());
        EXPECT_EQ(get_exchange_rate(*db, "qqq", "rrr"), 3.0);
    }  // rolled back
    EXPECT_EQ(get_exchange_rate(*db, "QQQ", "RRR"), 1.0);
}

}  // namespace
}  // namespace tavrine
