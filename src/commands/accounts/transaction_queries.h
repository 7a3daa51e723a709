#pragma once
// The read paths over transactions: one joined record by id (answered by every command that writes a
// transaction), the streamed list under a filter, and the tags.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "db/database.h"
#include "lib/result.h"
#include "commands/accounts/record_table.h"
#include "models/tag.h"
#include "models/transaction.h"

namespace tavrine {

// Runs on the caller's connection (already locked) and takes no lock of its own. A missing id fails
// with "Failed to fetch transaction: Query returned no rows".
Result<model::Transaction> get_transaction_by_id(Db& db, std::int64_t id);

// Every transaction the filter admits, latest date first, then highest id first, written row by row
// straight into one table (record_table.h) while the statement steps.
Result<PrewrittenJson> list_transactions(Db& db, const TransactionFilter& filter);

class SqlConditions;
using TransactionTable = RecordTable<model::Transaction>;

// A table for the transactions `where` admits, its text reserved for as many as the book may hold, with
// `leading_members` before its own (see RecordTable).
TransactionTable transaction_table(Db& db, const SqlConditions& where, std::string_view leading_members = {});

// Adds every transaction `where` admits (conditions over t, a and c) to `out`, in the list's order;
// `written_ids` (when given) receives the id of every row written, in order.
Status write_transaction_rows(Db& db, const SqlConditions& where, TransactionTable& out,
                              std::vector<std::int64_t>* written_ids = nullptr);

Result<std::vector<Tag>> list_tags(Db& db);

}  // namespace tavrine
