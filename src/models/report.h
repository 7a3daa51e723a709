/*
 * Carries a report's filter and its result rows between the pages and the back end. Each struct is
 * paired with a RecordFields list, and read_json and write_json work from that list alone: a
 * member missing from it is neither read nor sent, and the JSON key order is the list's.
 */
#pragma once
// The filter both reports take and the rows they return.
#include <cstdint>
#include <optional>
#include <string>

#include "models/record.h"

namespace tavrine {

// Unknown keys are ignored and each member is optional, so a misspelled key reads as unset instead
// of failing. Sent as an array, the filter needs all four values in order, with null for an unset
// one.
struct ReportDateFilter {
    std::optional<std::string> start_date;
    std::optional<std::string> end_date;
    std::optional<std::string> group_by;  // the trend only: "day", else months
    std::optional<std::int64_t> account_id;
};

struct CategorySpendingReportItem {
    // Written as null when unset, while category_name is always written as a string.
    std::optional<std::int64_t> category_id;
    std::string category_name;
    std::optional<std::string> icon;
    std::optional<std::string> color;
    double total_spent = 0;
    double percentage = 0;
    std::int64_t transaction_count = 0;
};

struct IncomeExpenseTrendItem {
    std::string period;
    double income = 0;
    double expense = 0;
    double net = 0;
};

template <>
struct RecordFields<ReportDateFilter> {
    using F = ReportDateFilter;
    static constexpr auto fields = std::make_tuple(field("start_date", &F::start_date), field("end_date", &F::end_date),
                                                   field("group_by", &F::group_by), field("account_id", &F::account_id));
};

template <>
struct RecordFields<CategorySpendingReportItem> {
    using I = CategorySpendingReportItem;
    static constexpr auto fields = std::make_tuple(
        field("category_id", &I::category_id), field("category_name", &I::category_name), field("icon", &I::icon),
        field("color", &I::color), field("total_spent", &I::total_spent), field("percentage", &I::percentage),
        field("transaction_count", &I::transaction_count));
};

template <>
struct RecordFields<IncomeExpenseTrendItem> {
    using I = IncomeExpenseTrendItem;
    static constexpr auto fields = std::make_tuple(field("period", &I::period), field("income", &I::income),
                                                   field("expense", &I::expense), field("net", &I::net));
};

}  // namespace tavrine
