#pragma once
// What the user is worth today in the base currency, and one stored snapshot of it per date.
#include <cstdint>
#include <string>

#include "models/record.h"

namespace tavrine {

struct NetWorthSummary {
    std::string base_currency;
    double total_bank = 0;
    double total_cash = 0;
    double total_investments = 0;
    double total_other_accounts = 0;  // credit cards and other accounts, at their signed balances
    double total_accounts = 0;
    double total_debts = 0;  // active debts as stored: debts carry no currency
    double net_worth = 0;
};

struct NetWorthSnapshotItem {
    std::int64_t id = 0;
    std::string snapshot_date;
    double total_accounts = 0;
    double total_investments = 0;
    double total_debts = 0;
    double net_worth = 0;
};

template <>
struct RecordFields<NetWorthSummary> {
    using S = NetWorthSummary;
    static constexpr auto fields = std::make_tuple(
        field("base_currency", &S::base_currency), field("total_bank", &S::total_bank),
        field("total_cash", &S::total_cash), field("total_investments", &S::total_investments),
        field("total_other_accounts", &S::total_other_accounts), field("total_accounts", &S::total_accounts),
        field("total_debts", &S::total_debts), field("net_worth", &S::net_worth));
};

template <>
struct RecordFields<NetWorthSnapshotItem> {
    using I = NetWorthSnapshotItem;
    static constexpr auto fields = std::make_tuple(
        field("id", &I::id), field("snapshot_date", &I::snapshot_date), field("total_accounts", &I::total_accounts),
        field("total_investments", &I::total_investments), field("total_debts", &I::total_debts),
        field("net_worth", &I::net_worth));
};

}  // namespace tavrine
