#pragma once
// Arrangers for the investment and net-worth tests: investment accounts, holdings made through the
// real command, and rows written directly where a command would round or refuse first (debts belong
// to another area and are written as rows).
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "accounts/money_fixture.h"

namespace tavrine::testing {

inline constexpr std::int64_t kNoon = 1'710'072'000;  // 2024-03-10 12:00:00 UTC

inline std::int64_t investment_account(TestApp& app, const std::string& name = "Broker",
                                       const std::string& currency = "INR") {
    return add_account(app, name, currency, 0, "investment");
}

inline Json holding(std::int64_t account, const std::string& symbol, double quantity, double avg_buy_price,
                    double last_price, const std::string& currency = "INR", const std::string& asset_type = "stock") {
    return {{"account_id", account}, {"asset_type", asset_type}, {"symbol", symbol},   {"quantity", quantity},
            {"avg_buy_price", avg_buy_price}, {"currency", currency}, {"last_price", last_price}};
}

inline std::int64_t add_holding(TestApp& app, const Json& payload) {
    return app.ok("create_holding", {{"payload", payload}}).get<std::int64_t>();
}

// Runs SQL that arranges rows; fails the test on an error.
inline void exec(TestApp& app, const std::string& sql) {
    auto db = app.db();
    auto s = db->exec(sql.c_str());
    ASSERT_TRUE(s.ok()) << s.error() << "\n" << sql;
}

// A holding row as stored, for values the command would have rounded.
inline void store_holding(TestApp& app, std::int64_t account, const std::string& symbol, double quantity,
                          double avg_buy_price, double last_price, const std::string& currency,
                          const std::string& asset_type = "stock", int archived = 0) {
    auto db = app.db();
    auto s = db->run("INSERT INTO investment_holdings (account_id, asset_type, symbol, quantity, avg_buy_price,"
                     " currency, last_price, last_price_updated_at, is_archived)"
                     " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, '2024-01-01 10:00:00', ?8)",
                     account, asset_type, symbol, quantity, avg_buy_price, currency, last_price, archived);
    ASSERT_TRUE(s.ok()) << s.error();
}

inline void store_debt(TestApp& app, double balance, bool active = true) {
    auto db = app.db();
    auto s = db->run("INSERT INTO debts (name, principal, current_balance, is_active) VALUES ('Loan', ?1, ?1, ?2)",
                     balance, active ? 1 : 0);
    ASSERT_TRUE(s.ok()) << s.error();
}

// A trigger that makes one kind of write fail with "boom", dropped with the object.
class FailingWrite {
public:
    FailingWrite(TestApp& app, const std::string& when) : app_(app) {
        exec(app_, "CREATE TRIGGER fail " + when + " BEGIN SELECT RAISE(ABORT, 'boom'); END;");
    }
    ~FailingWrite() { exec(app_, "DROP TRIGGER fail"); }

private:
    TestApp& app_;
};

}  // namespace tavrine::testing
