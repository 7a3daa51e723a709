#include "commands/budgets/budget_progress.h"

#include <algorithm>
#include <cmath>

#include "lib/money.h"

namespace tavrine {

BudgetFigures budget_figures(double amount, double spent, std::optional<double> previous_spent,
                             const DateWindow& window, Date today) {
    BudgetFigures f;
    // Only an unspent rest of the one window before carries over; overspending never lowers the limit.
    // Figures of spending far past the limit may outgrow a double; they are held at the largest one.
    f.effective_amount =
        previous_spent ? round2_figure(amount + std::max(amount - *previous_spent, 0.0)) : amount;
    f.remaining = round2_figure(f.effective_amount - spent);
    f.progress_percent =
        f.effective_amount > 0 ? held_finite(std::round(spent / f.effective_amount * 10000) / 100) : 0;
    f.days_remaining = std::max<std::int64_t>(days_between(today, window.last), 0);

    const std::int64_t window_days = days_between(window.first, window.last) + 1;
    if (window_days < 1) {
        f.total_days = 0;
        f.projected_spent = spent;
    } else {
        f.total_days = window_days;
        // Before the window begins a day has passed; after it ends, all of them.
        const std::int64_t elapsed = std::clamp<std::int64_t>(days_between(window.first, today) + 1, 1, window_days);
        f.projected_spent =
            round2_figure(static_cast<double>(f.total_days) * (spent / static_cast<double>(elapsed)));
    }
    f.is_pace_warning = f.days_remaining >= 1 && f.projected_spent > f.effective_amount && spent <= f.effective_amount;
    return f;
}

}  // namespace tavrine
