// The rows of budgets, bills, recurring rules and reminders, in the order the table lists them.
#include "commands/budgets/register.h"

namespace tavrine {

void register_budgets_commands(CommandTable& table) {
    register_budgets(table);
    register_month_summary(table);
    register_bills(table);
    register_bill_payment(table);
    register_recurring_rules(table);
    register_recurring_processing(table);
    register_reminders(table);
}

}  // namespace tavrine
