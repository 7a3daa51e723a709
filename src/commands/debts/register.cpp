// The rows of debts, in the order the table lists them.
#include "commands/debts/register.h"

namespace tavrine {

void register_debts_commands(CommandTable& table) {
    register_debt_creation(table);
    register_debt_movements(table);
    register_debt_records(table);
    register_debt_links(table);
}

}  // namespace tavrine
