// Changing and removing a stored transaction, through the posting module: every ledger row that refers
// to the transaction goes, whatever reference type it carries ("transaction", or "debt_draw"/"debt_payment"
// for the transactions the debt commands post), so an edited transaction is never counted twice and a
// deleted one leaves no money behind. A deleted bill payment leaves its bill unpaid unless another payment
// of it is recorded: the bill shows what the ledger holds. Both run in one database transaction.
#include "commands/accounts/posting.h"
#include "commands/accounts/register.h"
#include "commands/accounts/transaction_queries.h"
#include "commands/accounts/transaction_rows.h"
#include "commands/accounts/transaction_warranty.h"
#include "commands/budgets/bill_payment_lookup.h"

namespace tavrine {

Result<model::Transaction> update_transaction(Db& db, std::int64_t id, const UpdateTransactionPayload& payload) {
    TAV_TRY(check_transaction_payload(payload));
    TAV_ASSIGN(DbTransaction txn, DbTransaction::begin(db));
    // The stored row is looked up first, so a missing one answers "Transaction not found" whatever the payload.
    if (!db.query_int64("SELECT id FROM transactions WHERE id = ?1", id)) return Error{"Transaction not found"};
    TAV_ASSIGN(ResolvedTransaction resolved, resolve_transaction(db, payload));
    TAV_TRY(repost_transaction(db, id, posting_from(db, std::move(resolved), payload.tags)));
    if (payload.warranty) TAV_TRY(replace_transaction_warranty(db, id, *payload.warranty, payload.txn_date));
    // Read inside the write, as creating does.
    TAV_ASSIGN(model::Transaction updated, get_transaction_by_id(db, id));
    TAV_TRY(txn.commit());
    return updated;
}

Status delete_transaction(Db& db, std::int64_t id) {
    TAV_ASSIGN(DbTransaction txn, DbTransaction::begin(db));
    TAV_TRY(release_bill_payment(db, id));
    TAV_TRY(unpost_transaction(db, id));
    return txn.commit();
}

void register_transaction_update(CommandTable& table) {
    table.sync("update_transaction", needs_db, Arg<std::int64_t>{"id"}, Arg<UpdateTransactionPayload>{"payload"},
               update_transaction);
    table.sync("delete_transaction", needs_db, Arg<std::int64_t>{"id"}, delete_transaction);
}

}  // namespace tavrine
