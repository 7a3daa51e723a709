#pragma once
// Arrangers for the debt tests: debts made through the real commands, the stored debt and its history
// read back as short texts; failures are injected with the budgets fixture's trigger.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "accounts/money_fixture.h"
#include "budgets/budget_fixture.h"
#include "core/frozen_clock.h"

namespace tavrine::testing {

// Noon (UTC) on 2024-05-15: the same local date in every zone the tests run in.
inline constexpr std::int64_t kNoonMay15 = 1715774400;
inline constexpr const char* kToday = "2024-05-15";

inline Json debt_payload(const std::string& name, double principal) {
    return {{"name", name}, {"principal", principal}, {"interest_rate", 12.5}};
}

inline std::int64_t add_debt(TestApp& app, const Json& p) {
    return app.ok("create_debt", {{"payload", p}}).get<std::int64_t>();
}

inline Json movement(std::int64_t debt, double amount, const std::string& date = "2024-05-20") {
    return {{"debt_id", debt}, {"amount", amount}, {"txn_date", date}};
}

// "current_balance total_borrowed total_paid is_active" of the debt.
inline std::string debt_figures(TestApp& app, std::int64_t debt) {
    return app.scalar("SELECT current_balance || ' ' || total_borrowed || ' ' || total_paid || ' ' || is_active"
                      " FROM debts WHERE id = " + std::to_string(debt));
}

// "txn_type amount txn_date account category notes" of each history row, oldest first.
inline Rows debt_history(TestApp& app, std::int64_t debt) {
    Rows out;
    for (const Json& t : app.ok("get_debt_transactions", {{"debtId", debt}})) {
        out.insert(out.begin(), t["txn_type"].get<std::string>() + " " + t["amount"].dump() + " " +
                                    t["txn_date"].get<std::string>() + " " + t["account_id"].dump() + " " +
                                    t["category_id"].dump() + " " + t["notes"].dump());
    }
    return out;
}

}  // namespace tavrine::testing
