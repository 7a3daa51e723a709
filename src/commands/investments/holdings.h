#pragma once
// The holding list with its computed values, shared by the holding commands and the portfolio summary.
#include <vector>

#include "models/holding.h"
#include "db/database.h"
#include "lib/result.h"

namespace tavrine {

// Every holding whose account exists, archived ones last, each with its values in its own and in the
// base currency. Fails only when the select cannot be prepared; an unreadable row is left out, and an
// error while stepping ends the list there.
Result<std::vector<InvestmentHolding>> list_holdings(Db& db);

}  // namespace tavrine
