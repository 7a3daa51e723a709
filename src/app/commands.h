#pragma once
// The one command table of the program, made of every area's rows.
#include "commands/command_table.h"

namespace tavrine {

void register_all_commands(CommandTable& table);

}  // namespace tavrine
