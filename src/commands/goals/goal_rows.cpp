/*
 * Turns the statement's current row into a Goal by column position, so the indexes must follow the
 * order of kGoalColumns.
 */
#include "commands/goals/goal_rows.h"

#include "commands/goals/goal_progress.h"
#include "db/row_reader.h"

namespace tavrine {

Result<Goal> read_goal_row(const Stmt& stmt) {
    Goal goal;
    RowReader r(stmt);
    r.int64(0, goal.id).text(1, goal.name).number(2, goal.target_amount).number(3, goal.current_amount);
    r.opt_text(4, goal.target_date).opt_int64(5, goal.account_id).text(6, goal.color).text(7, goal.icon);
    r.opt_text(8, goal.note).int64(9, goal.is_reached).text(10, goal.created_at);
    TAV_TRY(r.status());
    // Needs both amounts read first: 50 saved towards 200 gives 25 percent and 150 remaining.
    add_progress(goal);
    return goal;
}

}  // namespace tavrine
