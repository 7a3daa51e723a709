// Recording one income, expense or transfer: the row with its ledger rows and tags through the posting
// module, and an optional warranty, all in one database transaction.
#include "commands/accounts/posting.h"
#include "commands/accounts/register.h"
#include "commands/accounts/transaction_queries.h"
#include "commands/accounts/transaction_rows.h"
#include "commands/accounts/transaction_warranty.h"

namespace tavrine {

Result<model::Transaction> create_transaction(Db& db, const CreateTransactionPayload& payload) {
    TAV_TRY(check_transaction_payload(payload));
    TAV_ASSIGN(DbTransaction txn, DbTransaction::begin(db));
    TAV_ASSIGN(ResolvedTransaction resolved, resolve_transaction(db, payload));
    TAV_ASSIGN(const std::int64_t id, post_transaction(db, posting_from(db, std::move(resolved), payload.tags)));
    if (payload.warranty) {
        if (auto s = insert_transaction_warranty(db, id, *payload.warranty, payload.txn_date); !s)
            return with_lead("Failed to link warranty: ", s.error());
    }
    // Read inside the write: another program restoring the book between the commit and the read would
    // otherwise answer a row of the restored book, or none, for what was just written.
    TAV_ASSIGN(model::Transaction created, get_transaction_by_id(db, id));
    TAV_TRY(txn.commit());
    return created;
}

void register_transaction_create(CommandTable& table) {
    table.sync("create_transaction", needs_db, Arg<CreateTransactionPayload>{"payload"}, create_transaction);
}

}  // namespace tavrine
