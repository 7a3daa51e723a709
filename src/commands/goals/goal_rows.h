#pragma once
// Reading stored goals: the one column list and the row reader both the list and a contribution's
// read-back use.
#include <cstdint>

#include "models/goal.h"
#include "db/database.h"
#include "lib/result.h"

namespace tavrine {

inline constexpr const char* kGoalColumns =
    "SELECT id, name, target_amount, current_amount, target_date, account_id, color, icon, note, is_reached,"
    " created_at FROM goals";

// One row as a Goal with its progress figures; a column of the wrong kind fails with its text.
Result<Goal> read_goal_row(const Stmt& stmt);

}  // namespace tavrine
