#pragma once
// Rows of the budgets, bills and recurring-rules commands.
#include "commands/command_table.h"

namespace tavrine {

// Every row of the area, topic by topic (register.cpp).
void register_budgets_commands(CommandTable& table);

void register_budgets(CommandTable& table);
void register_month_summary(CommandTable& table);
void register_bills(CommandTable& table);
void register_bill_payment(CommandTable& table);
void register_recurring_rules(CommandTable& table);
void register_recurring_processing(CommandTable& table);
void register_reminders(CommandTable& table);

}  // namespace tavrine
