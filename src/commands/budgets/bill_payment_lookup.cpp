#include "commands/budgets/bill_payment_lookup.h"

#include <algorithm>
#include <optional>
#include <tuple>
#include <vector>

#include "db/row_reader.h"
#include "lib/money.h"

namespace tavrine {

namespace {

struct StoredBill {
    std::int64_t id = 0;
    std::string name;
    double amount = 0;
    std::string due_date;
    std::optional<std::int64_t> account_id;
    std::optional<std::int64_t> category_id;
    std::int64_t is_paid = 0;
};

constexpr const char* kBillColumns = "SELECT id, name, amount, due_date, account_id, category_id, is_paid FROM bills";

Status read_bill(const Stmt& stmt, StoredBill& b) {
    RowReader r(stmt);
    r.int64(0, b.id).text(1, b.name).number(2, b.amount).text(3, b.due_date).opt_int64(4, b.account_id);
    r.opt_int64(5, b.category_id).int64(6, b.is_paid);
    return r.status();
}

constexpr const char* kPaymentNoteLead = "Bill Payment: ";

// Every payment recorded for the bill, in the order they were posted.
constexpr const char* kRecordedPayments =
    "SELECT bp.transaction_id FROM bill_payments bp JOIN transactions t ON t.id = bp.transaction_id"
    " WHERE bp.bill_id = ?1 ORDER BY bp.transaction_id";

// The paid bills whose payments look alike: same name, rounded amount, category and account, and no
// recorded payment (those need no guessing).
Result<std::vector<StoredBill>> series_of(Db& db, const StoredBill& bill) {
    TAV_ASSIGN(Stmt stmt, db.prepare(std::string(kBillColumns) +
                                     " WHERE name = ?1 AND is_paid != 0"
                                     " AND NOT EXISTS (SELECT 1 FROM bill_payments bp WHERE bp.bill_id = bills.id)"));
    stmt.bind_all(bill.name);
    std::vector<StoredBill> out;
    while (true) {
        TAV_ASSIGN(bool row, stmt.step());
        if (!row) break;
        StoredBill b;
        if (!read_bill(stmt, b)) continue;
        if (round2(b.amount) == round2(bill.amount) && b.category_id == bill.category_id &&
            b.account_id == bill.account_id)
            out.push_back(std::move(b));
    }
    std::sort(out.begin(), out.end(), [](const StoredBill& a, const StoredBill& b) {
        return std::tie(a.due_date, a.id) < std::tie(b.due_date, b.id);
    });
    return out;
}

std::string escaped_for_like(const std::string& text) {
    std::string out;
    out.reserve(text.size() + 8);
    for (char c : text) {
        if (c == '%' || c == '_' || c == '\\') out += '\\';
        out += c;
    }
    return out;
}

struct Candidate {
    std::string txn_date;
    std::int64_t id = 0;
};

// The conditions of a payment: ?1 the note, ?2 the note as a LIKE prefix, ?3 the category (IS, so no
// category matches no category), ?4 the rounded amount, ?5 the account or NULL, ?7 the lead of every
// payment note, ?8 the bill's name. A row recorded as any bill's payment is never a candidate, nor one
// whose note is exactly the payment note of another bill ("Bill Payment: Power Extra" continues
// "Bill Payment: Power").
#define TAV_PAYMENT_CONDITIONS                                                                              \
    " AND payment_type = 'bank_transfer' AND recurring_rule_id IS NULL AND amount = ?4"                   \
    " AND txn_date GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9] [0-9][0-9]:[0-9][0-9]:[0-9][0-9]'"    \
    " AND (note = ?1 OR note LIKE ?2 ESCAPE '\\')"                                                         \
    " AND id NOT IN (SELECT transaction_id FROM bill_payments)"                                            \
    " AND note NOT IN (SELECT ?7 || name FROM bills WHERE name IS NOT ?8)"

// Every candidate: the category narrows the rows through its index before any note is compared; "+type"
// keeps the planner off the type index, which would visit every expense.
constexpr const char* kCandidates =
    "SELECT id, txn_date FROM transactions"
    " WHERE category_id IS ?3 AND +type = 'expense' AND (?5 IS NULL OR account_id = ?5)" TAV_PAYMENT_CONDITIONS;

// The candidates dated at or after the ?6-th latest expense (all of them when there are fewer expenses),
// through the (type, txn_date) index: a payment is usually among the latest rows, and then this reads a
// few hundred index entries instead of every row of the category.
constexpr const char* kRecentCandidates =
    "SELECT id, txn_date FROM transactions"
    " WHERE type = 'expense' AND txn_date >= coalesce((SELECT txn_date FROM transactions WHERE type = 'expense'"
    " ORDER BY txn_date DESC, id DESC LIMIT 1 OFFSET ?6), '')"
    " AND +category_id IS ?3 AND (?5 IS NULL OR +account_id = ?5)" TAV_PAYMENT_CONDITIONS;

#undef TAV_PAYMENT_CONDITIONS

constexpr std::int64_t kRecentExpenses = 256;

enum class Among { RecentExpenses, EveryRow };

// The candidates, in payment-time order.
Result<std::vector<Candidate>> candidates_for(Db& db, const StoredBill& bill, Among among) {
    const std::string note = bill_payment_note(bill.name);
    TAV_ASSIGN(Stmt stmt, db.prepare(among == Among::RecentExpenses ? kRecentCandidates : kCandidates));
    stmt.bind_all(note, escaped_for_like(note) + "%", bill.category_id, round2(bill.amount), bill.account_id);
    if (among == Among::RecentExpenses) stmt.bind(6, kRecentExpenses - 1);
    stmt.bind(7, kPaymentNoteLead);
    stmt.bind(8, bill.name);
    std::vector<Candidate> out;
    while (true) {
        TAV_ASSIGN(bool row, stmt.step());
        if (!row) break;
        Candidate c;
        RowReader r(stmt);
        if (!r.int64(0, c.id).text(1, c.txn_date).status()) continue;  // an unreadable candidate is skipped
        out.push_back(std::move(c));
    }
    std::sort(out.begin(), out.end(),
              [](const Candidate& a, const Candidate& b) { return std::tie(a.txn_date, a.id) < std::tie(b.txn_date, b.id); });
    return out;
}

// The latest `needed` candidates or more, in payment-time order, or fewer when there are not that many.
// Every candidate outside the recent ones is dated before all of them, so when the recent ones are
// enough they are the latest of all; only otherwise is every row of the category read.
Result<std::vector<Candidate>> latest_candidates(Db& db, const StoredBill& bill, std::size_t needed) {
    TAV_ASSIGN(std::vector<Candidate> recent, candidates_for(db, bill, Among::RecentExpenses));
    if (recent.size() >= needed) return recent;
    return candidates_for(db, bill, Among::EveryRow);
}

}  // namespace

std::string bill_payment_note(const std::string& bill_name) { return kPaymentNoteLead + bill_name; }

Status record_bill_payment(Db& db, std::int64_t bill_id, std::int64_t transaction_id) {
    return db.run("INSERT INTO bill_payments (transaction_id, bill_id) VALUES (?1, ?2)", transaction_id, bill_id);
}

Result<std::vector<std::int64_t>> find_bill_payments(Db& db, std::int64_t bill_id) {
    using Payments = std::vector<std::int64_t>;
    StoredBill bill;
    {
        TAV_ASSIGN(Stmt stmt, db.prepare(std::string(kBillColumns) + " WHERE id = ?1"));
        stmt.bind_all(bill_id);
        TAV_ASSIGN(bool row, stmt.step());
        if (!row) return Payments{};
        TAV_TRY(read_bill(stmt, bill));
    }
    if (bill.is_paid == 0) return Payments{};
    {
        TAV_ASSIGN(Stmt stmt, db.prepare(kRecordedPayments));
        stmt.bind_all(bill_id);
        Payments recorded;
        while (true) {
            TAV_ASSIGN(bool row, stmt.step());
            if (!row) break;
            TAV_ASSIGN(std::int64_t id, column_int64(stmt, 0));
            recorded.push_back(id);
        }
        if (!recorded.empty()) return recorded;
    }

    // A payment posted before payments were recorded (an older book or backup): told apart as it was then.
    TAV_ASSIGN(std::vector<StoredBill> series, series_of(db, bill));
    const auto self = std::find_if(series.begin(), series.end(), [&](const StoredBill& b) { return b.id == bill.id; });
    if (self == series.end()) return Payments{};
    const std::size_t from_latest = static_cast<std::size_t>(series.end() - self) - 1;

    TAV_ASSIGN(std::vector<Candidate> candidates, latest_candidates(db, bill, series.size()));
    // Fewer payments than paid occurrences (one marked paid by hand, a payment deleted): which payment
    // belongs to which occurrence cannot be told, and none is taken.
    if (candidates.size() < series.size()) return Payments{};
    return Payments{candidates[candidates.size() - 1 - from_latest].id};
}

}  // namespace tavrine
