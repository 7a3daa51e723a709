#pragma once
// The account that pays a bill: the bill's own account whatever its type or state; for a bill without
// one, the active bank or cash account with the lowest id. The bill's amount is in that account's
// currency.
namespace tavrine {

inline constexpr const char* kDefaultPayingAccountSql =
    "SELECT id FROM accounts WHERE is_archived = 0 AND type IN ('bank', 'cash') ORDER BY id ASC LIMIT 1";

}  // namespace tavrine
