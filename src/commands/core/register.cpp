// The rows of application core, in the order the table lists them.
#include "commands/core/register.h"

namespace tavrine {

void register_core_commands(CommandTable& table) {
    register_startup_status(table);
    register_settings(table);
    register_exchange_rates(table);
    register_pin(table);
    register_book_changes(table);
}

}  // namespace tavrine
