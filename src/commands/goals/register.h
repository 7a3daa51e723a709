#pragma once
// Rows of the savings-goal commands.
#include "lib/command_table.h"

namespace tavrine {

void register_goals(CommandTable& table);
void register_goal_contributions(CommandTable& table);

}  // namespace tavrine
