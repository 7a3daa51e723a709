#include <gtest/gtest.h>

#include "commands/budgets/budget_progress.h"
#include "lib/clock.h"

namespace tavrine {
namespace {

Date d(const char* text) { return *clock::parse_date(text); }

// Every figure of a window, from the limit, what was spent in it and in the window before, and today.
TEST(BudgetFigures, EveryFigureOfTheWindow) {
    struct Case {
        const char* what;
        double amount, spent;
        std::optional<double> previous;
        const char *first, *last, *today;
        double effective, remaining, percent;
        std::int64_t days_remaining, total_days;
        double projected;
        bool pace;
    };
    const Case cases[] = {
        // The unspent rest carried over and what is left are in cents: 0.2 + 0.1 is 0.3, 0.3 - 0.1 is 0.2.
        {"rollover in cents", 0.2, 0.1, 0.1, "2025-03-01", "2025-03-31", "2025-03-10", 0.3, 0.2, 33.33, 21, 31, 0.31, true},
        {"share in hundredths", 300, 1, std::nullopt, "2025-03-01", "2025-03-31", "2025-03-10", 300, 299, 0.33, 21, 31, 3.1, false},
        // Spent exactly the limit with days to go: the pace still warns.
        {"spent the limit", 100, 100, std::nullopt, "2025-03-01", "2025-03-31", "2025-03-10", 100, 0, 100, 21, 31, 310, true},
        {"one cent past", 100, 100.01, std::nullopt, "2025-03-01", "2025-03-31", "2025-03-10", 100, -0.01, 100.01, 21, 31, 310.03, false},
        // A window of one day projects what was spent in it.
        {"one day", 100, 40, std::nullopt, "2025-03-10", "2025-03-10", "2025-03-10", 100, 60, 40, 0, 1, 40, false},
        {"the day before the last", 100, 99, std::nullopt, "2025-03-01", "2025-03-31", "2025-03-30", 100, 1, 99, 1, 31, 102.3, true},
        // Before the window one day counts as passed; after it every day.
        {"not begun", 100, 5, std::nullopt, "2025-03-01", "2025-03-31", "2025-02-20", 100, 95, 5, 39, 31, 155, true},
        {"ended", 100, 50, std::nullopt, "2025-03-01", "2025-03-31", "2025-04-05", 100, 50, 50, 0, 31, 50, false},
        {"no day in it", 100, 7, std::nullopt, "2025-03-31", "2025-03-01", "2025-03-10", 100, 93, 7, 0, 0, 7, false},
    };
    for (const Case& c : cases) {
        const BudgetFigures f = budget_figures(c.amount, c.spent, c.previous, DateWindow{d(c.first), d(c.last)}, d(c.today));
        EXPECT_EQ(f.effective_amount, c.effective) << c.what;
        EXPECT_EQ(f.remaining, c.remaining) << c.what;
        EXPECT_EQ(f.progress_percent, c.percent) << c.what;
        EXPECT_EQ(f.days_remaining, c.days_remaining) << c.what;
        EXPECT_EQ(f.total_days, c.total_days) << c.what;
        EXPECT_EQ(f.projected_spent, c.projected) << c.what;
        EXPECT_EQ(f.is_pace_warning, c.pace) << c.what;
    }
}

}  // namespace
}  // namespace tavrine
