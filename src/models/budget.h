/*
 * Defines what a page sees of a budget and what it sends to create or change one. BudgetProgress
 * holds the budget's settings together with computed figures, while the payloads hold settings
 * alone. Each struct has a RecordFields specialisation that ties text names to its members, so a
 * struct and its list have to change together.
 */
#pragma once
// The budget records exchanged with the pages: the progress of one budget as listed, and the payloads
// that create and change a budget.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "models/record.h"

namespace tavrine {

// Plain data: nothing here computes or checks the figures, so whoever fills the record must keep
// them consistent with each other.
struct BudgetProgress {
    std::int64_t id = 0;
    std::string name;
    double amount = 0;
    double effective_amount = 0;
    double spent = 0;
    double remaining = 0;
    double progress_percent = 0;
    std::string period;
    std::string start_date;
    // No value means that no end date is given, which is distinct from an empty string.
    std::optional<std::string> end_date;
    std::string period_start;
    std::string period_end;
    bool rollover = false;
    bool is_active = true;
    // Kept in a separate list from `category_names`; nothing in the struct ties their lengths or
    // order together.
    std::vector<std::int64_t> category_ids;
    std::vector<std::string> category_names;
    std::int64_t days_remaining = 0;
    std::int64_t total_days = 0;
    double projected_spent = 0;
    bool is_pace_warning = false;
};

// Has no `is_active`, so a new budget's state cannot be chosen through this payload.
struct CreateBudgetPayload {
    std::string name;
    double amount = 0;
    std::string period;
    std::string start_date;
    std::optional<std::string> end_date;
    bool rollover = false;
    std::vector<std::int64_t> category_ids;
};

// The creation fields plus `is_active`. It holds no id, so the budget to change has to be named
// outside the payload.
struct UpdateBudgetPayload {
    std::string name;
    double amount = 0;
    std::string period;
    std::string start_date;
    std::optional<std::string> end_date;
    bool rollover = false;
    // Starts as true, so an object whose flag is never set describes an active budget.
    bool is_active = true;
    std::vector<std::int64_t> category_ids;
};

// Entries follow the order of the struct. A misspelt text name still compiles, while a wrong
// member pointer name does not.
template <>
struct RecordFields<BudgetProgress> {
    using B = BudgetProgress;
    static constexpr auto fields = std::make_tuple(
        field("id", &B::id), field("name", &B::name), field("amount", &B::amount),
        field("effective_amount", &B::effective_amount), field("spent", &B::spent), field("remaining", &B::remaining),
        field("progress_percent", &B::progress_percent), field("period", &B::period),
        field("start_date", &B::start_date), field("end_date", &B::end_date), field("period_start", &B::period_start),
        field("period_end", &B::period_end), field("rollover", &B::rollover), field("is_active", &B::is_active),
        field("category_ids", &B::category_ids), field("category_names", &B::category_names),
        field("days_remaining", &B::days_remaining), field("total_days", &B::total_days),
        field("projected_spent", &B::projected_spent), field("is_pace_warning", &B::is_pace_warning));
};

template <>
struct RecordFields<CreateBudgetPayload> {
    using P = CreateBudgetPayload;
    static constexpr auto fields = std::make_tuple(
        field("name", &P::name), field("amount", &P::amount), field("period", &P::period),
        field("start_date", &P::start_date), field("end_date", &P::end_date), field("rollover", &P::rollover),
        field("category_ids", &P::category_ids));
};

// Separate from the creation list because its pointers belong to another struct; a setting shared
// by both payloads needs an entry in each.
template <>
struct RecordFields<UpdateBudgetPayload> {
    using P = UpdateBudgetPayload;
    static constexpr auto fields = std::make_tuple(
        field("name", &P::name), field("amount", &P::amount), field("period", &P::period),
        field("start_date", &P::start_date), field("end_date", &P::end_date), field("rollover", &P::rollover),
        field("is_active", &P::is_active), field("category_ids", &P::category_ids));
};

}  // namespace tavrine
