#pragma once
// The warranty that a transaction payload may carry for the purchased item. A warranty whose item name
// is blank is not recorded (and is no error); without a purchase date it takes the transaction's date.
#include <cstdint>
#include <string>

#include "db/database.h"
#include "lib/result.h"
#include "models/transaction.h"

namespace tavrine {

// A new warranty linked to the transaction; the database's own error text.
Status insert_transaction_warranty(Db& db, std::int64_t transaction_id, const CreateWarrantyPayload& warranty,
                                   const std::string& txn_date);

// Changes the first warranty linked to the transaction in place, or links a new one when there is none,
// failing with "Failed to update warranty: " or "Failed to insert warranty: " and the database's text.
Status replace_transaction_warranty(Db& db, std::int64_t transaction_id, const CreateWarrantyPayload& warranty,
                                    const std::string& txn_date);

}  // namespace tavrine
