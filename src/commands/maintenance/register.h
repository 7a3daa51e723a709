#pragma once
// Rows of the maintenance commands: backups, restore and wipe, and the self-update.
#include "commands/command_table.h"

namespace tavrine {

// Every row of the area, topic by topic (register.cpp).
void register_maintenance_commands(CommandTable& table);

void register_backups(CommandTable& table);
void register_restore(CommandTable& table);
void register_wipe(CommandTable& table);
void register_self_update(CommandTable& table);

}  // namespace tavrine
