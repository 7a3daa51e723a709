// The rows of shopping list and warranties, in the order the table lists them.
#include "commands/lists/register.h"

namespace tavrine {

void register_lists_commands(CommandTable& table) {
    register_shopping_list(table);
    register_warranties(table);
}

}  // namespace tavrine
