#pragma once
// The two figures every goal reply carries, worked out from the stored amounts, and the rule that makes
// a goal reached.
#include <algorithm>

#include "models/goal.h"

namespace tavrine {

inline bool target_met(double target, double saved) { return target > 0 && saved >= target; }

inline void add_progress(Goal& goal) {
    goal.percentage =
        goal.target_amount > 0 ? std::clamp(goal.current_amount / goal.target_amount * 100.0, 0.0, 100.0) : 0.0;
    goal.remaining_amount = std::max(0.0, goal.target_amount - goal.current_amount);
}

}  // namespace tavrine
