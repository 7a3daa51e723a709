#include "commands/maintenance/restore_rows.h"

#include <string>
#include <vector>

#include "commands/accounts/ledger.h"
#include "db/row_reader.h"
#include "lib/money.h"

namespace tavrine {

namespace {

// The first row (its id, and the id it refers to) whose reference does not resolve; the sentence is
// `before` + row id + `between` + referred id + ", which does not exist".
struct Reference {
    const char* sql;
    const char* before;
    const char* between;
};

constexpr Reference kReferences[] = {
    {"SELECT t.id, t.account_id FROM transactions t"
     " WHERE NOT EXISTS (SELECT 1 FROM accounts a WHERE a.id = t.account_id) LIMIT 1",
     "the transaction ", " belongs to the account "},
    {"SELECT t.id, t.transfer_to_account_id FROM transactions t WHERE t.transfer_to_account_id IS NOT NULL"
     " AND NOT EXISTS (SELECT 1 FROM accounts a WHERE a.id = t.transfer_to_account_id) LIMIT 1",
     "the transaction ", " moves money into the account "},
    {"SELECT l.id, l.account_id FROM account_ledger l"
     " WHERE NOT EXISTS (SELECT 1 FROM accounts a WHERE a.id = l.account_id) LIMIT 1",
     "the ledger row ", " belongs to the account "},
    {"SELECT l.id, l.reference_id FROM account_ledger l"
     " WHERE l.reference_type IN ('transaction', 'debt_draw', 'debt_payment')"
     " AND NOT EXISTS (SELECT 1 FROM transactions t WHERE t.id = l.reference_id) LIMIT 1",
     "the ledger row ", " belongs to the transaction "},
    {"SELECT g.tag_id, g.transaction_id FROM transaction_tags g"
     " WHERE NOT EXISTS (SELECT 1 FROM transactions t WHERE t.id = g.transaction_id) LIMIT 1",
     "a link of the tag ", " names the transaction "},
};

// The columns whose writers refuse an amount past fits_in_money. Figures that only add up what was
// written (a debt's balance, a ledger row's running balance) may lie beyond it and are not listed.
struct MoneyColumn {
    const char* table;
    const char* column;
};

constexpr MoneyColumn kMoneyColumns[] = {
    {"accounts", "opening_balance"},
    {"accounts", "current_balance"},
    {"transactions", "amount"},
    {"transactions", "base_amount"},
    {"account_ledger", "amount"},
    {"bills", "amount"},
    {"budgets", "amount"},
    {"debts", "principal"},
    {"debts", "min_payment"},
    {"debt_transactions", "amount"},
    {"goals", "target_amount"},
    {"goals", "current_amount"},
    {"goal_contributions", "amount"},
    {"investment_holdings", "avg_buy_price"},
    {"investment_holdings", "last_price"},
    {"investment_price_history", "price"},
    {"recurring_rules", "amount"},
};

std::string id_text(const Stmt& stmt, int col) { return stmt.is_null(col) ? "none" : stmt.text(col); }

// The first row of `column` past the bound, as "the column t.c of the row 3 holds 1.0e+300, ...".
Status check_money_column(Db& db, const MoneyColumn& c) {
    // The names come from the table above, never from the file.
    const std::string sql = std::string("SELECT id, ") + c.column + " FROM " + c.table + " WHERE abs(" + c.column +
                            ") > ?1 LIMIT 1";
    TAV_ASSIGN(Stmt stmt, db.prepare_once(sql));
    stmt.bind_all(kMaxMoney);
    TAV_ASSIGN(const bool found, stmt.step());
    if (!found) return {};
    return Error{std::string("the column ") + c.table + "." + c.column + " of the row " + id_text(stmt, 0) +
                 " holds " + stmt.text(1) + ", more than any amount may be"};
}

Result<std::vector<std::int64_t>> account_ids(Db& db) {
    TAV_ASSIGN(Stmt stmt, db.prepare("SELECT id FROM accounts ORDER BY id"));
    std::vector<std::int64_t> ids;
    while (true) {
        TAV_ASSIGN(const bool row, stmt.step());
        if (!row) return ids;
        TAV_ASSIGN(const std::int64_t id, column_int64(stmt, 0));
        ids.push_back(id);
    }
}

}  // namespace

Status check_references(Db& db) {
    for (const Reference& r : kReferences) {
        TAV_ASSIGN(Stmt stmt, db.prepare_once(r.sql));
        TAV_ASSIGN(const bool found, stmt.step());
        if (found)
            return Error{r.before + id_text(stmt, 0) + r.between + id_text(stmt, 1) + ", which does not exist"};
    }
    return {};
}

Status check_money_figures(Db& db) {
    for (const MoneyColumn& c : kMoneyColumns) TAV_TRY(check_money_column(db, c));
    return {};
}

Status rebuild_balances(Db& db) {
    TAV_ASSIGN(DbTransaction txn, DbTransaction::begin(db));
    TAV_ASSIGN(const std::vector<std::int64_t> ids, account_ids(db));
    for (const std::int64_t id : ids) {
        TAV_ASSIGN(const double balance, recompute_account_balance(db, id));
        if (fits_in_money(balance)) continue;
        TAV_ASSIGN(const auto stored, db.query_opt_text("SELECT current_balance FROM accounts WHERE id = ?1", id));
        return Error{"the ledger of the account " + std::to_string(id) + " adds up to " + stored.value_or("") +
                     ", more than any balance may be"};
    }
    return txn.commit();
}

}  // namespace tavrine
