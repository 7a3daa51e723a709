#pragma once
// Rows of the debt commands.
#include "commands/command_table.h"

namespace tavrine {

// Every row of the area, topic by topic (register.cpp).
void register_debts_commands(CommandTable& table);

void register_debt_creation(CommandTable& table);
void register_debt_movements(CommandTable& table);
void register_debt_records(CommandTable& table);

}  // namespace tavrine
