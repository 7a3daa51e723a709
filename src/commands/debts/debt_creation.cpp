// Recording a new debt with the part already drawn: the debt row, the draw in its history and, when the
// money went into an account, the deposit posted there. One database transaction: all of it or nothing.
#include "commands/debts/debt_posting.h"
#include "models/debt.h"
#include "commands/debts/debt_rules.h"
#include "commands/debts/register.h"
#include "lib/clock.h"
#include "lib/errors.h"
#include "lib/money.h"

namespace tavrine {

namespace {

constexpr const char* kInitialDrawNote = "Initial loan disbursement / drawdown";

// The first amount the page sent that says what is owed now; a present initial draw wins even at 0.
double initial_draw_of(const CreateDebtPayload& payload) {
    if (payload.initial_draw) return *payload.initial_draw;
    if (payload.current_balance) return *payload.current_balance;
    return payload.principal;
}

Result<std::int64_t> create_debt(Db& db, const CreateDebtPayload& payload) {
    const std::string name(trim_white_space(payload.name));
    if (name.empty()) return Error{"Debt name is required"};
    TAV_TRY(debt_rules::check_fits(payload.principal));
    TAV_TRY(debt_rules::check_fits(initial_draw_of(payload)));
    TAV_TRY(debt_rules::check_fits(payload.min_payment.value_or(0.0)));
    const double principal = round2(payload.principal);
    const double draw = round2(initial_draw_of(payload));
    // The draw happens now; the due date is the next instalment, so a loan taken today never shows as
    // income in a future month.
    const std::string today = clock::today();

    TAV_ASSIGN(DbTransaction txn, DbTransaction::begin(db));
    TAV_TRY(db.run("INSERT INTO debts (name, principal, current_balance, total_borrowed, total_paid, debt_type,"
                   " interest_rate, due_date, min_payment, account_id, notes, is_active)"
                   " VALUES (?1, ?2, ?3, ?3, 0, ?4, ?5, ?6, ?7, ?8, ?9, 1)",
                   name, principal, draw, payload.debt_type.value_or("personal_loan"), payload.interest_rate,
                   debt_rules::trimmed(payload.due_date), payload.min_payment.value_or(0.0),
                   payload.deposit_account_id, debt_rules::trimmed(payload.notes)));
    const std::int64_t debt_id = db.last_insert_rowid();

    if (draw > 0) {
        TAV_TRY(db.run("INSERT INTO debt_transactions (debt_id, txn_type, amount, txn_date, account_id, notes)"
                       " VALUES (?1, 'draw', ?2, ?3, ?4, ?5)",
                       debt_id, draw, today, payload.deposit_account_id, kInitialDrawNote));
        const std::int64_t movement_id = db.last_insert_rowid();
        if (payload.deposit_account_id) {
            DebtAccountMovement deposit{DebtMoney::DrawIntoAccount, *payload.deposit_account_id, draw, today,
                                        "Loan Disbursal: " + name};
            TAV_TRY(post_debt_movement(db, movement_id, deposit, "Failed to create deposit transaction: "));
        }
    }
    TAV_TRY(txn.commit());
    return debt_id;
}

}  // namespace

void register_debt_creation(CommandTable& table) {
    table.sync("create_debt", needs_db, Arg<CreateDebtPayload>{"payload"}, create_debt);
}

}  // namespace tavrine
