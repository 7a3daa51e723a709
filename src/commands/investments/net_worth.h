#pragma once
// The net-worth calculation shared by the summary command and the two snapshot writers.
#include "models/net_worth.h"
#include "db/database.h"
#include "lib/result.h"

namespace tavrine {

// Non-archived accounts by type (investment accounts count through their holdings), non-archived
// holdings, minus the balances of active debts; every figure in the base currency, rounded per item
// before it is summed. Fails when the accounts or holdings cannot be read at all.
Result<NetWorthSummary> compute_net_worth_summary(Db& db);

}  // namespace tavrine
