// Recording one income, expense or transfer: the row, its signed ledger rows with the balances rebuilt,
// its tags and an optional warranty, all in one database transaction.
#include "commands/accounts/ledger.h"
#include "commands/accounts/register.h"
#include "commands/accounts/transaction_queries.h"
#include "commands/accounts/transaction_rows.h"
#include "commands/accounts/transaction_warranty.h"
#include "commands/core/currency_conversion.h"
#include "lib/errors.h"
#include "lib/money.h"

namespace tavrine {

namespace {

// Writes the ledger rows of a new transaction and rebuilds each account after its row.
Status post_new_ledger_rows(Db& db, std::int64_t id, const ResolvedTransaction& resolved) {
    const TransactionRow& row = resolved.row;
    if (row.type != "transfer") {
        const bool income = row.type == "income";
        LedgerRow entry{row.account_id, income ? ledger_movement::kIncome : ledger_movement::kExpense,
                        income ? row.amount : negated(row.amount), ledger_reference::kTransaction, id, row.txn_date};
        if (auto r = insert_ledger_row(db, entry); !r) return ledger_row_error(r.take_error());
        TAV_TRY(recompute_account_balance(db, row.account_id));
        return {};
    }
    const std::int64_t destination = *row.transfer_to_account_id;
    const double converted =
        round2(get_exchange_rate(db, resolved.source_currency, *resolved.destination_currency) * row.amount);
    LedgerRow out{row.account_id, ledger_movement::kTransferOut, negated(row.amount), ledger_reference::kTransaction, id,
                  row.txn_date};
    if (auto r = insert_ledger_row(db, out); !r)
        return with_lead("Failed to insert source transfer ledger row: ", r.error());
    TAV_TRY(recompute_account_balance(db, row.account_id));
    LedgerRow in{destination, ledger_movement::kTransferIn, converted, ledger_reference::kTransaction, id,
                 row.txn_date};
    if (auto r = insert_ledger_row(db, in); !r)
        return with_lead("Failed to insert destination transfer ledger row: ", r.error());
    TAV_TRY(recompute_account_balance(db, destination));
    return {};
}

}  // namespace

Result<model::Transaction> create_transaction(Db& db, const CreateTransactionPayload& payload) {
    TAV_TRY(check_transaction_payload(payload));
    TAV_ASSIGN(Transaction txn, Transaction::begin(db));
    TAV_ASSIGN(ResolvedTransaction resolved, resolve_transaction(db, payload));

    auto inserted = insert_transaction_row(db, resolved.row);
    if (!inserted) return with_lead("Failed to insert transaction: ", inserted.error());
    const std::int64_t id = *inserted;

    TAV_TRY(post_new_ledger_rows(db, id, resolved));
    TAV_TRY(link_transaction_tags(db, id, payload.tags));
    if (payload.warranty) {
        if (auto s = insert_transaction_warranty(db, id, *payload.warranty, payload.txn_date); !s)
            return with_lead("Failed to link warranty: ", s.error());
    }
    TAV_TRY(txn.commit());
    return get_transaction_by_id(db, id);
}

void register_transaction_create(CommandTable& table) {
    table.sync("create_transaction", needs_state, Arg<CreateTransactionPayload>{"payload"},
               [](AppState& state, const CreateTransactionPayload& payload) -> Result<model::Transaction> {
                   auto db = state.conn();
                   return create_transaction(*db, payload);
               });
}

}  // namespace tavrine
