// Paying a bill, undoing the payment, and deleting a bill. Paying posts an ordinary expense through the
// posting module, marks the bill paid and, for a monthly or yearly bill, adds its next unpaid
// occurrence, and records which transaction paid it; undoing and deleting revert exactly the bill's own
// payments. Each runs in one database transaction.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "commands/accounts/posting.h"
#include "commands/accounts/transaction_queries.h"
#include "commands/accounts/transaction_rows.h"
#include "commands/budgets/bill_payment_lookup.h"
#include "commands/budgets/date_steps.h"
#include "commands/budgets/register.h"
#include "commands/core/currency_conversion.h"
#include "db/row_reader.h"
#include "lib/clock.h"
#include "lib/errors.h"
#include "lib/money.h"

namespace tavrine {

namespace {

struct BillToPay {
    std::string name;
    double amount = 0;
    std::string due_date;
    std::optional<std::int64_t> account_id;
    std::optional<std::int64_t> category_id;
    std::optional<std::string> recurrence;
};

Result<BillToPay> read_bill_to_pay(Db& db, std::int64_t id) {
    const Error not_found{"Bill not found"};
    auto stmt = db.prepare("SELECT name, amount, due_date, account_id, category_id, recurrence FROM bills WHERE id = ?1");
    if (!stmt) return not_found;
    stmt->bind_all(id);
    auto row = stmt->step();
    if (!row || !*row) return not_found;
    BillToPay b;
    RowReader r(*stmt);
    r.text(0, b.name).number(1, b.amount).text(2, b.due_date).opt_int64(3, b.account_id);
    r.opt_int64(4, b.category_id).opt_text(5, b.recurrence);
    if (!r.status()) return not_found;
    return b;
}

// The bill's own account whatever its type or state; else the first active bank or cash account.
Result<std::int64_t> paying_account(Db& db, const BillToPay& bill) {
    if (bill.account_id) return *bill.account_id;
    auto id = db.query_int64("SELECT id FROM accounts WHERE is_archived = 0 AND type IN ('bank', 'cash')"
                             " ORDER BY id ASC LIMIT 1");
    if (!id) return Error{"No active bank or cash account available to pay this bill"};
    return *id;
}

Result<Posting> payment_posting(Db& db, const BillToPay& bill, std::int64_t account) {
    auto currency = read_account_currency(db, account);
    if (!currency) return Error{"Account not found"};
    const double rate = get_exchange_rate(db, *currency, read_base_currency(db));
    Posting posting;
    TransactionRow& row = posting.row;
    row.account_id = account;
    row.type = "expense";
    row.category_id = bill.category_id;
    // The bill's amount is taken to be in the paying account's currency; only the base amount converts.
    row.amount = round2(bill.amount);
    row.base_amount = round2(row.amount * rate);
    row.exchange_rate_used = rate;
    row.payment_type = "bank_transfer";
    row.txn_date = clock::now_timestamp();
    row.note = bill_payment_note(bill.name);
    row.is_confirmed = true;
    // A stored amount (or its conversion) past what a double holds to the cent is refused, as for every
    // other writer.
    if (!fits_in_money(row.amount) || !fits_in_money(row.base_amount)) return Error{"Bill amount is too large"};
    return posting;
}

Error payment_failure(const PostingFailure& failure) {
    switch (failure.step) {
        case PostingStep::Row: return with_lead("Failed to create transaction for bill: ", failure.cause.text);
        case PostingStep::Ledger: return ledger_row_error(failure.cause);
        // The account's balance would pass the bound: it is the bill's amount that is too large for it.
        case PostingStep::Balance: return Error{"Bill amount is too large"};
        default: return failure.cause;
    }
}

// Monthly and yearly bills get their next occurrence, with the rounded amount; a due date that is not a
// date counts from today.
Status add_next_occurrence(Db& db, const BillToPay& bill) {
    const bool monthly = bill.recurrence == "monthly";
    if (!monthly && bill.recurrence != "yearly") return {};
    const Date due = clock::parse_date(bill.due_date).value_or(*clock::parse_date(clock::today()));
    const Date next = monthly ? advance_month(due) : advance_year(due);
    if (auto s = db.run("INSERT INTO bills (name, amount, due_date, account_id, category_id, is_paid, recurrence)"
                        " VALUES (?1, ?2, ?3, ?4, ?5, 0, ?6)",
                        bill.name, round2(bill.amount), clock::format_date(next), bill.account_id, bill.category_id,
                        bill.recurrence);
        !s)
        return with_lead("Failed to generate next recurring bill occurrence: ", s.error());
    return {};
}

// A bill that was already paid is paid again: a second payment and, when recurring, a second next bill.
Result<model::Transaction> mark_bill_paid(Db& db, std::int64_t id) {
    TAV_ASSIGN(DbTransaction txn, DbTransaction::begin(db));
    TAV_ASSIGN(BillToPay bill, read_bill_to_pay(db, id));
    TAV_ASSIGN(std::int64_t account, paying_account(db, bill));
    TAV_ASSIGN(Posting posting, payment_posting(db, bill, account));
    PostingFailure failure;
    auto posted = post_transaction(db, posting, nullptr, failure);
    if (!posted) return payment_failure(failure);
    if (auto s = record_bill_payment(db, id, *posted); !s)
        return with_lead("Failed to record bill payment: ", s.error());
    if (auto s = db.run("UPDATE bills SET is_paid = 1 WHERE id = ?1", id); !s)
        return with_lead("Failed to update bill status: ", s.error());
    TAV_TRY(add_next_occurrence(db, bill));
    // Read inside the write, as creating a transaction does.
    TAV_ASSIGN(model::Transaction payment, get_transaction_by_id(db, *posted));
    TAV_TRY(txn.commit());
    return payment;
}

// Steps shared by the undo and the delete: revert the bill's own payments (every one found), drop any
// ledger rows that name the bill itself, and rebuild the accounts that lost rows and the bill's account,
// each once after all. Any failure is returned, and the caller's database transaction rolls all of it back.
Status revert_payments(Db& db, std::int64_t bill_id, const std::vector<std::int64_t>& payments,
                       const std::optional<std::int64_t>& bill_account) {
    BalanceRebuild touched;
    for (std::int64_t payment : payments) TAV_TRY(unpost_transaction(db, payment, &touched));
    TAV_TRY(db.run("DELETE FROM account_ledger WHERE reference_type = 'bill' AND reference_id = ?1", bill_id));
    touched.add(bill_account);
    return touched.run(db);
}

// The bill's own account (none when it has none); Db::kNoRows when there is no such bill.
Result<std::optional<std::int64_t>> read_bill_account(Db& db, std::int64_t id) {
    TAV_ASSIGN(Stmt stmt, db.prepare("SELECT account_id FROM bills WHERE id = ?1"));
    stmt.bind_all(id);
    TAV_ASSIGN(bool row, stmt.step());
    if (!row) return Error{Db::kNoRows};
    std::optional<std::int64_t> account;
    TAV_TRY(RowReader(stmt).opt_int64(0, account).status());
    return account;
}

// The next occurrence that paying a recurring bill created stays. A paid bill with no payment left
// (marked paid by hand, or paid before payments were recorded and its payment since deleted or no longer
// told apart) is set unpaid and moves no money: there is nothing of it to take back.
Status unmark_bill_paid(Db& db, std::int64_t id) {
    TAV_ASSIGN(DbTransaction txn, DbTransaction::begin(db));
    auto account = read_bill_account(db, id);
    if (!account) return Error{"Bill not found"};
    TAV_ASSIGN(std::vector<std::int64_t> payments, find_bill_payments(db, id));
    TAV_TRY(revert_payments(db, id, payments, *account));
    if (auto s = db.run("UPDATE bills SET is_paid = 0 WHERE id = ?1", id); !s)
        return with_lead("Failed to update bill status: ", s.error());
    return txn.commit();
}

// Deleting one occurrence leaves the other occurrences and their payments as they are. An id that
// names no bill changes nothing and is no error.
Status delete_bill(Db& db, std::int64_t id) {
    TAV_ASSIGN(DbTransaction txn, DbTransaction::begin(db));
    auto account = read_bill_account(db, id);
    if (!account) {
        if (account.error() == Db::kNoRows) return txn.commit();
        return account.take_error();
    }
    TAV_ASSIGN(std::vector<std::int64_t> payments, find_bill_payments(db, id));
    TAV_TRY(revert_payments(db, id, payments, *account));
    if (auto s = db.run("DELETE FROM bills WHERE id = ?1", id); !s)
        return with_lead("Failed to delete bill: ", s.error());
    return txn.commit();
}

}  // namespace

void register_bill_payment(CommandTable& table) {
    table.sync("mark_bill_paid", needs_db, Arg<std::int64_t>{"id"}, mark_bill_paid);
    table.sync("unmark_bill_paid", needs_db, Arg<std::int64_t>{"id"}, unmark_bill_paid);
    table.sync("delete_bill", needs_db, Arg<std::int64_t>{"id"}, delete_bill);
}

}  // namespace tavrine
