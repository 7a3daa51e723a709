// The debt records apart from money: the list, one debt's history, editing the stored figures and deleting
// a debt with its history. None of these touches an account, a transaction or the ledger.
#include <vector>

#include "models/debt.h"
#include "commands/debts/debt_rules.h"
#include "commands/debts/register.h"
#include "db/row_reader.h"
#include "lib/errors.h"
#include "lib/money.h"
#include "db/row_found.h"

namespace tavrine {

namespace {

// A row that cannot be read (a NULL where the record needs a value, a value of another kind) is left
// out and the others are listed; a failing statement fails the list, so a partial one is never shown
// as whole.
template <class Item, class ReadRow>
Result<std::vector<Item>> list_readable_rows(Stmt& stmt, ReadRow read_row) {
    std::vector<Item> out;
    while (true) {
        TAV_ASSIGN(bool row, stmt.step());
        if (!row) break;
        Item item;
        if (read_row(stmt, item)) out.push_back(std::move(item));
    }
    return out;
}

Result<std::vector<DebtItem>> get_debts(Db& db) {
    TAV_ASSIGN(Stmt stmt, db.prepare("SELECT id, name, principal, current_balance, total_borrowed, total_paid,"
                                     " debt_type, interest_rate, due_date, min_payment, account_id, notes, is_active"
                                     " FROM debts ORDER BY is_active DESC, id DESC"));
    return list_readable_rows<DebtItem>(stmt, [](const Stmt& s, DebtItem& d) {
        std::optional<double> borrowed, paid, min_payment;
        std::optional<std::string> type;
        RowReader r(s);
        r.int64(0, d.id).text(1, d.name).number(2, d.principal).number(3, d.current_balance);
        r.opt_number(4, borrowed).opt_number(5, paid).opt_text(6, type).number(7, d.interest_rate);
        r.opt_text(8, d.due_date).opt_number(9, min_payment).opt_int64(10, d.account_id).opt_text(11, d.notes);
        r.int64(12, d.is_active);
        d.total_borrowed = borrowed.value_or(0.0);
        d.total_paid = paid.value_or(0.0);
        d.debt_type = type.value_or("personal_loan");
        d.min_payment = min_payment.value_or(0.0);
        return r.status().ok();
    });
}

Result<std::vector<DebtTransactionItem>> get_debt_transactions(Db& db, std::int64_t debt_id) {
    TAV_ASSIGN(Stmt stmt, db.prepare("SELECT dt.id, dt.debt_id, dt.txn_type, dt.amount, dt.txn_date, dt.account_id,"
                                     " a.name, dt.category_id, c.name, dt.notes, dt.created_at"
                                     " FROM debt_transactions dt"
                                     " LEFT JOIN accounts a ON dt.account_id = a.id"
                                     " LEFT JOIN categories c ON dt.category_id = c.id"
                                     " WHERE dt.debt_id = ?1 ORDER BY dt.txn_date DESC, dt.id DESC"));
    stmt.bind_all(debt_id);
    return list_readable_rows<DebtTransactionItem>(stmt, [](const Stmt& s, DebtTransactionItem& t) {
        std::optional<std::string> created_at;
        RowReader r(s);
        r.int64(0, t.id).int64(1, t.debt_id).text(2, t.txn_type).number(3, t.amount).text(4, t.txn_date);
        r.opt_int64(5, t.account_id).opt_text(6, t.account_name).opt_int64(7, t.category_id);
        r.opt_text(8, t.category_name).opt_text(9, t.notes).opt_text(10, created_at);
        t.created_at = created_at.value_or("");
        return r.status().ok();
    });
}

// Overwrites the stored figures as the page sends them; no history row, no account moves.
Status update_debt(Db& db, std::int64_t id, const UpdateDebtPayload& p) {
    const std::string name(trim_white_space(p.name));
    if (name.empty()) return Error{"Debt name is required"};
    for (double amount : {p.principal, p.current_balance, p.total_borrowed.value_or(0.0), p.total_paid.value_or(0.0),
                          p.min_payment.value_or(0.0)})
        TAV_TRY(debt_rules::check_fits(amount));
    const double principal = round2(p.principal);
    TAV_TRY(db.run("UPDATE debts SET name = ?1, principal = ?2, current_balance = ?3, total_borrowed = ?4,"
                  " total_paid = ?5, debt_type = ?6, interest_rate = ?7, due_date = ?8, min_payment = ?9,"
                  " account_id = ?10, notes = ?11, is_active = ?12 WHERE id = ?13",
                  name, principal, round2(p.current_balance), p.total_borrowed.value_or(principal),
                  p.total_paid.value_or(0.0), p.debt_type.value_or("personal_loan"), p.interest_rate,
                  debt_rules::trimmed(p.due_date), p.min_payment.value_or(0.0), p.account_id,
                  debt_rules::trimmed(p.notes), p.is_active, id));
    return row_was_there(db, "Debt");
}

// The history goes with the debt, in one database transaction, so a debt that cannot be deleted keeps
// its history. What its draws and repayments posted to accounts stays.
Status delete_debt(Db& db, std::int64_t id) {
    TAV_ASSIGN(DbTransaction txn, DbTransaction::begin(db));
    // The cascade of the debt's delete removes whatever this leaves behind.
    (void)db.run("DELETE FROM debt_transactions WHERE debt_id = ?1", id);
    TAV_TRY(db.run("DELETE FROM debts WHERE id = ?1", id));
    TAV_TRY(row_was_there(db, "Debt"));
    return txn.commit();
}

}  // namespace

void register_debt_records(CommandTable& table) {
    table.sync("get_debts", needs_db, get_debts);
    table.sync("get_debt_transactions", needs_db, Arg<std::int64_t>{"debtId"}, get_debt_transactions);
    table.sync("update_debt", needs_db, Arg<std::int64_t>{"id"}, Arg<UpdateDebtPayload>{"payload"}, update_debt);
    table.refuse_duplicate_keys("update_debt");
    table.sync("delete_debt", needs_db, Arg<std::int64_t>{"id"}, delete_debt);
}

}  // namespace tavrine
