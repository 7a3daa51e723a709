#pragma once
// Rows of the investment and net-worth commands.
#include "commands/command_table.h"

namespace tavrine {

// Every row of the area, topic by topic (register.cpp).
void register_investments_commands(CommandTable& table);

void register_holdings(CommandTable& table);
void register_holding_prices(CommandTable& table);
void register_portfolio(CommandTable& table);
void register_net_worth(CommandTable& table);

}  // namespace tavrine
