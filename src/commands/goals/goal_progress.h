#pragma once
// The two figures every goal reply carries, worked out from the stored amounts, the rule that makes a
// goal reached, and the largest amount a goal keeps.
#include <algorithm>
#include <initializer_list>

#include "lib/money.h"
#include "lib/result.h"
#include "models/goal.h"

namespace tavrine {

inline bool target_met(double target, double saved) { return target > 0 && saved >= target; }

// Amounts that fit as money, so the saved amount, the target and what is missing between them keep
// their cents and stay numbers.
inline Status check_goal_amounts(std::initializer_list<double> amounts) {
    for (double amount : amounts)
        if (!fits_in_money(amount)) return Error{"Goal amount is too large"};
    return {};
}

inline void add_progress(Goal& goal) {
    goal.percentage =
        goal.target_amount > 0 ? std::clamp(goal.current_amount / goal.target_amount * 100.0, 0.0, 100.0) : 0.0;
    goal.remaining_amount = std::max(0.0, goal.target_amount - goal.current_amount);
}

}  // namespace tavrine
