/*
 * Registers one synchronous command that hands back the application state's optional startup error
 * as a successful result.
 */
#include "commands/core/register.h"

namespace tavrine {

void register_startup_status(CommandTable& table) {
    table.sync("get_startup_status", needs_state,
               [](AppState& state) -> Result<std::optional<std::string>> { return state.startup_error(); });
}

}  // namespace tavrine
