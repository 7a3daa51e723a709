/*
 * Account, transaction and ledger helpers go through TestApp's commands, so the program's own
 * checks and posting run, while exchange rates are written and balances read by SQL. The ids that
 * add_account returns feed payload and transfer, whose JSON goes to add_transaction or straight to
 * a create or update command.
 */
#pragma once
// Small arrangers for the account and transaction tests: accounts, rates and transactions made through
// the real commands, and the ledger read back as plain rows.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "support/test_app.h"

namespace tavrine::testing {

inline std::int64_t add_account(TestApp& app, const std::string& name, const std::string& currency = "INR",
                                double opening = 0, const std::string& type = "bank") {
    Json r = app.ok("create_account", {{"payload",
                                        {{"name", name}, {"type", type}, {"currency", currency},
                                         {"opening_balance", opening}}}});
    // The returned id is 0 when the reply has no id field.
    return r.value("id", std::int64_t{0});
}

inline void set_rate(TestApp& app, const std::string& from, const std::string& to, double rate) {
    auto db = app.db();
    auto s = db->run("INSERT OR REPLACE INTO exchange_rates (from_currency, to_currency, rate) VALUES (?1, ?2, ?3)",
                     from, to, rate);
    // A failed ASSERT leaves only this void function, so the calling test runs on without the
    // rate.
    ASSERT_TRUE(s.ok()) << s.error();
}

inline Json payload(std::int64_t account, const std::string& type, double amount,
                    const std::string& date = "2024-03-10") {
    return {{"account_id", account}, {"type", type},     {"amount", amount},
            {"txn_date", date},      {"is_confirmed", true}, {"tags", Json::array()}};
}

inline Json transfer(std::int64_t from, std::int64_t to, double amount, const std::string& date = "2024-03-10") {
    Json p = payload(from, "transfer", amount, date);
    p["transfer_to_account_id"] = to;
    return p;
}

inline std::int64_t add_transaction(TestApp& app, const Json& p) {
    return app.ok("create_transaction", {{"payload", p}}).value("id", std::int64_t{0});
}

inline double balance(TestApp& app, std::int64_t account) {
    // scalar gives the stored balance as text; std::stod throws if that text does not start with a
    // number.
    return std::stod(app.scalar("SELECT current_balance FROM accounts WHERE id = " + std::to_string(account)));
}

// "txn_type amount balance_after reference_type" of the account's rows in id order, one text per row.
inline std::vector<std::string> ledger_rows(TestApp& app, std::int64_t account) {
    std::vector<std::string> out;
    for (const Json& e : app.ok("get_account_ledger", {{"accountId", account}})) {
        // Putting each row in front reverses the command's order, so an account's opening row,
        // which the command lists last, comes first here.
        out.insert(out.begin(), e["txn_type"].get<std::string>() + " " + e["amount"].dump() + " " +
                                    e["balance_after"].dump() + " " + e["reference_type"].get<std::string>());
    }
    return out;
}

using Rows = std::vector<std::string>;

}  // namespace tavrine::testing
