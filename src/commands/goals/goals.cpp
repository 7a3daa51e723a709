// Savings goals: the list, creating one (with its initial deposit as the first contribution), editing
// and deleting one. Amounts are stored as the page sends them.
#include <vector>

#include "commands/goals/goal_progress.h"
#include "commands/goals/goal_rows.h"
#include "commands/goals/local_rfc3339.h"
#include "commands/goals/register.h"
#include "lib/clock.h"
#include "lib/errors.h"
#include "db/row_found.h"

namespace tavrine {

namespace {

// Goals in progress first, the newest first within each group. An unreadable row fails the list.
Result<std::vector<Goal>> get_goals(Db& db) {
    TAV_ASSIGN(Stmt stmt, db.prepare(std::string(kGoalColumns) + " ORDER BY is_reached ASC, id DESC"));
    std::vector<Goal> out;
    while (true) {
        TAV_ASSIGN(bool row, stmt.step());
        if (!row) break;
        TAV_ASSIGN(Goal goal, read_goal_row(stmt));
        out.push_back(std::move(goal));
    }
    return out;
}

// The reply of a create or an edit is built from what was written, stamped with the moment of the call.
Goal written_goal(std::int64_t id, const UpdateGoalPayload& values) {
    Goal goal;
    goal.id = id;
    goal.name = values.name;
    goal.target_amount = values.target_amount;
    goal.current_amount = values.current_amount;
    goal.target_date = values.target_date;
    goal.account_id = values.account_id;
    goal.color = values.color.value_or(kDefaultGoalColor);
    goal.icon = values.icon.value_or(kDefaultGoalIcon);
    goal.note = values.note;
    goal.is_reached = values.is_reached;
    goal.created_at = local_rfc3339(clock::now());
    add_progress(goal);
    return goal;
}

// The goal and its initial deposit land together or not at all.
Result<Goal> create_goal(Db& db, const CreateGoalPayload& p) {
    const double saved = p.current_amount.value_or(0.0);
    TAV_TRY(check_goal_amounts({p.target_amount, saved}));
    const UpdateGoalPayload values{p.name,  p.target_amount, saved,  p.target_date, p.account_id,
                                   p.color, p.icon,          p.note, target_met(p.target_amount, saved) ? 1 : 0};

    TAV_ASSIGN(DbTransaction txn, DbTransaction::begin(db));
    TAV_TRY(db.run("INSERT INTO goals (name, target_amount, current_amount, target_date, account_id, color, icon,"
                   " note, is_reached) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)",
                   values.name, values.target_amount, values.current_amount, values.target_date, values.account_id,
                   values.color.value_or(kDefaultGoalColor), values.icon.value_or(kDefaultGoalIcon), values.note,
                   values.is_reached));
    const std::int64_t id = db.last_insert_rowid();
    if (values.current_amount > 0)
        TAV_TRY(db.run("INSERT INTO goal_contributions (goal_id, amount, note) VALUES (?1, ?2, 'Initial deposit')", id,
                       values.current_amount));
    TAV_TRY(txn.commit());
    return written_goal(id, values);
}

// A saved amount that meets the target marks the goal reached; otherwise the flag is the one sent, so
// a goal can be marked reached, or put back in progress, by hand. No contribution is written.
Result<Goal> update_goal(Db& db, std::int64_t id, const UpdateGoalPayload& p) {
    TAV_TRY(check_goal_amounts({p.target_amount, p.current_amount}));
    UpdateGoalPayload values = p;
    if (target_met(p.target_amount, p.current_amount)) values.is_reached = 1;
    TAV_TRY(db.run("UPDATE goals SET name = ?1, target_amount = ?2, current_amount = ?3, target_date = ?4,"
                   " account_id = ?5, color = ?6, icon = ?7, note = ?8, is_reached = ?9 WHERE id = ?10",
                   values.name, values.target_amount, values.current_amount, values.target_date, values.account_id,
                   values.color.value_or(kDefaultGoalColor), values.icon.value_or(kDefaultGoalIcon), values.note,
                   values.is_reached, id));
    TAV_TRY(row_was_there(db, "Goal"));
    return written_goal(id, values);
}

// Its contributions go with it (the foreign key cascades).
Status delete_goal(Db& db, std::int64_t id) {
    TAV_TRY(db.run("DELETE FROM goals WHERE id = ?1", id));
    return row_was_there(db, "Goal");
}

}  // namespace

void register_goals(CommandTable& table) {
    table.sync("get_goals", needs_db, get_goals);
    table.sync("create_goal", needs_db, Arg<CreateGoalPayload>{"payload"}, create_goal);
    table.sync("update_goal", needs_db, Arg<std::int64_t>{"id"}, Arg<UpdateGoalPayload>{"payload"}, update_goal);
    table.sync("delete_goal", needs_db, Arg<std::int64_t>{"id"}, delete_goal);
}

}  // namespace tavrine
