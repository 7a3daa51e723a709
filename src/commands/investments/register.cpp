// The rows of holdings, prices, portfolio and net worth, in the order the table lists them.
#include "commands/investments/register.h"

namespace tavrine {

void register_investments_commands(CommandTable& table) {
    register_holdings(table);
    register_holding_prices(table);
    register_portfolio(table);
    register_net_worth(table);
}

}  // namespace tavrine
