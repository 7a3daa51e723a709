#pragma once
// Rows of the budgets, bills and recurring-rules commands.
#include "lib/command_table.h"

namespace tavrine {

void register_budgets(CommandTable& table);
void register_month_summary(CommandTable& table);
void register_bills(CommandTable& table);
void register_bill_payment(CommandTable& table);

}  // namespace tavrine
