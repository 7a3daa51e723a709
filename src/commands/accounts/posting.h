#pragma once
// Posting: the one way a transaction's money enters the ledger or leaves it. Every writer of money
// (creating, editing and deleting a transaction, the CSV import, bill payments, recurring rules, debts)
// goes through these calls, on the locked connection and inside its own database transaction:
//
//   post_transaction    inserts the row, its signed ledger rows (one for an income or an expense; out of the
//                       source and into the destination for a transfer) and its tags;
//   repost_transaction  keeps the row's id, created_at and recurring rule, removes every ledger row that
//                       refers to it, rewrites its editable columns, its ledger rows and its tags;
//   unpost_transaction  unlinks its warranties, removes its tags, every ledger row that refers to it
//                       (whatever reference type carries its id) and the row itself.
//
// Create and edit differ only in where the row lives: an edit first takes away all the old ledger rows, so
// the old amount can never be counted beside the new one, and then rebuilds both the accounts the row left
// and those it now touches.
//
// Every amount is rounded to cents here before it is written (the row's amount and base amount, and what a
// transfer's destination receives), so no caller can post a fraction of a cent.
//
// Each call rebuilds the balances of every account it touched before it returns, unless the caller passes
// a BalanceRebuild: then the accounts are collected there and the caller runs it once at the end (bulk
// writers: one rebuild per account, not one per row).
//
// Every call is also the one gate for the balances: a posting, edit or removal that would leave an
// account's balance past what fits as money (fits_in_money) is refused before its ledger rows are
// written, with "Transaction amount is too large" (PostingStep::Balance, for callers that name their own
// amount). A balance that already lies past the bound may still be brought back towards it.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "commands/accounts/ledger.h"
#include "commands/accounts/transaction_rows.h"
#include "db/database.h"
#include "lib/result.h"

namespace tavrine {

// The accounts whose balances must be derived again; each is rebuilt once, in the order first named.
// Until then it also follows what the postings through it do to each balance, starting from the
// balance the account stores, so that a bulk writer's rows are held to the money bound one by one.
class BalanceRebuild {
public:
    void add(std::int64_t account_id);
    void add(std::optional<std::int64_t> account_id) {
        if (account_id) add(*account_id);
    }
    bool empty() const { return ids_.empty(); }
    // Rebuilds every collected account and forgets them.
    Status run(Db& db);

    // "Transaction amount is too large" when the moves would leave a balance past the money bound, or
    // further past it than it stands; nothing is changed either way.
    Status check_bound(Db& db, const std::vector<BalanceMove>& moves);
    // The moves of a posting that was written.
    void apply(const std::vector<BalanceMove>& moves);

private:
    struct Expected {
        std::int64_t account_id;
        double balance;
    };
    Result<double> expected_balance(Db& db, std::int64_t account_id);

    std::vector<std::int64_t> ids_;
    std::vector<Expected> expected_;
};

struct Posting {
    TransactionRow row;  // recurring_rule_id is written by post_transaction only
    // A transfer: what the destination receives, in its own currency.
    double transfer_in_amount = 0;
    // What the ledger rows name as their producer; they always carry the transaction's id.
    std::string_view reference_type = ledger_reference::kTransaction;
    std::vector<std::string> tags;
};

// The step of a posting that failed, for callers that report per row (the CSV import).
// Ledger: the row of an income or an expense, or a transfer's source row; DestinationLedger: a transfer's
// destination row.
// Balance: the balance it would leave an account with does not fit as money.
enum class PostingStep { Row, Ledger, DestinationLedger, Tags, Rebuild, Balance };

struct PostingFailure {
    PostingStep step = PostingStep::Row;
    Error cause;  // the database's own text
};

// A transfer of `amount` (in the source's currency) whose destination leg, converted at `rate` and rounded to
// cents, is nothing: "Transfer amount is too small to reach the destination account". Money would leave
// the source and arrive nowhere.
Status check_transfer_reaches_destination(double amount, double rate);

// A posting built from a resolved payload: the transfer's destination amount converted at the rate
// between the two accounts' currencies.
Posting posting_from(Db& db, ResolvedTransaction resolved, std::vector<std::string> tags);

// Answers the new transaction's id. An amount (the row's, its base amount or a transfer's destination leg)
// that does not fit as money fails the Row step with "Transaction amount is too large" before anything is
// written; a balance that would not fit fails the Balance step with the same text. Errors: "Failed to
// insert transaction: ", "Failed to insert ledger row: " (income, expense), "Failed to insert source
// transfer ledger row: " or "Failed to insert destination transfer ledger row: ", each followed by the
// database's text; tag and rebuild errors as the database gives them. A failure leaves partial writes for the caller's transaction to roll back.
Result<std::int64_t> post_transaction(Db& db, const Posting& posting, BalanceRebuild* deferred = nullptr);
// The same, answering the failed step and the bare database text instead.
std::optional<std::int64_t> post_transaction(Db& db, const Posting& posting, BalanceRebuild* deferred,
                                             PostingFailure& failure);

// "Transaction not found" when there is no row `id`; "Transaction amount is too large" when the edit
// would leave a balance past the bound; "Failed to update transaction: " and the database's text when the
// row cannot be rewritten; "Failed to insert ledger row: " for an income or an expense, the database's
// text alone for a transfer's rows.
Status repost_transaction(Db& db, std::int64_t id, const Posting& posting, BalanceRebuild* deferred = nullptr);

// "Transaction not found" when there is no row `id`; "Transaction amount is too large" when taking its
// money away would leave a balance past the bound; otherwise the database's text of the failed step.
Status unpost_transaction(Db& db, std::int64_t id, BalanceRebuild* deferred = nullptr);

}  // namespace tavrine
