#pragma once
// Rows of the application core's commands.
#include "lib/command_table.h"

namespace tavrine {

void register_startup_status(CommandTable& table);

}  // namespace tavrine
