// The one command table: every area adds its rows through its own register function.
#include "app/commands.h"

#include "commands/accounts/register.h"
#include "commands/budgets/register.h"
#include "commands/core/register.h"
#include "commands/debts/register.h"
#include "commands/goals/register.h"
#include "commands/investments/register.h"
#include "commands/lists/register.h"
#include "commands/maintenance/register.h"
#include "commands/reports/register.h"

namespace tavrine {

// Fills the caller's table, which must be complete before calls are dispatched and must outlive
// the dispatcher: that keeps a reference to the table, and its queued jobs hold pointers to
// entries.
void register_all_commands(CommandTable& table) {
    register_core_commands(table);
    // The accounts commands get the debt transaction owner passed in here.
    register_accounts_commands(table, {debt_transaction_owner()});
    register_debts_commands(table);
    register_goals_commands(table);
    register_budgets_commands(table);
    register_investments_commands(table);
    register_reports_commands(table);
    register_maintenance_commands(table);
    register_lists_commands(table);
}

}  // namespace tavrine
