#pragma once
// A transaction that a feature above accounts posted (a debt's draw or repayment) belongs to that feature
// as well as to its account. The feature hands accounts what its transactions need when the command table
// is built (app/commands.cpp), so this area never includes the areas above it:
//
//   - an edit may change the transaction's date, note, category, tags, payment type and confirmed flag,
//     but not its money (amount, type, account): the owner's figures count exactly that money;
//   - deleting the transaction takes away, in the same database transaction, what the owner recorded of
//     it, so the owner's figures are as if the transaction had never been posted.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "db/database.h"
#include "lib/result.h"

namespace tavrine {

struct TransactionOwner {
    // When `transaction_id` is one of this owner's: the text that refuses a change of its money, naming
    // the owner and saying what to do instead. Nothing when it is not.
    Result<std::optional<std::string>> (*refuse_money_change)(Db& db, std::int64_t transaction_id);
    // Runs inside the delete's database transaction, before the transaction goes; nothing when it is not
    // one of this owner's.
    Status (*release)(Db& db, std::int64_t transaction_id);
};

using TransactionOwners = std::vector<TransactionOwner>;

}  // namespace tavrine
