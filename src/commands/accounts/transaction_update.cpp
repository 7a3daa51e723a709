// Changing and removing a stored transaction, through the posting module: every ledger row that refers
// to the transaction goes, whatever reference type it carries ("transaction", or "debt_draw"/"debt_payment"
// for the transactions the debt commands post), so an edited transaction is never counted twice and a
// deleted one leaves no money behind. An edit writes the new rows with the reference type the old ones
// carried, so a debt's transaction stays recognisable as one. A deleted bill payment leaves its bill
// unpaid unless another payment of it is recorded: the bill shows what the ledger holds. A transaction
// that a feature above posted keeps its money on an edit and takes that feature's record of it along when
// it is deleted (transaction_owners.h). Both run in one database transaction.
#include "commands/accounts/posting.h"
#include "commands/accounts/register.h"
#include "commands/accounts/transaction_queries.h"
#include "commands/accounts/transaction_rows.h"
#include "commands/accounts/transaction_warranty.h"
#include "db/row_reader.h"
#include "lib/money.h"

namespace tavrine {

namespace {

// The payment record of a bill goes with its transaction (bill_payments cascades); the bill is unpaid
// again unless another payment of it is recorded.
constexpr const char* kReleaseBillPayment =
    "UPDATE bills SET is_paid = 0 WHERE id = (SELECT bill_id FROM bill_payments WHERE transaction_id = ?1)"
    " AND NOT EXISTS (SELECT 1 FROM bill_payments o WHERE o.bill_id = bills.id AND o.transaction_id != ?1)";

// The producer the transaction's ledger rows name; an edit writes its new rows with the same one.
Result<std::string_view> stored_reference_type(Db& db, std::int64_t id) {
    TAV_ASSIGN(const std::optional<std::string> stored,
               db.query_opt_text("SELECT coalesce(max(reference_type), 'transaction') FROM account_ledger"
                                 " WHERE reference_type IN ('debt_draw', 'debt_payment') AND reference_id = ?1",
                                 id));
    if (stored == ledger_reference::kDebtDraw) return ledger_reference::kDebtDraw;
    if (stored == ledger_reference::kDebtPayment) return ledger_reference::kDebtPayment;
    return ledger_reference::kTransaction;
}

struct StoredMoney {
    std::int64_t account_id = 0;
    std::string type;
    double amount = 0;
    double base_amount = 0;
    double exchange_rate_used = 1;
};

Result<StoredMoney> read_stored_money(Db& db, std::int64_t id) {
    TAV_ASSIGN(Stmt stmt, db.prepare("SELECT account_id, type, amount, base_amount, exchange_rate_used"
                                     " FROM transactions WHERE id = ?1"));
    stmt.bind_all(id);
    TAV_ASSIGN(const bool found, stmt.step());
    if (!found) return Error{"Transaction not found"};
    StoredMoney m;
    std::optional<double> rate;
    RowReader r(stmt);
    TAV_TRY(r.int64(0, m.account_id).text(1, m.type).number(2, m.amount).number(3, m.base_amount)
                .opt_number(4, rate).status());
    m.exchange_rate_used = rate.value_or(1.0);
    return m;
}

// A transaction that an owner posted keeps the money it was posted with: a change of its amount, type or
// account is refused with the owner's text; otherwise its amount, base amount and rate stay as stored
// (a rate changed since is not applied), so the owner's figures and the ledger keep agreeing.
Status keep_owned_money(Db& db, const TransactionOwners& owners, std::int64_t id,
                        const UpdateTransactionPayload& payload, Posting& posting) {
    for (const TransactionOwner& owner : owners) {
        TAV_ASSIGN(const std::optional<std::string> refusal, owner.refuse_money_change(db, id));
        if (!refusal) continue;
        TAV_ASSIGN(const StoredMoney stored, read_stored_money(db, id));
        if (payload.account_id != stored.account_id || payload.type != stored.type ||
            round2(payload.amount) != stored.amount)
            return Error{*refusal};
        posting.row.amount = stored.amount;
        posting.row.base_amount = stored.base_amount;
        posting.row.exchange_rate_used = stored.exchange_rate_used;
        return {};
    }
    return {};
}

Result<model::Transaction> update_transaction(Db& db, const TransactionOwners& owners, std::int64_t id,
                                              const UpdateTransactionPayload& payload) {
    TAV_TRY(check_transaction_payload(payload));
    TAV_ASSIGN(DbTransaction txn, DbTransaction::begin(db));
    // The stored row is looked up first, so a missing one answers "Transaction not found" whatever the payload.
    if (!db.query_int64("SELECT id FROM transactions WHERE id = ?1", id)) return Error{"Transaction not found"};
    TAV_ASSIGN(ResolvedTransaction resolved, resolve_transaction(db, payload));
    Posting posting = posting_from(db, std::move(resolved), payload.tags);
    TAV_TRY(keep_owned_money(db, owners, id, payload, posting));
    TAV_ASSIGN(posting.reference_type, stored_reference_type(db, id));
    TAV_TRY(repost_transaction(db, id, posting));
    if (payload.warranty) TAV_TRY(replace_transaction_warranty(db, id, *payload.warranty, payload.txn_date));
    // Read inside the write, as creating does.
    TAV_ASSIGN(model::Transaction updated, get_transaction_by_id(db, id));
    TAV_TRY(txn.commit());
    return updated;
}

Status delete_transaction(Db& db, const TransactionOwners& owners, std::int64_t id) {
    TAV_ASSIGN(DbTransaction txn, DbTransaction::begin(db));
    TAV_TRY(db.run(kReleaseBillPayment, id));
    for (const TransactionOwner& owner : owners) TAV_TRY(owner.release(db, id));
    TAV_TRY(unpost_transaction(db, id));
    return txn.commit();
}

}  // namespace

void register_transaction_update(CommandTable& table, const TransactionOwners& owners) {
    table.sync("update_transaction", needs_db, Arg<std::int64_t>{"id"}, Arg<UpdateTransactionPayload>{"payload"},
               [owners](Db& db, std::int64_t id, const UpdateTransactionPayload& payload) {
                   return update_transaction(db, owners, id, payload);
               });
    table.sync("delete_transaction", needs_db, Arg<std::int64_t>{"id"},
               [owners](Db& db, std::int64_t id) { return delete_transaction(db, owners, id); });
}

}  // namespace tavrine
