#pragma once
// The read paths over transactions: one joined record by id (answered by every command that writes a
// transaction), the streamed list under a filter, and the tags.
#include <cstdint>
#include <string>
#include <vector>

#include "db/database.h"
#include "lib/result.h"
#include "commands/accounts/transaction_json.h"
#include "models/tag.h"
#include "models/transaction.h"

namespace tavrine {

// Runs on the caller's connection (already locked) and takes no lock of its own. A missing id fails
// with "Failed to fetch transaction: Query returned no rows".
Result<model::Transaction> get_transaction_by_id(Db& db, std::int64_t id);

// Every transaction the filter admits, latest date first, then highest id first, written row by row
// straight into JSON while the statement steps (no list of records is built first).
Result<PrewrittenJson> list_transactions(Db& db, const TransactionFilter& filter);

// The same list under any conditions over t, a and c, as objects or as arrays of values in field order;
// `written_ids` (when given) receives the id of every row written, in order. Arrays write the texts of
// the fields `shared` takes (when given) as indexes into it.
enum class TransactionRowShape { Objects, Arrays };
class SqlConditions;
class SharedTexts;
Result<PrewrittenJson> write_transaction_rows(Db& db, const SqlConditions& where, TransactionRowShape shape,
                                              std::vector<std::int64_t>* written_ids = nullptr,
                                              SharedTexts* shared = nullptr);

Result<std::vector<Tag>> list_tags(Db& db);

}  // namespace tavrine
