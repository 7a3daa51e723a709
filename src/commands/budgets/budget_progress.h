#pragma once
// The figures of a budget's current window: the limit raised by rollover, what is left, the share
// spent, the projection at the current daily pace and the pace warning. Pure arithmetic on what the
// listing has read.
#include <cstdint>
#include <optional>

#include "commands/budgets/date_steps.h"

namespace tavrine {

struct BudgetFigures {
    double effective_amount = 0;
    double remaining = 0;
    double progress_percent = 0;
    std::int64_t days_remaining = 0;
    std::int64_t total_days = 0;
    double projected_spent = 0;
    bool is_pace_warning = false;
};

// `previous_spent` is present when the budget rolls over and has a window before the current one.
// A window with fewer than one day (a custom budget ending before it starts) counts 0 days and
// projects what has been spent, so nothing is divided by zero.
BudgetFigures budget_figures(double amount, double spent, std::optional<double> previous_spent,
                             const DateWindow& window, Date today);

}  // namespace tavrine
