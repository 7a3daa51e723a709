// Changing and removing a stored transaction. Every ledger row that refers to the transaction goes,
// whatever reference type it carries ("transaction", or "debt_draw"/"debt_payment" for the transactions
// the debt commands post), so an edited transaction is never counted twice and a deleted one leaves no
// money behind. Both run in one database transaction.
#include <algorithm>
#include <vector>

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

struct StoredSides {
    std::int64_t account_id;
    std::optional<std::int64_t> transfer_to_account_id;
};

Result<StoredSides> read_sides(Db& db, std::int64_t id) {
    auto stmt = db.prepare("SELECT account_id, transfer_to_account_id FROM transactions WHERE id = ?1");
    if (!stmt) return Error{"Transaction not found"};
    stmt->bind_all(id);
    auto row = stmt->step();
    if (!row || !*row || sqlite3_column_type(stmt->raw(), 0) != SQLITE_INTEGER) return Error{"Transaction not found"};
    return StoredSides{stmt->int64(0), stmt->opt_int64(1)};
}

// Accounts to rebuild: the listed ones in order, then any other account that lost rows; each once
// (a second rebuild of the same account changes nothing).
class AccountsToRebuild {
public:
    void add(std::optional<std::int64_t> id) {
        if (id && std::find(ids_.begin(), ids_.end(), *id) == ids_.end()) ids_.push_back(*id);
    }
    Status rebuild(Db& db) const {
        for (std::int64_t id : ids_) TAV_TRY(recompute_account_balance(db, id));
        return {};
    }

private:
    std::vector<std::int64_t> ids_;
};

Status post_updated_ledger_rows(Db& db, std::int64_t id, const ResolvedTransaction& resolved) {
    const TransactionRow& row = resolved.row;
    if (row.type != "transfer") {
        const bool income = row.type == "income";
        LedgerRow entry{row.account_id, income ? ledger_movement::kIncome : ledger_movement::kExpense,
                        income ? row.amount : negated(row.amount), ledger_reference::kTransaction, id, row.txn_date};
        if (auto r = insert_ledger_row(db, entry); !r) return ledger_row_error(r.take_error());
        return {};
    }
    const double converted =
        round2(get_exchange_rate(db, resolved.source_currency, *resolved.destination_currency) * row.amount);
    TAV_TRY(insert_ledger_row(db, LedgerRow{row.account_id, ledger_movement::kTransferOut, negated(row.amount),
                                            ledger_reference::kTransaction, id, row.txn_date}));
    TAV_TRY(insert_ledger_row(db, LedgerRow{*row.transfer_to_account_id, ledger_movement::kTransferIn, converted,
                                            ledger_reference::kTransaction, id, row.txn_date}));
    return {};
}

}  // namespace

Result<model::Transaction> update_transaction(Db& db, std::int64_t id, const UpdateTransactionPayload& payload) {
    TAV_TRY(check_transaction_payload(payload));
    TAV_ASSIGN(Transaction txn, Transaction::begin(db));
    TAV_ASSIGN(StoredSides old, read_sides(db, id));
    TAV_ASSIGN(std::vector<std::int64_t> lost_rows, delete_transaction_ledger_rows(db, id));
    TAV_ASSIGN(ResolvedTransaction resolved, resolve_transaction(db, payload));

    if (auto s = update_transaction_row(db, id, resolved.row); !s)
        return with_lead("Failed to update transaction: ", s.error());
    TAV_TRY(post_updated_ledger_rows(db, id, resolved));

    AccountsToRebuild accounts;
    accounts.add(old.account_id);
    accounts.add(old.transfer_to_account_id);
    accounts.add(resolved.row.account_id);
    accounts.add(resolved.row.transfer_to_account_id);
    for (std::int64_t account : lost_rows) accounts.add(account);
    TAV_TRY(accounts.rebuild(db));

    TAV_TRY(db.run("DELETE FROM transaction_tags WHERE transaction_id = ?1", id));
    TAV_TRY(link_transaction_tags(db, id, payload.tags));
    if (payload.warranty) TAV_TRY(replace_transaction_warranty(db, id, *payload.warranty, payload.txn_date));
    TAV_TRY(txn.commit());
    return get_transaction_by_id(db, id);
}

Status delete_transaction(Db& db, std::int64_t id) {
    TAV_ASSIGN(Transaction txn, Transaction::begin(db));
    TAV_ASSIGN(StoredSides old, read_sides(db, id));
    // The warranties stay, unlinked; a failure here is left to the foreign key of the row delete below.
    (void)db.run("UPDATE warranties SET transaction_id = NULL WHERE transaction_id = ?1", id);
    TAV_TRY(db.run("DELETE FROM transaction_tags WHERE transaction_id = ?1", id));
    TAV_ASSIGN(std::vector<std::int64_t> lost_rows, delete_transaction_ledger_rows(db, id));
    TAV_TRY(db.run("DELETE FROM transactions WHERE id = ?1", id));

    AccountsToRebuild accounts;
    accounts.add(old.account_id);
    accounts.add(old.transfer_to_account_id);
    for (std::int64_t account : lost_rows) accounts.add(account);
    TAV_TRY(accounts.rebuild(db));
    return txn.commit();
}

void register_transaction_update(CommandTable& table) {
    table.sync("update_transaction", needs_state, Arg<std::int64_t>{"id"}, Arg<UpdateTransactionPayload>{"payload"},
               [](AppState& state, std::int64_t id, const UpdateTransactionPayload& payload)
                   -> Result<model::Transaction> {
                   auto db = state.conn();
                   return update_transaction(*db, id, payload);
               });
    table.sync("delete_transaction", needs_state, Arg<std::int64_t>{"id"},
               [](AppState& state, std::int64_t id) -> Status {
                   auto db = state.conn();
                   return delete_transaction(*db, id);
               });
}

}  // namespace tavrine
