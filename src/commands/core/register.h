#pragma once
// Rows of the application core's commands.
#include "commands/command_table.h"

namespace tavrine {

void register_startup_status(CommandTable& table);
void register_settings(CommandTable& table);
void register_exchange_rates(CommandTable& table);
void register_pin(CommandTable& table);

}  // namespace tavrine
