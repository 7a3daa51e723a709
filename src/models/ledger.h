/*
 * Holds one ledger row and the table that gives its members their text keys.
 */
#pragma once
// One signed movement of an account's balance, as the ledger dialog shows it.
#include <cstdint>
#include <optional>
#include <string>

#include "models/record.h"

namespace tavrine {

struct AccountLedgerEntry {
    std::int64_t id = 0;
    std::int64_t account_id = 0;
    std::string txn_type;
    // Carries its own sign, so rows can be added up without looking at txn_type.
    double amount = 0;
    double balance_after = 0;
    // Optional together with reference_id, so a movement can stand without a reference. An id
    // alone does not say what kind of record it points to.
    std::optional<std::string> reference_type;
    std::optional<std::int64_t> reference_id;
    std::string txn_date;
};

template <>
struct RecordFields<AccountLedgerEntry> {
    static constexpr auto fields = std::make_tuple(
        field("id", &AccountLedgerEntry::id), field("account_id", &AccountLedgerEntry::account_id),
        field("txn_type", &AccountLedgerEntry::txn_type), field("amount", &AccountLedgerEntry::amount),
        field("balance_after", &AccountLedgerEntry::balance_after),
        field("reference_type", &AccountLedgerEntry::reference_type),
        field("reference_id", &AccountLedgerEntry::reference_id), field("txn_date", &AccountLedgerEntry::txn_date));
};

}  // namespace tavrine
