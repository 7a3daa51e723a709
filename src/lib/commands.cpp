// The one command table: every area adds its rows here.
#include "commands/accounts/register.h"
#include "commands/budgets/register.h"
#include "commands/core/register.h"
#include "commands/debts/register.h"
#include "commands/goals/register.h"
#include "commands/investments/register.h"
#include "commands/reports/register.h"
#include "lib/command_table.h"

namespace tavrine {

// Passes the same table by reference to one register function after another, so rows accumulate in
// the order of the calls. A new area needs its header included above and its own call here;
// without the call, nothing in this function adds its commands. The caller must keep the table
// alive throughout. An exception from one call skips those after it and leaves the table with
// whatever was added before.
void register_all_commands(CommandTable& table) {
    register_startup_status(table);
    register_settings(table);
    register_exchange_rates(table);
    register_pin(table);
    register_categories(table);
    register_payment_methods(table);
    register_payment_presets(table);
    register_csv_import(table);
    register_export_file(table);
    register_accounts(table);
    register_transaction_queries(table);
    register_transaction_create(table);
    register_transaction_update(table);
    register_debt_creation(table);
    register_debt_movements(table);
    register_debt_records(table);
    register_goals(table);
    register_goal_contributions(table);
    register_budgets(table);
    register_month_summary(table);
    register_bills(table);
    register_bill_payment(table);
    register_recurring_rules(table);
    register_recurring_processing(table);
    register_reminders(table);
    register_holdings(table);
    register_holding_prices(table);
    register_portfolio(table);
    register_net_worth(table);
    register_category_spending_report(table);
    register_income_expense_trend(table);
}

}  // namespace tavrine
