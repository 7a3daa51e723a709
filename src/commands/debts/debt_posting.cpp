#include "commands/debts/debt_posting.h"

#include "commands/accounts/posting.h"
#include "commands/accounts/transaction_rows.h"
#include "commands/core/currency_conversion.h"
#include "lib/errors.h"
#include "lib/money.h"

namespace tavrine {

Status post_debt_movement(Db& db, std::int64_t movement_id, const DebtAccountMovement& movement,
                          std::string_view row_error_lead) {
    // The account named by the movement exists (its history row's reference holds); a currency that cannot
    // be read is a damaged row, and posting nothing would report a deposit that never reached the account.
    auto currency = read_account_currency(db, movement.account_id);
    if (!currency) return with_lead("Failed to read account currency: ", currency.error());
    const std::string base = read_base_currency(db);

    const double account_amount = get_exchange_rate(db, base, *currency) * movement.debt_amount;
    if (!fits_in_money(account_amount)) return Error{"Debt amount is too large"};

    Posting posting;
    TransactionRow& row = posting.row;
    row.account_id = movement.account_id;
    row.type = movement.direction == DebtMoney::DrawIntoAccount ? "income" : "expense";
    row.amount = round2(account_amount);
    row.base_amount = movement.debt_amount;
    // The factor from the account's currency to the base, as on every other transaction, so an edit of the
    // transaction later converts the same way.
    row.exchange_rate_used = get_exchange_rate(db, *currency, base);
    row.txn_date = movement.txn_date;
    row.note = movement.note;
    row.is_confirmed = true;
    posting.reference_type = movement.direction == DebtMoney::DrawIntoAccount ? ledger_reference::kDebtDraw
                                                                               : ledger_reference::kDebtPayment;

    PostingFailure failure;
    if (auto posted = post_transaction(db, posting, nullptr, failure))
        return db.run("UPDATE debt_transactions SET transaction_id = ?1 WHERE id = ?2", *posted, movement_id);
    switch (failure.step) {
        case PostingStep::Row: return with_lead(row_error_lead, failure.cause.text);
        case PostingStep::Ledger: return ledger_row_error(failure.cause);
        case PostingStep::Balance: return Error{"Debt amount is too large"};
        default: return error_to_text(failure.cause);
    }
}

}  // namespace tavrine
