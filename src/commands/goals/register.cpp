// The rows of savings goals, in the order the table lists them.
#include "commands/goals/register.h"

namespace tavrine {

void register_goals_commands(CommandTable& table) {
    register_goals(table);
    register_goal_contributions(table);
}

}  // namespace tavrine
