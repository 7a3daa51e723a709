#pragma once
// The account ledger: every change of an account's money is one signed row, and an account's balance is
// always derived again from its rows. Every writer inserts its rows inside its own database transaction
// and then calls recompute_account_balance for each account that gained or lost rows.
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "commands/accounts/record_table.h"
#include "db/database.h"
#include "lib/result.h"
#include "models/ledger.h"

namespace tavrine {

// Movement types (account_ledger.txn_type).
namespace ledger_movement {
inline constexpr std::string_view kOpening = "opening";
inline constexpr std::string_view kIncome = "income";
inline constexpr std::string_view kExpense = "expense";
inline constexpr std::string_view kTransferOut = "transfer_out";
inline constexpr std::string_view kTransferIn = "transfer_in";
}  // namespace ledger_movement

// What produced a row (account_ledger.reference_type). The last three all carry a transaction id.
namespace ledger_reference {
inline constexpr std::string_view kAccount = "account";
inline constexpr std::string_view kTransaction = "transaction";
inline constexpr std::string_view kDebtDraw = "debt_draw";
inline constexpr std::string_view kDebtPayment = "debt_payment";
}  // namespace ledger_reference

struct LedgerRow {
    std::int64_t account_id = 0;
    std::string_view txn_type;
    double amount = 0;  // signed, in the account's currency, already rounded by the writer
    std::string_view reference_type;
    std::int64_t reference_id = 0;
    std::optional<std::string_view> txn_date;  // absent: the column default (the moment of insertion, UTC)
    double balance_after = 0;                  // rewritten by the recompute; the opening row carries its amount
};

// The signed amount of an outgoing movement; an amount of 0 stays 0, never -0.
inline double negated(double amount) { return 0.0 - amount; }

// Inserts one row and answers its id. The error is the database's own text; callers add their lead-in.
Result<std::int64_t> insert_ledger_row(Db& db, const LedgerRow& row);

// A change of one account's balance by one ledger row.
struct BalanceMove {
    std::int64_t account_id = 0;
    double amount = 0;
};

// Deletes every row that a transaction produced, whatever reference type carries its id ("transaction",
// "debt_draw", "debt_payment"), and answers what each removal does to its account's balance (the row's
// amount taken away), one move per row, in no set order.
Result<std::vector<BalanceMove>> delete_transaction_ledger_rows(Db& db, std::int64_t transaction_id);

// Rewrites the running balances of the account's rows (insertion order) and its current balance, and
// answers that balance. Runs on the caller's connection and inside its transaction; takes no lock.
// Only rows after the last unchanged one are rebuilt (see ledger.cpp); the stored results are exactly
// those of a rebuild of every row.
Result<double> recompute_account_balance(Db& db, std::int64_t account_id);

// Where a rebuild starts summing. Automatic: at the latest checkpoint where that gives the very sums of
// a rebuild from the first row, which holds before SQLite 3.43 (from 3.43 on SUM compensates rounding
// errors with hidden state that one seed value cannot carry), else at the first row. Tests choose each
// path in turn, so both are run whatever SQLite the machine has.
enum class LedgerSumPath { Automatic, FromCheckpoints, FromFirstRow };
bool ledger_checkpoints_are_exact();
// Process-wide; for tests.
void choose_ledger_sum_path(LedgerSumPath path);

// Every row of the account as AccountLedgerEntry records, newest first, written straight into one table
// (record_table.h).
// An unknown account has no rows.
Result<PrewrittenJson> get_account_ledger(Db& db, std::int64_t account_id);

}  // namespace tavrine
