// The transactions a debt's draws and repayments posted, seen from the Transactions page. Such a
// transaction is linked to its movement (debt_transactions.transaction_id):
//
//   - its money (amount, type, account) cannot be changed there, since the debt counts exactly that money;
//     the user deletes it and records the movement again on the Debts page;
//   - deleting it removes the movement in the same write, and the debt's balance, totals and state are
//     as if the movement had never been made.
//
// "As if never made" is measured on the debt's history: the movements are replayed in the order they were
// recorded, once with and once without this one, and the difference between the two is taken off the
// stored figures. A repayment beyond the balance therefore gives back only what it lowered the balance
// by, and an edit of the debt's figures since (which writes no history) is kept.
#include <algorithm>
#include <utility>

#include "commands/debts/debt_rules.h"
#include "commands/debts/register.h"
#include "db/row_reader.h"
#include "lib/money.h"
#include "models/debt.h"

namespace tavrine {

namespace {

struct LinkedMovement {
    std::int64_t id = 0;
    TransactionDebt debt;
    double amount = 0;
};

Result<std::optional<LinkedMovement>> linked_movement(Db& db, std::int64_t transaction_id) {
    TAV_ASSIGN(Stmt stmt, db.prepare("SELECT dt.id, dt.debt_id, d.name, dt.txn_type, dt.amount"
                                     " FROM debt_transactions dt JOIN debts d ON d.id = dt.debt_id"
                                     " WHERE dt.transaction_id = ?1"));
    stmt.bind_all(transaction_id);
    TAV_ASSIGN(const bool found, stmt.step());
    if (!found) return std::optional<LinkedMovement>{};
    LinkedMovement m;
    RowReader r(stmt);
    TAV_TRY(r.int64(0, m.id).int64(1, m.debt.debt_id).text(2, m.debt.debt_name).text(3, m.debt.txn_type)
                .number(4, m.amount).status());
    return std::optional<LinkedMovement>{std::move(m)};
}

// What a debt's history adds up to, from a debt with nothing drawn.
struct Replayed {
    double balance = 0;
    double borrowed = 0;
    double paid = 0;
    bool active = true;
};

// The debt's history in the order it was recorded, replayed with the movement `left_out` or without it.
Result<std::pair<Replayed, Replayed>> replay_with_and_without(Db& db, std::int64_t debt_id, std::int64_t left_out) {
    TAV_ASSIGN(Stmt stmt, db.prepare("SELECT id, txn_type, amount FROM debt_transactions WHERE debt_id = ?1 ORDER BY id"));
    stmt.bind_all(debt_id);
    Replayed with, without;
    while (true) {
        TAV_ASSIGN(const bool row, stmt.step());
        if (!row) break;
        std::int64_t id = 0;
        std::string type;
        double amount = 0;
        RowReader r(stmt);
        TAV_TRY(r.int64(0, id).text(1, type).number(2, amount).status());
        if (type != "payment" && type != "draw" && type != "expense") continue;  // nothing else moves a debt
        const bool repays = type == "payment";
        for (Replayed* state : {&with, &without}) {
            if (state == &without && id == left_out) continue;
            const debt_rules::OwedAfter owed = debt_rules::owed_after(state->balance, repays, amount);
            state->balance = owed.balance;
            state->active = owed.active;
            (repays ? state->paid : state->borrowed) += amount;
        }
    }
    return std::pair{with, without};
}

Result<std::optional<std::string>> refuse_money_change(Db& db, std::int64_t transaction_id) {
    TAV_ASSIGN(const std::optional<LinkedMovement> movement, linked_movement(db, transaction_id));
    if (!movement) return std::optional<std::string>{};
    const char* what = movement->debt.txn_type == "payment" ? "a repayment of" : "a draw on";
    return std::optional<std::string>{"This transaction is " + std::string(what) + " the debt \"" +
                                      movement->debt.debt_name +
                                      "\": its amount, type and account cannot be changed here. Delete it and "
                                      "record the movement again on the Debts page."};
}

Status release_movement(Db& db, std::int64_t transaction_id) {
    TAV_ASSIGN(const std::optional<LinkedMovement> movement, linked_movement(db, transaction_id));
    if (!movement) return {};
    const std::int64_t debt_id = movement->debt.debt_id;
    TAV_ASSIGN(const auto replayed, replay_with_and_without(db, debt_id, movement->id));
    const auto& [with, without] = replayed;

    TAV_ASSIGN(Stmt stmt, db.prepare("SELECT current_balance, total_borrowed, total_paid, is_active FROM debts"
                                     " WHERE id = ?1"));
    stmt.bind_all(debt_id);
    TAV_ASSIGN(const bool found, stmt.step());
    if (!found) return Error{"Debt not found"};
    double balance = 0;
    std::optional<double> borrowed, paid;
    std::int64_t active = 1;
    RowReader r(stmt);
    TAV_TRY(r.number(0, balance).opt_number(1, borrowed).opt_number(2, paid).int64(3, active).status());

    const auto less = [](double stored, double by) { return round2(std::max(0.0, stored - by)); };
    // The state follows only when the movement changed it; a settle toggle of the page's own stays.
    const std::int64_t new_active = with.active == without.active ? active : (without.active ? 1 : 0);
    TAV_TRY(db.run("DELETE FROM debt_transactions WHERE id = ?1", movement->id));
    return db.run("UPDATE debts SET current_balance = ?1, total_borrowed = ?2, total_paid = ?3, is_active = ?4"
                  " WHERE id = ?5",
                  less(balance, with.balance - without.balance),
                  less(borrowed.value_or(0.0), with.borrowed - without.borrowed),
                  less(paid.value_or(0.0), with.paid - without.paid), new_active, debt_id);
}

Result<std::optional<TransactionDebt>> get_transaction_debt(Db& db, std::int64_t transaction_id) {
    TAV_ASSIGN(std::optional<LinkedMovement> movement, linked_movement(db, transaction_id));
    if (!movement) return std::optional<TransactionDebt>{};
    return std::optional<TransactionDebt>{std::move(movement->debt)};
}

}  // namespace

TransactionOwner debt_transaction_owner() { return TransactionOwner{refuse_money_change, release_movement}; }

void register_debt_links(CommandTable& table) {
    table.sync("get_transaction_debt", needs_db, Arg<std::int64_t>{"transactionId"}, get_transaction_debt);
}

}  // namespace tavrine
