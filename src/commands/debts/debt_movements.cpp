// Money moving on an existing debt: a repayment lowers what is owed, a draw borrows more, a spend charges
// a purchase straight to the facility. Each writes the debt's new figures and one history row and, for a
// repayment or a draw with an account, posts the money there; all in one database transaction.
#include "commands/debts/debt_posting.h"
#include "models/debt.h"
#include "commands/debts/debt_rules.h"
#include "commands/debts/register.h"
#include "db/row_reader.h"
#include "lib/errors.h"
#include "lib/money.h"

namespace tavrine {

namespace {

// What sets the three movements apart; every text and statement is fixed here, none comes from the page.
struct MovementKind {
    const char* refusal;        // the amount is 0 or less
    bool repays;                // lowers the balance (and counts towards total_paid)
    const char* read_debt;      // name, balance and the running total this movement adds to
    const char* write_debt;     // ?1 balance, ?2 total, ?3 is_active, ?4 id
    const char* history_type;
    const char* note_lead;      // of the account's transaction
    const char* row_error_lead;
};

constexpr MovementKind kRepayment{
    "Payment amount must be greater than zero", true,
    "SELECT name, current_balance, total_paid FROM debts WHERE id = ?1",
    "UPDATE debts SET current_balance = ?1, total_paid = ?2, is_active = ?3 WHERE id = ?4",
    "payment", "Debt Repayment: ", "Failed to create payment transaction: "};

constexpr MovementKind kDraw{
    "Draw amount must be greater than zero", false,
    "SELECT name, current_balance, total_borrowed FROM debts WHERE id = ?1",
    "UPDATE debts SET current_balance = ?1, total_borrowed = ?2, is_active = ?3 WHERE id = ?4",
    "draw", "Loan Drawdown: ", "Failed to create deposit transaction: "};

constexpr MovementKind kSpend{
    "Spend amount must be greater than zero", false, kDraw.read_debt, kDraw.write_debt, "expense", nullptr, nullptr};

struct DebtFigures {
    std::string name;
    double balance = 0;
    double total = 0;
};

Result<DebtFigures> read_debt(Db& db, const MovementKind& kind, std::int64_t debt_id) {
    TAV_ASSIGN(Stmt stmt, db.prepare(kind.read_debt));
    stmt.bind_all(debt_id);
    TAV_ASSIGN(bool row, stmt.step());
    if (!row) return Error{"Debt not found"};
    DebtFigures figures;
    std::optional<double> total;
    RowReader r(stmt);
    if (!r.text(0, figures.name).number(1, figures.balance).opt_number(2, total).status())
        return Error{"Debt not found"};
    figures.total = total.value_or(0.0);
    return figures;
}

// `reference` is the history row's account (repayment, draw) or category (spend).
Status move_debt(Db& db, const MovementKind& kind, std::int64_t debt_id, double sent_amount,
                 const std::string& sent_date, std::optional<std::int64_t> reference,
                 const std::optional<std::string>& notes) {
    if (!(sent_amount > 0)) return Error{kind.refusal};
    TAV_TRY(debt_rules::check_fits(sent_amount));
    const double amount = round2(sent_amount);
    const std::string txn_date(trim_white_space(sent_date));

    TAV_ASSIGN(DbTransaction txn, DbTransaction::begin(db));
    TAV_ASSIGN(DebtFigures debt, read_debt(db, kind, debt_id));
    const debt_rules::OwedAfter owed = debt_rules::owed_after(debt.balance, kind.repays, amount);
    const double total = round2(debt.total + amount);
    TAV_TRY(db.run(kind.write_debt, owed.balance, total, owed.active, debt_id));

    const bool names_account = kind.note_lead != nullptr;
    TAV_TRY(db.run(names_account ? "INSERT INTO debt_transactions (debt_id, txn_type, amount, txn_date, account_id,"
                                   " notes) VALUES (?1, ?2, ?3, ?4, ?5, ?6)"
                                 : "INSERT INTO debt_transactions (debt_id, txn_type, amount, txn_date, category_id,"
                                   " notes) VALUES (?1, ?2, ?3, ?4, ?5, ?6)",
                   debt_id, kind.history_type, amount, txn_date, reference, debt_rules::trimmed(notes)));
    const std::int64_t movement_id = db.last_insert_rowid();

    if (names_account && reference) {
        DebtAccountMovement money{kind.repays ? DebtMoney::RepaymentFromAccount : DebtMoney::DrawIntoAccount,
                                  *reference, amount, txn_date, kind.note_lead + debt.name};
        TAV_TRY(post_debt_movement(db, movement_id, money, kind.row_error_lead));
    }
    return txn.commit();
}

Status record_debt_payment(Db& db, const RecordDebtPaymentPayload& p) {
    return move_debt(db, kRepayment, p.debt_id, p.amount, p.txn_date, p.account_id, p.notes);
}

Status draw_debt_funds(Db& db, const DrawDebtFundsPayload& p) {
    return move_debt(db, kDraw, p.debt_id, p.amount, p.txn_date, p.account_id, p.notes);
}

Status spend_from_debt(Db& db, const SpendFromDebtPayload& p) {
    return move_debt(db, kSpend, p.debt_id, p.amount, p.txn_date, p.category_id, p.notes);
}

}  // namespace

void register_debt_movements(CommandTable& table) {
    table.sync("record_debt_payment", needs_db, Arg<RecordDebtPaymentPayload>{"payload"}, record_debt_payment);
    table.sync("draw_debt_funds", needs_db, Arg<DrawDebtFundsPayload>{"payload"}, draw_debt_funds);
    table.sync("spend_from_debt", needs_db, Arg<SpendFromDebtPayload>{"payload"}, spend_from_debt);
}

}  // namespace tavrine
