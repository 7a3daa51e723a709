#pragma once
// Rows of the report commands.
#include "commands/command_table.h"

namespace tavrine {

// Every row of the area, topic by topic (register.cpp).
void register_reports_commands(CommandTable& table);

void register_category_spending_report(CommandTable& table);
void register_income_expense_trend(CommandTable& table);

}  // namespace tavrine
