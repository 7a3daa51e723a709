#pragma once
// Rows of the household lists: the shopping list and the warranties.
#include "commands/command_table.h"

namespace tavrine {

// Every row of the area, topic by topic (register.cpp).
void register_lists_commands(CommandTable& table);

void register_shopping_list(CommandTable& table);
void register_warranties(CommandTable& table);

}  // namespace tavrine
