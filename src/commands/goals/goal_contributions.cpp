// A deposit to or a withdrawal from a goal: the contribution row, the saved amount moved (never below 0)
// and the reached flag raised once the target is met; one database transaction.
#include "commands/goals/goal_progress.h"
#include "commands/goals/goal_rows.h"
#include "commands/goals/register.h"
#include "lib/errors.h"

namespace tavrine {

namespace {

Result<Goal> read_goal(Db& db, std::int64_t id) {
    TAV_ASSIGN(Stmt stmt, db.prepare(std::string(kGoalColumns) + " WHERE id = ?1"));
    stmt.bind_all(id);
    TAV_ASSIGN(bool row, stmt.step());
    if (!row) return Error{Db::kNoRows};
    return read_goal_row(stmt);
}

// The contribution keeps the amount as sent, so a withdrawal beyond the saved amount is recorded in full.
// A contribution only ever raises the reached flag. One that would carry the saved amount past what fits
// is rolled back whole.
Result<Goal> contribute_to_goal(Db& db, const ContributeGoalPayload& p) {
    TAV_TRY(check_goal_amounts({p.amount}));
    TAV_ASSIGN(DbTransaction txn, DbTransaction::begin(db));
    TAV_TRY(db.run("INSERT INTO goal_contributions (goal_id, amount, note) VALUES (?1, ?2, ?3)", p.goal_id, p.amount,
                   p.note));
    TAV_TRY(db.run("UPDATE goals SET current_amount = MAX(0, current_amount + ?1) WHERE id = ?2", p.amount,
                   p.goal_id));
    TAV_ASSIGN(Goal goal, read_goal(db, p.goal_id));
    TAV_TRY(check_goal_amounts({goal.current_amount}));
    if (goal.is_reached == 0 && target_met(goal.target_amount, goal.current_amount)) {
        TAV_TRY(db.run("UPDATE goals SET is_reached = 1 WHERE id = ?1", p.goal_id));
        goal.is_reached = 1;
    }
    TAV_TRY(txn.commit());
    return goal;
}

}  // namespace

void register_goal_contributions(CommandTable& table) {
    table.sync("contribute_to_goal", needs_db, Arg<ContributeGoalPayload>{"payload"}, contribute_to_goal);
}

}  // namespace tavrine
