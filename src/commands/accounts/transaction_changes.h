#pragma once
// What changed in the transaction list since a reader's last answer, so that a page holding 100,000
// transactions re-loads only the rows a write touched. The connection's journal (transaction_journal.h)
// notes what each write touched; when it starts afresh (a new epoch), a reader whose cursor names an
// older epoch gets the whole list again.
#include <cstdint>
#include <optional>

#include "db/book_state.h"
#include "db/database.h"
#include "lib/result.h"
#include "models/record.h"
#include "models/transaction.h"

namespace tavrine {

// Without a cursor, or with one the journal can no longer answer: every row the filter admits
// (`"full":true`). Otherwise the rows the filter admits that changed after the cursor, and the ids of
// changed rows it no longer admits (deleted, or edited out of the filter). The rows are those of a table
// of transactions (record_table.h) inside the record, latest date first, then highest id first:
//   {"epoch":E,"seq":S,"full":bool,"fields":[...],"rows":[[...],...],"shared":{"2":["Wallet",...]},
//    "removed":[ids]}
// The list read ahead (prepare_transaction_list) is kept in `book`.
Result<PrewrittenJson> transaction_changes(Db& db, BookState& book, const TransactionFilter& filter,
                                           const std::optional<TransactionCursor>& since);

// Writes the whole unfiltered list ahead, while the window is still starting, so that the page's first
// load of it finds the answer ready. The next unfiltered read without a cursor takes it, and answers it
// only if the journal has not moved since (otherwise it reads afresh).
Status prepare_transaction_list(Db& db, BookState& book);

}  // namespace tavrine

