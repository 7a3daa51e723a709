#pragma once
// Rows of the application core's commands.
#include "commands/command_table.h"

namespace tavrine {

// Every row of the area, topic by topic (register.cpp).
void register_core_commands(CommandTable& table);

void register_startup_status(CommandTable& table);
void register_settings(CommandTable& table);
void register_exchange_rates(CommandTable& table);
void register_pin(CommandTable& table);
void register_book_changes(CommandTable& table);

}  // namespace tavrine
