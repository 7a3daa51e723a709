#pragma once
// Rows of the savings-goal commands.
#include "commands/command_table.h"

namespace tavrine {

// Every row of the area, topic by topic (register.cpp).
void register_goals_commands(CommandTable& table);

void register_goals(CommandTable& table);
void register_goal_contributions(CommandTable& table);

}  // namespace tavrine
