#include "db/book_check.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <optional>

#include "lib/money.h"

namespace tavrine {

namespace {

// Two figures agree when they are the same to the cent; sums of cents taken in another order may differ
// in the last bits, never by half a cent.
bool same_figure(double a, double b) { return std::fabs(a - b) < 0.005; }

std::string figure(double x) {
    if (std::isnan(x)) return "not a number";
    if (std::isinf(x)) return x > 0 ? "infinity" : "minus infinity";
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.2f", x);
    return buf;
}

std::string quoted(const std::string& name) { return "\"" + name + "\""; }

std::string text_or(const Stmt& s, int col, const char* absent) { return s.is_null(col) ? absent : s.text(col); }

class Collector {
public:
    explicit Collector(std::size_t limit) : limit_(limit) {}
    bool full() const { return found_.size() >= limit_; }
    void add(std::string table, std::int64_t row_id, std::string text) {
        if (!full()) found_.push_back({std::move(table), row_id, std::move(text)});
    }
    // Runs `sql` (with the money bound as ?1 when it asks for one) and hands every row to `row` until
    // the list is full. A statement that fails is itself a disagreement: a book that cannot be read
    // through the program's own queries is not one the program can keep.
    void each(const char* what, const char* sql, const std::function<void(const Stmt&)>& row) {
        if (full()) return;
        auto stmt = db_->prepare(sql);
        if (!stmt) {
            add("", 0, std::string("The book could not be checked for ") + what + ": " + stmt.error());
            return;
        }
        if (sqlite3_bind_parameter_count(stmt->raw()) >= 1) stmt->bind(1, kMaxMoney);
        while (!full()) {
            auto more = stmt->step();
            if (!more) {
                add("", 0, std::string("The book could not be checked for ") + what + ": " + more.error());
                return;
            }
            if (!*more) return;
            row(*stmt);
        }
    }
    void use(Db& db) { db_ = &db; }
    std::vector<BookDisagreement> take() { return std::move(found_); }

private:
    Db* db_ = nullptr;
    std::size_t limit_;
    std::vector<BookDisagreement> found_;
};

// ---- foreign keys ----

void check_foreign_keys(Collector& c) {
    c.each("references", "PRAGMA foreign_key_check", [&](const Stmt& s) {
        const std::string table = s.text(0);
        const std::int64_t row = s.is_null(1) ? 0 : s.int64(1);
        c.add(table, row,
              "The row " + std::to_string(row) + " of " + table + " refers to a row of " + s.text(2) +
                  " that does not exist.");
    });
}

// ---- ledger ----

void check_account_balances(Collector& c) {
    c.each("account balances",
           "WITH sums AS (SELECT a.id, a.name, a.current_balance AS stored,"
           " ROUND(COALESCE((SELECT SUM(l.amount) FROM account_ledger l WHERE l.account_id = a.id), 0), 2) AS ledger"
           " FROM accounts a)"
           " SELECT id, name, stored, ledger FROM sums WHERE stored IS NULL OR NOT abs(stored - ledger) < 0.005"
           " ORDER BY id",
           [&](const Stmt& s) {
               const std::int64_t id = s.int64(0);
               c.add("accounts", id,
                     "The account " + quoted(text_or(s, 1, "")) + " (id " + std::to_string(id) +
                         ") has a balance of " + (s.is_null(2) ? std::string("nothing") : figure(s.real(2))) +
                         ", but its ledger rows add up to " + figure(s.real(3)) + ".");
           });
}

// Each transaction with what its ledger rows are, beside what they must be: one row on its account of
// its signed amount (+ for an income, - otherwise), and for a transfer also one row into the destination
// of a positive amount, the very amount when both accounts keep the same currency.
constexpr const char* kTransactionRows =
    "SELECT id, type, amount, n, own, dest FROM ("
    " SELECT t.id, t.type, t.amount, count(l.id) AS n,"
    "  coalesce(sum(l.account_id = t.account_id"
    "   AND l.txn_type = (CASE t.type WHEN 'income' THEN 'income' WHEN 'expense' THEN 'expense' ELSE 'transfer_out' END)"
    "   AND l.amount = (CASE t.type WHEN 'income' THEN t.amount ELSE 0.0 - t.amount END)), 0) AS own,"
    "  coalesce(sum(t.type = 'transfer' AND l.account_id = t.transfer_to_account_id AND l.txn_type = 'transfer_in'"
    "   AND l.amount > 0 AND (l.amount = t.amount OR upper(src.currency) IS NOT upper(dst.currency))), 0) AS dest"
    " FROM transactions t"
    " LEFT JOIN account_ledger l ON l.reference_type IN ('transaction', 'debt_draw', 'debt_payment')"
    "  AND l.reference_id = t.id"
    " LEFT JOIN accounts src ON src.id = t.account_id"
    " LEFT JOIN accounts dst ON dst.id = t.transfer_to_account_id"
    " GROUP BY t.id)"
    " WHERE n != (CASE type WHEN 'transfer' THEN 2 ELSE 1 END) OR own != 1 OR (type = 'transfer' AND dest != 1)"
    " ORDER BY id";

void check_transaction_rows(Collector& c) {
    c.each("the ledger rows of transactions", kTransactionRows, [&](const Stmt& s) {
        const std::int64_t id = s.int64(0);
        const std::string type = text_or(s, 1, "");
        const std::int64_t rows = s.int64(3);
        const std::int64_t expected = type == "transfer" ? 2 : 1;
        const std::string what = "The transaction " + std::to_string(id) + " (" + (type.empty() ? "?" : type) +
                                 " of " + figure(s.real(2)) + ")";
        std::string text;
        if (rows == 0)
            text = what + " has no ledger row, so no account balance holds it.";
        else if (rows != expected)
            text = what + " has " + std::to_string(rows) + " ledger rows where " + std::to_string(expected) +
                   (expected == 1 ? " belongs." : " belong.");
        else if (s.int64(4) != 1)
            text = what + " has a ledger row that moves another account or another amount than it does.";
        else
            text = what + " does not bring its amount into the destination account's ledger.";
        c.add("transactions", id, text);
    });
}

// A row produced by a transaction names one that exists; an opening row names its own account, and only
// one opening row per account carries the opening balance. Anything else was produced by nothing the
// program knows.
constexpr const char* kLedgerProducers =
    "SELECT id, account_id, reference_type, reference_id, fault FROM ("
    " SELECT l.id, l.account_id, l.reference_type, l.reference_id,"
    "  CASE"
    "   WHEN l.reference_type IN ('transaction', 'debt_draw', 'debt_payment') THEN"
    "    (CASE WHEN EXISTS (SELECT 1 FROM transactions t WHERE t.id = l.reference_id) THEN 0 ELSE 1 END)"
    "   WHEN l.reference_type = 'account' THEN"
    "    (CASE WHEN l.reference_id IS NOT l.account_id OR l.txn_type IS NOT 'opening' THEN 2"
    "          WHEN a.id IS NULL OR l.amount IS NOT a.opening_balance THEN 3"
    "          WHEN EXISTS (SELECT 1 FROM account_ledger o WHERE o.reference_type = 'account'"
    "                       AND o.reference_id = l.reference_id AND o.id < l.id) THEN 4"
    "          ELSE 0 END)"
    "   ELSE 5 END AS fault"
    " FROM account_ledger l LEFT JOIN accounts a ON a.id = l.account_id)"
    " WHERE fault != 0 ORDER BY id";

void check_ledger_producers(Collector& c) {
    c.each("the producers of ledger rows", kLedgerProducers, [&](const Stmt& s) {
        const std::int64_t id = s.int64(0);
        const std::string row = "The ledger row " + std::to_string(id) + " of the account " + text_or(s, 1, "?");
        const std::string ref = text_or(s, 3, "none");
        std::string text;
        switch (s.int64(4)) {
            case 1: text = row + " belongs to the transaction " + ref + ", which does not exist."; break;
            case 2: text = row + " is marked as an opening balance but is not that account's opening row."; break;
            case 3: text = row + " holds an opening balance other than the account's own."; break;
            case 4: text = row + " is a second opening row of that account."; break;
            default:
                text = row + " was produced by " + (s.is_null(2) ? std::string("nothing") : quoted(s.text(2))) +
                       ", which the program does not write.";
        }
        c.add("account_ledger", id, text);
    });
}

// ---- the rest ----

// A debt keeps its amounts in the base currency; the transaction a movement posted carries that very
// amount as its base amount (the account receives or pays it converted into its own currency).
void check_debt_postings(Collector& c) {
    c.each("the transactions of debt movements",
           "SELECT dt.id, d.name, dt.txn_type, dt.amount, dt.transaction_id, t.id FROM debt_transactions dt"
           " LEFT JOIN debts d ON d.id = dt.debt_id LEFT JOIN transactions t ON t.id = dt.transaction_id"
           " WHERE dt.transaction_id IS NOT NULL AND (t.id IS NULL OR t.base_amount IS NOT dt.amount"
           "  OR t.account_id IS NOT dt.account_id"
           "  OR t.type IS NOT (CASE dt.txn_type WHEN 'draw' THEN 'income' WHEN 'payment' THEN 'expense' END))"
           " ORDER BY dt.id",
           [&](const Stmt& s) {
               const std::int64_t id = s.int64(0);
               const std::string what = "The " + text_or(s, 2, "?") + " of " + figure(s.real(3)) + " (movement " +
                                        std::to_string(id) + ") of the debt " + quoted(text_or(s, 1, "?"));
               c.add("debt_transactions", id,
                     s.is_null(5) ? what + " was posted as the transaction " + s.text(4) + ", which does not exist."
                                  : what + " was posted as the transaction " + s.text(4) +
                                        ", which moves another amount, account or direction.");
           });
}

// A debt's figures replayed from its movements in the order they were made, with the rounding the debt
// commands use: a draw or a spend adds to the balance and to the total borrowed; a repayment takes from
// the balance (never below 0) and adds to the total repaid.
void check_debt_figures(Collector& c) {
    struct Debt {
        std::int64_t id = 0;
        std::string name;
        double balance = 0, borrowed = 0, paid = 0;
        double stored_balance = 0, stored_borrowed = 0, stored_paid = 0;
        std::optional<std::string> unknown;  // a movement of a kind no command writes
    };
    std::optional<Debt> open;
    const auto close = [&] {
        if (!open) return;
        const Debt& d = *open;
        const std::string what = "The debt " + quoted(d.name) + " (id " + std::to_string(d.id) + ")";
        if (d.unknown)
            c.add("debts", d.id, what + " has a movement of the kind " + quoted(*d.unknown) + ", which no command writes.");
        else if (!same_figure(d.balance, d.stored_balance))
            c.add("debts", d.id, what + " has a balance of " + figure(d.stored_balance) + ", but its movements come to " +
                                     figure(d.balance) + ".");
        else if (!same_figure(d.borrowed, d.stored_borrowed))
            c.add("debts", d.id, what + " counts " + figure(d.stored_borrowed) + " borrowed, but its movements come to " +
                                     figure(d.borrowed) + ".");
        else if (!same_figure(d.paid, d.stored_paid))
            c.add("debts", d.id, what + " counts " + figure(d.stored_paid) + " repaid, but its movements come to " +
                                     figure(d.paid) + ".");
        open.reset();
    };
    c.each("debt figures",
           "SELECT d.id, d.name, d.current_balance, coalesce(d.total_borrowed, 0), coalesce(d.total_paid, 0),"
           " dt.txn_type, dt.amount FROM debts d LEFT JOIN debt_transactions dt ON dt.debt_id = d.id"
           " ORDER BY d.id, dt.id",
           [&](const Stmt& s) {
               const std::int64_t id = s.int64(0);
               if (!open || open->id != id) {
                   close();
                   open = Debt{};
                   open->id = id;
                   open->name = text_or(s, 1, "");
                   open->stored_balance = s.real(2);
                   open->stored_borrowed = s.real(3);
                   open->stored_paid = s.real(4);
               }
               if (s.is_null(5)) return;  // no movements
               const std::string kind = s.text(5);
               const double amount = s.real(6);
               Debt& d = *open;
               if (kind == "draw" || kind == "expense") {
                   d.balance = round2(d.balance + amount);
                   d.borrowed = round2(d.borrowed + amount);
               } else if (kind == "payment") {
                   d.balance = round2(std::max(0.0, d.balance - amount));
                   d.paid = round2(d.paid + amount);
               } else if (!d.unknown) {
                   d.unknown = kind;
               }
           });
    close();
}

void check_bills(Collector& c) {
    c.each("bill payments",
           "SELECT id, name, paid, n FROM (SELECT b.id, b.name, coalesce(b.is_paid, 0) != 0 AS paid,"
           " (SELECT count(*) FROM bill_payments p WHERE p.bill_id = b.id) AS n FROM bills b)"
           " WHERE paid != (n > 0) ORDER BY id",
           [&](const Stmt& s) {
               const std::int64_t id = s.int64(0);
               const std::string what = "The bill " + quoted(text_or(s, 1, "")) + " (id " + std::to_string(id) + ")";
               c.add("bills", id,
                     s.int64(2) != 0 ? what + " is marked paid, but no payment of it is recorded."
                                     : what + " is marked unpaid, but a payment of it is recorded.");
           });
}

// A goal's saved amount replayed from its contributions in the order they were made: each one moves it,
// never below 0.
void check_goals(Collector& c) {
    struct Goal {
        std::int64_t id = 0;
        std::string name;
        double saved = 0, stored = 0;
    };
    std::optional<Goal> open;
    const auto close = [&] {
        if (open && !same_figure(open->saved, open->stored))
            c.add("goals", open->id,
                  "The savings goal " + quoted(open->name) + " (id " + std::to_string(open->id) + ") has " +
                      figure(open->stored) + " saved, but its contributions come to " + figure(open->saved) + ".");
        open.reset();
    };
    c.each("goal contributions",
           "SELECT g.id, g.name, g.current_amount, gc.amount FROM goals g"
           " LEFT JOIN goal_contributions gc ON gc.goal_id = g.id ORDER BY g.id, gc.id",
           [&](const Stmt& s) {
               const std::int64_t id = s.int64(0);
               if (!open || open->id != id) {
                   close();
                   open = Goal{id, text_or(s, 1, ""), 0, s.real(2)};
               }
               if (!s.is_null(3)) open->saved = std::max(0.0, open->saved + s.real(3));
           });
    close();
}

// The amounts whose writers refuse one past the money bound; the figures that only add up what was
// written (a ledger row's running balance, a debt's totals) are held by the comparisons above instead.
#define TAV_MONEY(table, column)                                                                           \
    "SELECT '" table "', id, '" column "', " column ", typeof(" column ") FROM " table " WHERE typeof(" column \
    ") IN ('text', 'blob') OR abs(" column ") > ?1"

constexpr const char* kMoneyBound =
    TAV_MONEY("accounts", "opening_balance") " UNION ALL " TAV_MONEY("accounts", "current_balance")
    " UNION ALL " TAV_MONEY("transactions", "amount") " UNION ALL " TAV_MONEY("transactions", "base_amount")
    " UNION ALL " TAV_MONEY("account_ledger", "amount") " UNION ALL " TAV_MONEY("bills", "amount")
    " UNION ALL " TAV_MONEY("budgets", "amount") " UNION ALL " TAV_MONEY("debts", "principal")
    " UNION ALL " TAV_MONEY("debts", "min_payment") " UNION ALL " TAV_MONEY("debt_transactions", "amount")
    " UNION ALL " TAV_MONEY("goals", "target_amount") " UNION ALL " TAV_MONEY("goals", "current_amount")
    " UNION ALL " TAV_MONEY("goal_contributions", "amount")
    " UNION ALL " TAV_MONEY("investment_holdings", "avg_buy_price")
    " UNION ALL " TAV_MONEY("investment_holdings", "last_price")
    " UNION ALL " TAV_MONEY("investment_price_history", "price")
    " UNION ALL " TAV_MONEY("recurring_rules", "amount");

#undef TAV_MONEY

void check_money_bound(Collector& c) {
    c.each("amounts past the bound", kMoneyBound, [&](const Stmt& s) {
        const std::string table = s.text(0);
        const std::int64_t id = s.int64(1);
        const std::string type = s.text(4);
        const std::string where = "The " + s.text(2) + " of the row " + std::to_string(id) + " of " + table;
        c.add(table, id,
              type == "text" || type == "blob" ? where + " holds " + type + " where an amount belongs."
                                               : where + " is " + figure(s.real(3)) +
                                                     ", more than any amount the program keeps.");
    });
}

}  // namespace

std::vector<BookDisagreement> check_book(Db& db, std::size_t limit, FiguresSetByHand by_hand,
                                         KeysAndBounds keys_and_bounds) {
    Collector c(limit);
    c.use(db);
    const bool keys_and_bounds_here = keys_and_bounds == KeysAndBounds::Checked;
    if (keys_and_bounds_here) check_foreign_keys(c);
    check_account_balances(c);
    check_transaction_rows(c);
    check_ledger_producers(c);
    check_debt_postings(c);
    if (by_hand == FiguresSetByHand::Compared) {
        check_debt_figures(c);
        check_bills(c);
        check_goals(c);
    }
    if (keys_and_bounds_here) check_money_bound(c);
    return c.take();
}

}  // namespace tavrine
