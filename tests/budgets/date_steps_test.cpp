/*
 * Checks calendar steps by day, month and year, and the budget windows worked out from a period, a
 * start and an optional end. Dates are written as text, parsed for the call and formatted again
 * for the comparison, so a mismatch prints readable dates. Today is passed in as an argument, so
 * the expected windows hold whatever day the tests run. The tests share no state and can run in
 * any order.
 */
#include <gtest/gtest.h>

#include "commands/budgets/date_steps.h"
#include "lib/clock.h"

namespace tavrine {
namespace {

// The result is dereferenced unchecked, so only text that parses may come here. Starts and ends
// meant to be malformed go to calculate_budget_period as raw strings instead.
Date date_of(const char* text) { return *clock::parse_date(text); }
std::string s(Date date) { return clock::format_date(date); }

TEST(DateSteps, MonthStepsKeepTheAnchor) {
    struct Case {
        const char* from;
        unsigned anchor;
        const char* to;
    };
    // The anchor, not the day of the input, picks the day, cut to the length of the next month:
    // with anchor 31, January 31 gives February 28, and that gives March 31 again. Anchors outside
    // 1 to 31 are pulled in: 0 lands on the 1st, 45 on April 30.
    const Case cases[] = {
        {"2025-12-15", 15, "2026-01-15"}, {"2024-01-29", 30, "2024-02-29"}, {"2025-01-29", 30, "2025-02-28"},
        {"2025-03-20", 0, "2025-04-01"},  {"2025-03-20", 45, "2025-04-30"}, {"2025-01-31", 31, "2025-02-28"},
        {"2025-02-28", 31, "2025-03-31"}, {"2025-03-31", 31, "2025-04-30"}, {"2025-01-10", 29, "2025-02-28"},
        {"9999-12-31", 31, "9999-12-31"},  // outside the supported range: the input comes back
    };
    for (const Case& c : cases) EXPECT_EQ(s(advance_month_anchored(date_of(c.from), c.anchor)), c.to) << c.from << " " << c.anchor;

    EXPECT_EQ(s(advance_month(date_of("2025-01-31"))), "2025-02-28");
    // Without an anchor the day comes from the date itself, so a cut day stays cut: 31 January, 28
    // February, 28 March.
    EXPECT_EQ(s(advance_month(date_of("2025-02-28"))), "2025-03-28");
    EXPECT_EQ(s(advance_year(date_of("2024-02-29"))), "2025-02-28");
    EXPECT_EQ(s(advance_year(date_of("2025-03-31"))), "2026-03-31");
    // February 28 stays the 28th in a leap year; it is not treated as the end of the month.
    EXPECT_EQ(s(advance_year(date_of("2023-02-28"))), "2024-02-28");
    EXPECT_EQ(s(advance_year(date_of("9999-06-01"))), "9999-06-01");
}

// Day steps stay inside 0000-01-01..9999-12-31: a step that would leave it answers its input.
TEST(DateSteps, DayStepsStopAtBothEndsOfTheRange) {
    struct Case {
        const char* from;
        std::int64_t days;
        const char* to;
    };
    // Year 0 counts as a leap year, hence 0000-02-29. From 2025-03-01, 365 days back is
    // 2024-03-01, and the 366th reaches February 29.
    const Case cases[] = {
        {"0000-01-02", -1, "0000-01-01"}, {"0000-01-01", -1, "0000-01-01"}, {"0000-03-01", -1, "0000-02-29"},
        {"9999-12-30", 1, "9999-12-31"},  {"9999-12-31", 1, "9999-12-31"},  {"2024-02-28", 1, "2024-02-29"},
        {"2025-02-28", 1, "2025-03-01"},  {"2025-03-01", -366, "2024-02-29"},
    };
    for (const Case& c : cases) EXPECT_EQ(s(add_days(date_of(c.from), c.days)), c.to) << c.from << " " << c.days;
    EXPECT_EQ(days_between(date_of("2024-02-28"), date_of("2024-03-01")), 2);
    // The count is signed, second date minus first, so swapping the arguments flips the sign.
    EXPECT_EQ(days_between(date_of("2024-03-01"), date_of("2024-02-28")), -2);
}

TEST(DateSteps, BudgetWindows) {
    struct Case {
        const char* period;
        const char* start;
        std::optional<std::string> end;
        const char* today;
        const char* current;   // "first..last"
        const char* previous;  // "" when there is none
    };
    // Both ends of a window are inclusive. Monthly from January 31 starts windows on January 31,
    // February 28 and March 31, so March 10 falls in the second, which ends on March 30. A start
    // after today gives the first window and no previous one. A custom end is kept even before the
    // start; unknown periods, including "Monthly" with a capital, ignore the end and run one
    // month.
    const Case cases[] = {
        {"monthly", "2025-01-31", std::nullopt, "2025-03-10", "2025-02-28..2025-03-30", "2025-01-31..2025-02-27"},
        {"monthly", "2025-01-15", std::nullopt, "2025-01-15", "2025-01-15..2025-02-14", ""},
        {"monthly", "2025-01-31", std::nullopt, "2025-04-30", "2025-04-30..2025-05-30", "2025-03-31..2025-04-29"},
        {"monthly", "2025-05-01", std::nullopt, "2025-03-10", "2025-05-01..2025-05-31", ""},
        {"weekly", "2025-01-06", std::nullopt, "2025-01-20", "2025-01-20..2025-01-26", "2025-01-13..2025-01-19"},
        {"weekly", "2025-01-06", std::nullopt, "2025-01-12", "2025-01-06..2025-01-12", ""},
        {"weekly", "2025-01-06", std::nullopt, "2025-01-13", "2025-01-13..2025-01-19", "2025-01-06..2025-01-12"},
        {"weekly", "2025-02-01", std::nullopt, "2025-01-12", "2025-02-01..2025-02-07", ""},
        {"custom", "2025-01-01", std::nullopt, "2025-03-10", "2025-01-01..2025-01-31", ""},
        {"custom", "2025-01-01", "2025-06-30", "2025-03-10", "2025-01-01..2025-06-30", ""},
        {"custom", "2025-06-30", "2025-01-01", "2025-03-10", "2025-06-30..2025-01-01", ""},
        {"custom", "2025-01-01", "30/06/2025", "2025-03-10", "2025-01-01..2025-01-31", ""},
        {"yearly", "2025-01-01", "2025-12-31", "2025-03-10", "2025-01-01..2025-01-31", ""},
        {"Monthly", "2025-01-01", std::nullopt, "2025-03-10", "2025-01-01..2025-01-31", ""},
        // A start that does not parse is today.
        {"monthly", "", std::nullopt, "2025-03-10", "2025-03-10..2025-04-09", ""},
        {"weekly", "31/01/2025", std::nullopt, "2025-03-10", "2025-03-10..2025-03-16", ""},
        {"custom", "2025-02-30", std::nullopt, "2025-03-10", "2025-03-10..2025-04-09", ""},
    };
    for (const Case& c : cases) {
        const BudgetPeriod p = calculate_budget_period(c.period, c.start, c.end, date_of(c.today));
        EXPECT_EQ(s(p.current.first) + ".." + s(p.current.last), c.current) << c.period << " " << c.start;
        EXPECT_EQ(p.previous ? s(p.previous->first) + ".." + s(p.previous->last) : "", c.previous)
            << c.period << " " << c.start;
    }
}

TEST(DateSteps, WindowsNearTheEndOfTheRangeDoNotLoop) {
    // The step from 9999-12-15 returns its input, so a search for the first start after today
    // would never finish unless it stops when a step no longer moves.
    const BudgetPeriod p = calculate_budget_period("monthly", "9999-11-15", std::nullopt, date_of("9999-12-31"));
    EXPECT_EQ(s(p.current.first), "9999-12-15");
    // No later month exists: the last window is its first day alone.
    EXPECT_EQ(s(p.current.last), "9999-12-15");
    EXPECT_EQ(s(p.previous->first), "9999-11-15");
    EXPECT_EQ(s(p.previous->last), "9999-12-14");
}

}  // namespace
}  // namespace tavrine
