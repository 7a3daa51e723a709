#pragma once
// Rows of the investment and net-worth commands.
#include "lib/command_table.h"

namespace tavrine {

void register_holdings(CommandTable& table);
void register_holding_prices(CommandTable& table);
void register_portfolio(CommandTable& table);
void register_net_worth(CommandTable& table);

}  // namespace tavrine
