/*
 * Writes, rewrites and removes transactions together with their signed ledger rows, and keeps
 * account balances in step. A posting is first rounded to cents, then turned into balance moves
 * that are checked against the money bound, then written as row, ledger rows and tags. Accounts
 * touched on the way gather in a BalanceRebuild, either the caller's or a local one that runs
 * before the call returns. The moves are applied to the expected balances only after the writes
 * succeed, so a later posting through the same rebuild is checked against up-to-date figures.
 */
#include "commands/accounts/posting.h"

#include <algorithm>
#include <cmath>

#include "commands/core/currency_conversion.h"
#include "db/row_reader.h"
#include "lib/errors.h"
#include "lib/money.h"

namespace tavrine {

namespace {
// Shared by the check of single amounts and the check of balances, so both refusals read the same
// and only the PostingStep tells them apart.
constexpr const char* kTooLarge = "Transaction amount is too large";
}  // namespace

void BalanceRebuild::add(std::int64_t account_id) {
    if (std::find(ids_.begin(), ids_.end(), account_id) == ids_.end()) ids_.push_back(account_id);
}

// Stops at the first failing account and then keeps both lists, since they are cleared only after
// the last rebuild has succeeded.
Status BalanceRebuild::run(Db& db) {
    for (std::int64_t id : ids_) TAV_TRY(recompute_account_balance(db, id));
    ids_.clear();
    expected_.clear();  // the stored balances are the rebuilt ones now
    return {};
}

// Reads the stored balance once per account and then answers from expected_, because deferred
// postings do not show in the accounts table until run. With 100 stored and an expense of 30
// posted, the next posting starts from 70.
Result<double> BalanceRebuild::expected_balance(Db& db, std::int64_t account_id) {
    for (const Expected& e : expected_)
        if (e.account_id == account_id) return e.balance;
    TAV_ASSIGN(Stmt stmt, db.prepare("SELECT current_balance FROM accounts WHERE id = ?1"));
    stmt.bind_all(account_id);
    TAV_ASSIGN(const bool found, stmt.step());
    // Not remembered in expected_, so apply passes over this account.
    if (!found) return 0.0;  // no such account: the ledger insert reports it
    TAV_ASSIGN(const double stored, column_number(stmt, 0));
    expected_.push_back({account_id, stored});
    return stored;
}

// Judges each account by the sum of all its moves, not move by move. An expense edited from 50 to
// 80 brings +50 and -80; a balance of 100 is tested at 70, never at the passing 150.
Status BalanceRebuild::check_bound(Db& db, const std::vector<BalanceMove>& moves) {
    for (const BalanceMove& move : moves) {
        TAV_ASSIGN(const double before, expected_balance(db, move.account_id));
        double after = before;
        for (const BalanceMove& other : moves)
            if (other.account_id == move.account_id) after += other.amount;
        // Past the bound, a balance may stay equal or shrink in size but not grow. The negated <=
        // matters for NaN: every comparison with it is false, so it cannot pass as a shrinking
        // balance.
        if (!fits_in_money(after) && !(std::fabs(after) <= std::fabs(before))) return Error{kTooLarge};
    }
    return {};
}

// Changes only accounts already in expected_, so check_bound has to see the same moves first.
void BalanceRebuild::apply(const std::vector<BalanceMove>& moves) {
    for (const BalanceMove& move : moves)
        for (Expected& e : expected_)
            if (e.account_id == move.account_id) e.balance += move.amount;
}

namespace {

// Collects into the caller's rebuild when there is one, else into a local one run before returning.
class Touched {
public:
    // Without a caller's rebuild, target_ refers to this object's own local_, so the code that
    // posts need not know which of the two it fills.
    explicit Touched(BalanceRebuild* deferred) : target_(deferred ? *deferred : local_), now_(deferred == nullptr) {}
    BalanceRebuild& accounts() { return target_; }
    // With a deferred rebuild this does nothing: the balances stay as stored until the caller runs
    // it.
    Status finish(Db& db) { return now_ ? local_.run(db) : Status{}; }

private:
    BalanceRebuild local_;
    BalanceRebuild& target_;
    bool now_;
};

struct StoredSides {
    std::int64_t account_id = 0;
    std::optional<std::int64_t> transfer_to_account_id;
};

// Answers "Transaction not found" for every failure, a database error included. Call it before the
// row is rewritten or deleted, as the old accounts are read from the row itself.
Result<StoredSides> read_sides(Db& db, std::int64_t id) {
    auto stmt = db.prepare("SELECT account_id, transfer_to_account_id FROM transactions WHERE id = ?1");
    if (!stmt) return Error{"Transaction not found"};
    stmt->bind_all(id);
    auto row = stmt->step();
    if (!row || !*row) return Error{"Transaction not found"};
    StoredSides sides;
    RowReader r(*stmt);
    if (!r.int64(0, sides.account_id).opt_int64(1, sides.transfer_to_account_id).status())
        return Error{"Transaction not found"};
    return sides;
}

// The signed ledger rows of a posting, each with its lead-in text for a failed insert.
std::optional<PostingFailure> insert_ledger_rows(Db& db, std::int64_t id, const Posting& posting,
                                                 BalanceRebuild& touched) {
    const TransactionRow& row = posting.row;
    // Names the account for rebuilding only after its ledger row is in, and ties a failure to the
    // step the caller passed.
    const auto insert = [&](std::int64_t account, std::string_view movement, double amount,
                            PostingStep step) -> std::optional<PostingFailure> {
        auto r = insert_ledger_row(db, LedgerRow{account, movement, amount, posting.reference_type, id, row.txn_date});
        if (!r) return PostingFailure{step, r.take_error()};
        touched.add(account);
        return std::nullopt;
    };
    if (row.type == "income")
        return insert(row.account_id, ledger_movement::kIncome, row.amount, PostingStep::Ledger);
    // Any type other than "income" and "transfer" is booked as an expense. moves_of branches the
    // same way, and the two must change together or the bound is checked against other amounts
    // than those written.
    if (row.type != "transfer")
        return insert(row.account_id, ledger_movement::kExpense, negated(row.amount), PostingStep::Ledger);
    if (auto f = insert(row.account_id, ledger_movement::kTransferOut, negated(row.amount), PostingStep::Ledger))
        return f;
    // The destination is dereferenced unchecked: a posting of type "transfer" must carry
    // transfer_to_account_id.
    return insert(*row.transfer_to_account_id, ledger_movement::kTransferIn, posting.transfer_in_amount,
                  PostingStep::DestinationLedger);
}

// What the posting's ledger rows do to each balance, as insert_ledger_rows writes them.
std::vector<BalanceMove> moves_of(const Posting& posting) {
    const TransactionRow& row = posting.row;
    if (row.type == "income") return {{row.account_id, row.amount}};
    if (row.type != "transfer") return {{row.account_id, negated(row.amount)}};
    // A transfer of 100 that arrives as 90 gives -100 for the source and +90 for the destination,
    // each in its own account's currency.
    return {{row.account_id, negated(row.amount)}, {*row.transfer_to_account_id, posting.transfer_in_amount}};
}

Error with_step_lead(const Posting& posting, PostingFailure failure) {
    const std::string& text = failure.cause.text;
    switch (failure.step) {
        case PostingStep::Row: return with_lead("Failed to insert transaction: ", text);
        case PostingStep::Ledger:
            if (posting.row.type != "transfer") return ledger_row_error(failure.cause);
            return with_lead("Failed to insert source transfer ledger row: ", text);
        case PostingStep::DestinationLedger:
            return with_lead("Failed to insert destination transfer ledger row: ", text);
        // Tags, Rebuild and Balance errors pass through with no lead-in.
        default: return failure.cause;
    }
}

// Every amount reaches the transaction and the ledger in cents, both legs of a transfer included, whatever
// the caller computed: a leg left with a fraction of a cent would create or destroy money at every posting.
// An amount past what a double holds to the cent is refused rather than stored.
Result<Posting> in_cents(const Posting& posting) {
    Posting rounded = posting;
    rounded.row.amount = round2(posting.row.amount);
    rounded.row.base_amount = round2(posting.row.base_amount);
    rounded.transfer_in_amount = round2(posting.transfer_in_amount);
    // Tested after rounding, since the rounded values are the ones stored.
    if (!fits_in_money(rounded.row.amount) || !fits_in_money(rounded.row.base_amount) ||
        !fits_in_money(rounded.transfer_in_amount))
        return Error{kTooLarge};
    return rounded;
}

// Deletes first, so the given list becomes the whole set of tags and an empty list leaves none.
Status replace_tags(Db& db, std::int64_t id, const std::vector<std::string>& tags) {
    TAV_TRY(db.run("DELETE FROM transaction_tags WHERE transaction_id = ?1", id));
    return link_transaction_tags(db, id, tags);
}

}  // namespace

Status check_transfer_reaches_destination(double amount, double rate) {
    // 0.01 at a rate of 0.3 gives 0.003, which rounds to 0 and is refused; at 0.6 it gives 0.006,
    // rounds to 0.01 and passes.
    if (round2(amount * rate) == 0) return Error{"Transfer amount is too small to reach the destination account"};
    return {};
}

// The converted amount has to be worked out before resolved.row is moved from. Without a
// destination currency, transfer_in_amount stays 0.
Posting posting_from(Db& db, ResolvedTransaction resolved, std::vector<std::string> tags) {
    Posting posting;
    if (resolved.destination_currency)
        posting.transfer_in_amount = round2(
            get_exchange_rate(db, resolved.source_currency, *resolved.destination_currency) * resolved.row.amount);
    posting.row = std::move(resolved.row);
    posting.tags = std::move(tags);
    return posting;
}

std::optional<std::int64_t> post_transaction(Db& db, const Posting& given, BalanceRebuild* deferred,
                                             PostingFailure& failure) {
    auto rounded = in_cents(given);
    if (!rounded) {
        failure = PostingFailure{PostingStep::Row, rounded.take_error()};
        return std::nullopt;
    }
    const Posting& posting = *rounded;
    Touched touched(deferred);
    const std::vector<BalanceMove> moves = moves_of(posting);
    // Comes before the first insert, so a refused balance leaves no row behind.
    if (auto s = touched.accounts().check_bound(db, moves); !s) {
        failure = PostingFailure{PostingStep::Balance, s.take_error()};
        return std::nullopt;
    }
    auto inserted = insert_transaction_row(db, posting.row);
    if (!inserted) {
        failure = PostingFailure{PostingStep::Row, inserted.take_error()};
        return std::nullopt;
    }
    const std::int64_t id = *inserted;
    if (auto f = insert_ledger_rows(db, id, posting, touched.accounts())) {
        failure = std::move(*f);
        return std::nullopt;
    }
    if (!posting.tags.empty()) {
        if (auto s = link_transaction_tags(db, id, posting.tags); !s) {
            failure = PostingFailure{PostingStep::Tags, s.take_error()};
            return std::nullopt;
        }
    }
    // Only after all rows and tags are in, so a failed posting does not shift a shared rebuild's
    // expected balances. It must also precede finish, whose local run clears them.
    touched.accounts().apply(moves);
    if (auto s = touched.finish(db); !s) {
        failure = PostingFailure{PostingStep::Rebuild, s.take_error()};
        return std::nullopt;
    }
    return id;
}

// Wraps the overload above and turns the failed step into the lead-in text of the message.
Result<std::int64_t> post_transaction(Db& db, const Posting& posting, BalanceRebuild* deferred) {
    PostingFailure failure;
    if (auto id = post_transaction(db, posting, deferred, failure)) return *id;
    return with_step_lead(posting, std::move(failure));
}

namespace {

// The moves of the removed rows and of the rows that replace them, held to the bound together.
std::vector<BalanceMove> joined(std::vector<BalanceMove> removed, const std::vector<BalanceMove>& added) {
    removed.insert(removed.end(), added.begin(), added.end());
    return removed;
}

void add_accounts(BalanceRebuild& accounts, const std::vector<BalanceMove>& moves) {
    for (const BalanceMove& move : moves) accounts.add(move.account_id);
}

}  // namespace

// Reads the old accounts, takes the old ledger rows away, checks old and new moves together, and
// only then writes. The id is passed on unchanged, so the new ledger rows hang on the same
// transaction.
Status repost_transaction(Db& db, std::int64_t id, const Posting& given, BalanceRebuild* deferred) {
    TAV_ASSIGN(const Posting posting, in_cents(given));
    TAV_ASSIGN(StoredSides old, read_sides(db, id));
    // The moves come back signed so that adding them undoes the deleted rows: a removed expense of
    // 50 is +50.
    TAV_ASSIGN(const std::vector<BalanceMove> removed, delete_transaction_ledger_rows(db, id));
    Touched touched(deferred);
    BalanceRebuild& accounts = touched.accounts();
    const std::vector<BalanceMove> moves = joined(removed, moves_of(posting));
    TAV_TRY(accounts.check_bound(db, moves));
    if (auto s = update_transaction_row(db, id, posting.row); !s)
        return with_lead("Failed to update transaction: ", s.error());

    // The row may have moved to other accounts; the ones it left need a rebuild too, and
    // insert_ledger_rows names only the new ones.
    accounts.add(old.account_id);
    accounts.add(old.transfer_to_account_id);
    if (auto f = insert_ledger_rows(db, id, posting, accounts)) {
        // An edit's transfer rows fail with the database's text alone, unlike a new posting's.
        if (posting.row.type == "transfer") return f->cause;
        return with_step_lead(posting, std::move(*f));
    }
    // Covers ledger rows that lay on accounts other than the row's own two sides.
    add_accounts(accounts, removed);
    TAV_TRY(replace_tags(db, id, posting.tags));
    accounts.apply(moves);
    return touched.finish(db);
}

// Reads the accounts first, because they are gone with the row, and clears what refers to the
// transaction before deleting it.
Status unpost_transaction(Db& db, std::int64_t id, BalanceRebuild* deferred) {
    TAV_ASSIGN(StoredSides old, read_sides(db, id));
    // A warranty outlives the purchase it was linked to.
    TAV_TRY(db.run("UPDATE warranties SET transaction_id = NULL WHERE transaction_id = ?1", id));
    TAV_TRY(db.run("DELETE FROM transaction_tags WHERE transaction_id = ?1", id));
    TAV_ASSIGN(const std::vector<BalanceMove> removed, delete_transaction_ledger_rows(db, id));
    Touched touched(deferred);
    // Taking money away can break the bound as well: removing an income lowers the balance. The
    // unlinking above has already run by now, so a refusal relies on the caller's rollback.
    TAV_TRY(touched.accounts().check_bound(db, removed));
    TAV_TRY(db.run("DELETE FROM transactions WHERE id = ?1", id));

    touched.accounts().add(old.account_id);
    touched.accounts().add(old.transfer_to_account_id);
    // Repeated accounts do no harm here, since add keeps each id once.
    add_accounts(touched.accounts(), removed);
    touched.accounts().apply(removed);
    return touched.finish(db);
}

}  // namespace tavrine
