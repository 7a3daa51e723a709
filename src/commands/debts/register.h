#pragma once
// Rows of the debt commands.
#include "lib/command_table.h"

namespace tavrine {

void register_debt_creation(CommandTable& table);
void register_debt_movements(CommandTable& table);
void register_debt_records(CommandTable& table);

}  // namespace tavrine
