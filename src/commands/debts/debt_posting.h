#pragma once
// A debt's money reaching an account: a draw paid into it, or a repayment made from it, posted as an
// ordinary confirmed income or expense through the posting module, with ledger rows that name the debt
// movement ('debt_draw' or 'debt_payment') and carry the transaction's id; the movement's history row
// is linked to the transaction (debt_transactions.transaction_id), so the Transactions page can neither
// change that money behind the debt's back nor delete it without the movement (debt_links.cpp).
#include <cstdint>
#include <string>
#include <string_view>

#include "db/database.h"
#include "lib/result.h"

namespace tavrine {

enum class DebtMoney { DrawIntoAccount, RepaymentFromAccount };

struct DebtAccountMovement {
    DebtMoney direction = DebtMoney::DrawIntoAccount;
    std::int64_t account_id = 0;
    double debt_amount = 0;  // rounded, in the base currency like every debt amount
    std::string txn_date;
    std::string note;
};

// Debts are kept in the base currency; the account receives or pays that amount converted into its own
// currency (base -> account rate), while the transaction's base amount is the debt amount itself.
// Runs inside the caller's database transaction, rebuilds the account's balance and links the history
// row `movement_id` to the transaction it posted. Errors:
// `row_error_lead` followed by the database's text when the transaction row cannot be written,
// "Failed to insert ledger row: " and the text for the ledger row, "Failed to read account currency: "
// when the account's currency cannot be read, "Debt amount is too large" when the converted amount would
// not fit as money or would carry the account's balance past that bound, otherwise the database's text.
Status post_debt_movement(Db& db, std::int64_t movement_id, const DebtAccountMovement& movement,
                          std::string_view row_error_lead);

}  // namespace tavrine
