#pragma once
// Rows of the maintenance commands: backups, restore and wipe, and the self-update.
#include "lib/command_table.h"

namespace tavrine {

void register_backups(CommandTable& table);
void register_restore(CommandTable& table);
void register_wipe(CommandTable& table);
void register_self_update(CommandTable& table);

}  // namespace tavrine
