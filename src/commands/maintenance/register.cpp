// The rows of backups, restore, wipe and self-update, in the order the table lists them.
#include "commands/maintenance/register.h"

namespace tavrine {

void register_maintenance_commands(CommandTable& table) {
    register_backups(table);
    register_restore(table);
    register_wipe(table);
    register_self_update(table);
}

}  // namespace tavrine
