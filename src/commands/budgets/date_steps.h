#pragma once
// Calendar steps shared by budgets, bill payments and recurring rules. All of them are pure: the caller
// passes "today", nothing here reads a clock or a database, and nothing fails.
//
// Dates are days of the proleptic Gregorian calendar from 0000-01-01 to 9999-12-31 (every year that the
// text form "%Y-%m-%d" can spell). A step that would leave that range answers its input unchanged.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tavrine {

using Date = std::chrono::year_month_day;

// The month after the date's month, on the anchor day (0 counts as 1, above 31 as 31), or on the
// month's last day when the month is shorter: 2025-01-31 with anchor 31 steps to 2025-02-28, then
// 2025-03-31.
Date advance_month_anchored(Date date, std::uint32_t anchor);
// One month on, anchored on the date's own day (so a clamped day stays clamped).
Date advance_month(Date date);
// The same day a year on; 29 February becomes 28 February.
Date advance_year(Date date);

// Whole days from `from` to `to` (negative when `to` is earlier).
std::int64_t days_between(Date from, Date to);
// The date `days` days later (earlier when negative); the input when that leaves the supported range.
Date add_days(Date date, std::int64_t days);

struct DateWindow {
    Date first;  // both bounds inclusive
    Date last;
};

struct BudgetPeriod {
    DateWindow current;
    std::optional<DateWindow> previous;  // the window before the current one, for rollover
};

// The window of days a budget covers today, and the one before it. "monthly" windows begin on the
// start's day of month each month, "weekly" ones every 7 days from the start, "custom" runs from the
// start to the end date (in whatever order the two are given) or for 30 days after the start; any other
// period text runs 30 days after the start. A start date that does not parse counts as today.
BudgetPeriod calculate_budget_period(std::string_view period, std::string_view start_date,
                                     const std::optional<std::string>& end_date, Date today);

}  // namespace tavrine
