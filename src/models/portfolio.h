/*
 * Carries portfolio totals in two shapes: a flat summary with a count, and a report whose totals
 * come with the holdings behind them. Both are plain data with a RecordFields table of text keys.
 * The totals of the two structs have different names, so a reader of one cannot be pointed at the
 * other unchanged.
 */
#pragma once
// The two portfolio views in the base currency: the summary of the Investments page's header and the
// performance report with one line per active holding.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "models/record.h"

namespace tavrine {

struct PortfolioSummary {
    double total_invested_base = 0;
    double total_current_value_base = 0;
    double total_unrealized_pnl_base = 0;
    double total_unrealized_pnl_percent = 0;
    // A whole number, and the only member here that is neither an amount nor a percentage.
    std::int64_t holdings_count = 0;
};

struct HoldingPerformanceItem {
    std::int64_t id = 0;
    std::string symbol;
    std::optional<std::string> name;
    std::string asset_type;
    std::string account_name;
    double quantity = 0;
    // This price and last_price are in the holding's own currency, while the members ending in
    // _base are in the base currency. The two groups must not be added together without
    // converting.
    double avg_buy_price = 0;
    double last_price = 0;
    std::string currency;
    double cost_basis_base = 0;
    double current_value_base = 0;
    double unrealized_pnl_base = 0;
    double pnl_percent = 0;
};

struct InvestmentPerformanceReport {
    double total_cost_basis = 0;
    double total_current_value = 0;
    double total_unrealized_pnl = 0;
    double total_pnl_percent = 0;
    // Owns its lines by value, so copying the report copies them all. It is empty, not absent,
    // when there are no holdings.
    std::vector<HoldingPerformanceItem> holdings;
};

template <>
struct RecordFields<PortfolioSummary> {
    using S = PortfolioSummary;
    static constexpr auto fields = std::make_tuple(
        field("total_invested_base", &S::total_invested_base),
        field("total_current_value_base", &S::total_current_value_base),
        field("total_unrealized_pnl_base", &S::total_unrealized_pnl_base),
        field("total_unrealized_pnl_percent", &S::total_unrealized_pnl_percent),
        field("holdings_count", &S::holdings_count));
};

template <>
struct RecordFields<HoldingPerformanceItem> {
    using I = HoldingPerformanceItem;
    static constexpr auto fields = std::make_tuple(
        field("id", &I::id), field("symbol", &I::symbol), field("name", &I::name), field("asset_type", &I::asset_type),
        field("account_name", &I::account_name), field("quantity", &I::quantity),
        field("avg_buy_price", &I::avg_buy_price), field("last_price", &I::last_price), field("currency", &I::currency),
        field("cost_basis_base", &I::cost_basis_base), field("current_value_base", &I::current_value_base),
        field("unrealized_pnl_base", &I::unrealized_pnl_base), field("pnl_percent", &I::pnl_percent));
};

template <>
struct RecordFields<InvestmentPerformanceReport> {
    using R = InvestmentPerformanceReport;
    // holdings is the one entry that is a list of records; its element type has its own table
    // above, which should stay ahead of any code that uses this one.
    static constexpr auto fields = std::make_tuple(
        field("total_cost_basis", &R::total_cost_basis), field("total_current_value", &R::total_current_value),
        field("total_unrealized_pnl", &R::total_unrealized_pnl), field("total_pnl_percent", &R::total_pnl_percent),
        field("holdings", &R::holdings));
};

}  // namespace tavrine
