#pragma once
// Rows of the report commands.
#include "lib/command_table.h"

namespace tavrine {

void register_category_spending_report(CommandTable& table);
void register_income_expense_trend(CommandTable& table);

}  // namespace tavrine
