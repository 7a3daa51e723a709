#pragma once
// Rows of the household lists: the shopping list and the warranties.
#include "lib/command_table.h"

namespace tavrine {

void register_shopping_list(CommandTable& table);
void register_warranties(CommandTable& table);

}  // namespace tavrine
