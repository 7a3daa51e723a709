// Budgets, the month summary and bills, through the real commands on the generated book, each beside
// plain SQLite computing the same figures or writing the same rows. Registered when the program starts,
// so the cases run with the others and are paired by the ratio report.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench_book.h"
#include "commands/budgets/date_steps.h"
#include "lib/clock.h"
#include "lib/money.h"

namespace tavrine::bench {
namespace {

// Each case builds its own generated book, adds the budgets, bill or rule it needs, and then times
// one loop: either calls through book.call, or hand-written SQL on the connection taken from
// book.state().conn(). The cases that depend on today's date first fix the clock with a guard
// object, so that stored rows and computed windows agree from run to run. A command and its plain
// twin share constants and set-up helpers, but the SQL repeats amounts and category ids as
// literals, which have to be changed together with the helpers. A failed call on the plain side
// ends the program through fail, so a broken statement can't be reported as a fast one.
[[noreturn]] void fail(const std::string& what) {
    std::fprintf(stderr, "bench: %s\n", what.c_str());
    std::exit(1);
}

// Takes the result by value so that a move-only value such as a statement can be moved out to the
// caller. As fail does not return, value() is reached on success alone.
template <class T>
T must(Result<T> r) {
    if (!r) fail(r.error());
    return std::move(r).value();
}

// The overload for calls that give back no value, such as exec and run. Without it their errors
// would have to be checked by hand at each write.
void must(const Status& s) {
    if (!s) fail(s.error());
}

// "Now" inside the book's last year, so the windows hold rows.
struct ClockInTheBook {
    // The moment is 15 June 2025, 15:06:40 UTC. The daily rule below counts its 365 days back from
    // this date, so moving it changes how many occurrences fall due.
    ClockInTheBook() {
        clock::set_now_for_tests([] { return clock::TimePoint(std::chrono::seconds(1750000000)); });  // June 2025
    }
    // Hands over an empty function when the case returns, so the fixed time does not outlast the
    // case that set it. The benchmarks share one process and one clock.
    ~ClockInTheBook() { clock::set_now_for_tests({}); }
};

// "Now" just after the book's last day, where a payment made now is the latest row, whatever the date of
// the machine.
struct ClockAfterTheBook {
    // The moment is 09:00 UTC on 1 January 2026. The plain payment below works out its ledger
    // balance from the account's current balance, which fits a row that comes last in the account.
    ClockAfterTheBook() {
        clock::set_now_for_tests([] { return clock::TimePoint(std::chrono::seconds(1767258000)); });  // 1 January 2026
    }
    ~ClockAfterTheBook() { clock::set_now_for_tests({}); }
};

// ---- get_month_summary ---------------------------------------------------------------------------------

void month_summary_command(benchmark::State& state) {
    // Built outside the loop, so making the book is not part of the measured time; the same holds
    // for the set-up in the other cases.
    BenchBook book;
    for (auto _ : state) benchmark::DoNotOptimize(book.call("get_month_summary", {{"month", "2025-03"}}));
}

// The four figures in one pass over the month's rows of the date index.
void month_summary_plain(benchmark::State& state) {
    // Needs no clock guard, because the month is given as fixed text in both variants.
    BenchBook book;
    auto db = book.state().conn();
    for (auto _ : state) {
        // Prepared anew in each round, so the cost of compiling the SQL counts too. The CASE
        // expressions without ELSE give NULL for rows that don't match, which SUM and COUNT skip;
        // COALESCE turns the sum of a month without such rows into 0.
        Stmt stmt = must(db->prepare(
            "SELECT ROUND(COALESCE(SUM(CASE WHEN type = 'income' AND is_confirmed = 1 THEN base_amount END), 0), 2),"
            " ROUND(COALESCE(SUM(CASE WHEN type = 'expense' AND is_confirmed = 1 THEN base_amount END), 0), 2),"
            " COUNT(CASE WHEN is_confirmed = 0 THEN 1 END),"
            " ROUND(COALESCE(SUM(CASE WHEN type = 'expense' AND is_confirmed = 0 THEN base_amount END), 0), 2)"
            " FROM transactions WHERE txn_date >= ?1 AND txn_date < ?2"));
        // The bounds are compared as text. "2025-03-01" sorts after its own prefix "2025-03", and
        // "2025-03-31 23:59:59" sorts before "2025-04", so the whole month is covered without
        // working out its last day.
        stmt.bind_all("2025-03", "2025-04");
        // An aggregate without GROUP BY gives one row even for an empty month, so a missing row
        // means something is wrong.
        if (!must(stmt.step())) fail("no summary row");
        // Reads all four columns and folds them into one number, so the compiler can't drop the
        // reads. Column 2 is the count and is read as an integer.
        benchmark::DoNotOptimize(stmt.real(0) + stmt.real(1) + stmt.real(3) + static_cast<double>(stmt.int64(2)));
    }
}

// ---- get_budgets with ten budgets ----------------------------------------------------------------------

struct BenchBudget {
    // Passed unchanged both to create_budget and to calculate_budget_period, so the two variants
    // work from the same period word.
    const char* period;
    // The first day as ISO text. Starts such as 2020-01-31 and 2018-03-15 give monthly budgets
    // whose start is not the first of a month.
    const char* start;
    // Ids that must exist in the generated book. Budgets may overlap: 14 and 15 belong to both a
    // monthly and a weekly budget, so their spending is summed for both.
    std::vector<std::int64_t> categories;
};

// The order matters: budgets_plain matches these entries by position with the budgets read back by
// id. The benchmark names say 10, so adding an entry means renaming the cases as well.
const BenchBudget kBudgets[] = {
    {"monthly", "2016-01-01", {5}},      {"monthly", "2018-03-15", {6, 16}}, {"monthly", "2020-01-31", {7, 17, 18}},
    {"weekly", "2016-01-04", {8}},       {"weekly", "2024-01-01", {9}},      {"monthly", "2016-06-01", {10, 19}},
    {"monthly", "2016-01-01", {11}},     {"custom", "2025-01-01", {12}},     {"monthly", "2022-02-28", {13, 14, 15}},
    {"weekly", "2025-01-06", {14, 15}},
};

// Creates the budgets one by one in table order, for both variants, so their ids rise in that
// order. The end date 2025-12-31 is repeated in budgets_plain and must stay the same there. The
// name is made of period and start and is not unique: "monthly 2016-01-01" occurs twice.
void add_budgets(BenchBook& book) {
    for (const BenchBudget& b : kBudgets)
        book.call("create_budget", {{"payload",
                                     {{"name", std::string(b.period) + " " + b.start},
                                      {"amount", 5000},
                                      {"period", b.period},
                                      {"start_date", b.start},
                                      {"end_date", "2025-12-31"},
                                      {"rollover", true},
                                      {"category_ids", b.categories}}}});
}

void budgets_command(benchmark::State& state) {
    // Declared before the book, so the time is fixed before the book is built and is released
    // after the book is destroyed.
    ClockInTheBook now;
    BenchBook book;
    add_budgets(book);
    for (auto _ : state) benchmark::DoNotOptimize(book.call("get_budgets", Json::object()));
}

// The same statements with the windows worked out before the clock runs: the budgets, each budget's
// categories, and the two sums per budget with the category ids bound as integers.
void budgets_plain(benchmark::State& state) {
    ClockInTheBook now;
    BenchBook book;
    add_budgets(book);
    auto db = book.state().conn();
    // Taken from the fixed clock, so the windows are those of June 2025 on whatever day the
    // benchmark runs.
    const Date today = *clock::parse_date(clock::today());
    std::vector<BudgetPeriod> periods;
    for (const BenchBudget& b : kBudgets)
        periods.push_back(calculate_budget_period(b.period, b.start, std::string("2025-12-31"), today));
    for (auto _ : state) {
        // Sorted by id so that the n-th row belongs to the n-th entry of periods. This relies on
        // the budgets table holding just the rows that add_budgets made.
        Stmt budgets = must(db->prepare("SELECT id, amount FROM budgets ORDER BY id"));
        std::size_t i = 0;
        double total = 0;
        while (must(budgets.step())) {
            const std::int64_t id = budgets.int64(0);
            Stmt cats = must(db->prepare("SELECT c.id, c.name FROM categories c JOIN budget_categories bc"
                                         " ON bc.category_id = c.id WHERE bc.budget_id = ?1"));
            cats.bind_all(id);
            std::vector<std::int64_t> ids;
            while (must(cats.step())) ids.push_back(cats.int64(0));
            // The unary plus in front of type keeps SQLite from using an index for that condition
            // and leaves the choice to the other terms. The IN list is spelled out to fit the
            // number of categories.
            std::string sql = "SELECT ROUND(COALESCE(SUM(base_amount), 0), 2) FROM transactions WHERE +type = 'expense'"
                              " AND is_confirmed = 1 AND category_id IN (";
            // Numbers the parameters from 1. For the ids 6 and 16 the text becomes IN (?1,?2) AND
            // DATE(txn_date) >= ?3 AND DATE(txn_date) <= ?4. DATE drops the time of day, so a row
            // from the evening of the last day still counts.
            for (std::size_t k = 1; k <= ids.size(); ++k) sql += (k > 1 ? ",?" : "?") + std::to_string(k);
            sql += ") AND DATE(txn_date) >= ?" + std::to_string(ids.size() + 1) + " AND DATE(txn_date) <= ?" +
                   std::to_string(ids.size() + 2);
            const BudgetPeriod& p = periods[i++];
            // Runs the same sum for the previous window, if the budget has one, and then for the
            // current one. A missing previous window becomes a null pointer, which the next line
            // skips.
            for (const DateWindow* w : {p.previous ? &*p.previous : nullptr, &p.current}) {
                if (w == nullptr) continue;
                Stmt sum = must(db->prepare(sql));
                // Raised before each bind, so the ids take 1 to n and the two dates n + 1 and n +
                // 2, matching the numbers written into the SQL.
                int k = 0;
                for (std::int64_t c : ids) sum.bind(++k, c);
                sum.bind(++k, clock::format_date(w->first));
                sum.bind(++k, clock::format_date(w->last));
                if (must(sum.step())) total += sum.real(0);
            }
        }
        benchmark::DoNotOptimize(total);
    }
}

// ---- paying a bill and undoing it ----------------------------------------------------------------------

constexpr std::int64_t kPayingAccount = 1;

// Returns the new bill's id, read from the JSON reply. The amount 1234.5, the account and category
// 17 appear again as literals or constants in bill_pay_undo_plain, so a change here has to be made
// there too.
std::int64_t add_bill(BenchBook& book) {
    const std::string created =
        book.call("create_bill", {{"payload",
                                   {{"name", "Electricity"},
                                    {"amount", 1234.5},
                                    {"due_date", "2025-06-20"},
                                    {"account_id", kPayingAccount},
                                    {"category_id", 17}}}});
    return Json::parse(created)["id"].get<std::int64_t>();
}

void bill_pay_undo_command(benchmark::State& state) {
    ClockAfterTheBook now;
    BenchBook book;
    book.warm_up();
    const std::int64_t bill = add_bill(book);
    // Paying and undoing are timed as a pair, so the next round again finds a bill that is open to
    // be paid.
    for (auto _ : state) {
        book.call("mark_bill_paid", {{"id", bill}});
        book.call("unmark_bill_paid", {{"id", bill}});
    }
}

// The payment written, read back as the reply's joined row, and taken away again in two transactions. As
// the command is only given the bill, the undo reads the bill and finds its latest payment with one query.
void bill_pay_undo_plain(benchmark::State& state) {
    ClockAfterTheBook now;
    BenchBook book;
    book.warm_up();
    const std::int64_t bill = add_bill(book);
    auto db = book.state().conn();
    for (auto _ : state) {
        const std::string paid_at = clock::now_timestamp();  // as the command dates its payment
        must(db->exec("BEGIN DEFERRED"));
        must(db->run("INSERT INTO transactions (account_id, type, category_id, amount, base_amount, exchange_rate_used,"
                     " payment_type, txn_date, note, is_confirmed) VALUES (?1, 'expense', 17, 1234.5, 1234.5, 1.0,"
                     " 'bank_transfer', ?2, 'Bill Payment: Electricity', 1)",
                     kPayingAccount, paid_at));
        // Kept at once, because the ledger insert that follows changes last_insert_rowid. The
        // ledger row, the bill link and the read-back all need this id.
        const std::int64_t id = db->last_insert_rowid();
        // Stored with a balance of 0 for the moment; the next statement fills it in.
        must(db->run("INSERT INTO account_ledger (account_id, txn_type, amount, balance_after, reference_type,"
                     " reference_id, txn_date) VALUES (?1, 'expense', -1234.5, 0, 'transaction', ?2, ?3)",
                     kPayingAccount, id, paid_at));
        // Must run before the account is lowered, as it subtracts the payment from the balance
        // still stored there. With 10000 on the account the ledger row gets 8765.5, and the next
        // statement brings the account to the same figure; in the other order the payment would be
        // taken off twice. Here last_insert_rowid is the ledger row's id.
        must(db->run("UPDATE account_ledger SET balance_after = (SELECT current_balance FROM accounts WHERE id = ?1)"
                     " - 1234.5 WHERE id = ?2",
                     kPayingAccount, db->last_insert_rowid()));
        must(db->run("UPDATE accounts SET current_balance = current_balance - 1234.5 WHERE id = ?1", kPayingAccount));
        must(db->run("INSERT INTO bill_payments (transaction_id, bill_id) VALUES (?1, ?2)", id, bill));
        must(db->run("UPDATE bills SET is_paid = 1 WHERE id = ?1", bill));
        must(db->exec("COMMIT"));
        {
            // Read after the commit, in a block of its own, so the statement is gone before the
            // next transaction begins. The LEFT JOINs keep the row although a payment has no
            // transfer account.
            Stmt reply = must(db->prepare(
                "SELECT t.id, t.account_id, a.name, a.currency, t.type, t.category_id, c.name, c.icon, c.color,"
                " t.transfer_to_account_id, ta.name, ta.currency, t.amount, t.base_amount, t.exchange_rate_used,"
                " t.payment_type, t.txn_date, t.note, t.is_confirmed, t.recurring_rule_id, t.created_at"
                " FROM transactions t JOIN accounts a ON a.id = t.account_id"
                " LEFT JOIN accounts ta ON ta.id = t.transfer_to_account_id"
                " LEFT JOIN categories c ON c.id = t.category_id WHERE t.id = ?1"));
            reply.bind_all(id);
            if (!must(reply.step())) fail("payment not read back");
        }

        must(db->exec("BEGIN DEFERRED"));
        std::int64_t payment = 0;
        {
            // The highest transaction id is taken as the latest payment. The condition on is_paid
            // means an unpaid bill gives no row, which ends the run.
            Stmt found = must(db->prepare(
                "SELECT p.transaction_id FROM bills b JOIN bill_payments p ON p.bill_id = b.id"
                " WHERE b.id = ?1 AND b.is_paid = 1 ORDER BY p.transaction_id DESC LIMIT 1"));
            found.bind_all(bill);
            if (!must(found.step())) fail("payment not found");
            payment = found.int64(0);
        }
        // Ledger rows point to their transaction by type and id, so both are needed to hit the
        // right ones.
        must(db->run("DELETE FROM account_ledger WHERE reference_type = 'transaction' AND reference_id = ?1", payment));
        must(db->run("DELETE FROM transactions WHERE id = ?1", payment));
        must(db->run("UPDATE accounts SET current_balance = current_balance + 1234.5 WHERE id = ?1", kPayingAccount));
        // Opens the bill again; without this the bill would stay marked as paid when the next
        // round starts.
        must(db->run("UPDATE bills SET is_paid = 0 WHERE id = ?1", bill));
        must(db->exec("COMMIT"));
    }
}


// ---- processing a year of a daily rule -----------------------------------------------------------------

constexpr int kOccurrences = 365;
constexpr const char* kFirstDue = "2024-06-16";  // 365 days up to and including "now" (2025-06-15)

// An account with an opening balance of 0 and no transactions, to set against the busy account 1
// with its years of rows. It is made once per case, so the second and third rounds find the rows
// of the earlier ones on it.
std::int64_t empty_account(BenchBook& book) {
    const std::string created = book.call(
        "create_account", {{"payload", {{"name", "Fresh"}, {"type", "bank"}, {"currency", "INR"}, {"opening_balance", 0}}}});
    return Json::parse(created)["id"].get<std::int64_t>();
}

// The amount 3.25, category 15 and the first due date match the literals in recurring_plain. The
// reply is returned as it comes; the caller here has no use for it.
std::string add_daily_rule(BenchBook& book, std::int64_t account) {
    return book.call("create_recurring_rule", {{"payload",
                                                {{"name", "Daily coffee"},
                                                 {"account_id", account},
                                                 {"type", "expense"},
                                                 {"category_id", 15},
                                                 {"amount", 3.25},
                                                 {"payment_type", "upi"},
                                                 {"frequency", "daily"},
                                                 {"next_due_date", kFirstDue}}}});
}

void recurring_command(benchmark::State& state, bool busy) {
    ClockInTheBook now;
    BenchBook book;
    book.warm_up();
    const std::int64_t account = busy ? kPayingAccount : empty_account(book);
    for (auto _ : state) {
        // Each round needs a new rule, since processing moves the due date of the last one past
        // "now". Creating it is left out of the measured time.
        state.PauseTiming();
        add_daily_rule(book, account);
        state.ResumeTiming();
        // The reply is the number of occurrences posted, compared as text with "365". The check
        // also fails if a rule from an earlier round, or one in the book, posts something as well.
        if (book.call("process_recurring_rules", Json::object()) != std::to_string(kOccurrences)) fail("not a year posted");
    }
    // The rate counts 365 occurrences for each iteration, and kInvert turns it into time per
    // occurrence, in seconds. If 3 rounds take 0.0219 s, that is 1095 / 0.0219 = 50000 per second,
    // or 0.00002 s (20 microseconds) each.
    state.counters["per_occurrence_us"] =
        benchmark::Counter(kOccurrences, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// One database transaction per occurrence: the row, its ledger row with the running balance worked out
// here, the account's balance and the rule's next date.
void recurring_plain(benchmark::State& state, bool busy) {
    ClockInTheBook now;
    BenchBook book;
    book.warm_up();
    const std::int64_t account = busy ? kPayingAccount : empty_account(book);
    auto db = book.state().conn();
    for (auto _ : state) {
        state.PauseTiming();
        must(db->run("INSERT INTO recurring_rules (name, account_id, type, category_id, amount, payment_type, frequency,"
                     " next_due_date, anchor_day) VALUES ('Daily coffee', ?1, 'expense', 15, 3.25, 'upi', 'daily', ?2, 16)",
                     account, kFirstDue));
        // Read before the loop, whose inserts replace last_insert_rowid.
        const std::int64_t rule = db->last_insert_rowid();
        state.ResumeTiming();
        Date due = *clock::parse_date(kFirstDue);
        for (int i = 0; i < kOccurrences; ++i) {
            // The date is written out before due moves on, so the row gets the old date and the
            // rule the next one. The first pass posts 2024-06-16 and stores 2024-06-17; the last
            // posts 2025-06-15 and leaves 2025-06-16.
            const std::string date = clock::format_date(due);
            due = add_days(due, 1);
            must(db->exec("BEGIN DEFERRED"));
            must(db->run("INSERT INTO transactions (account_id, type, category_id, amount, base_amount, exchange_rate_used,"
                         " payment_type, txn_date, is_confirmed, recurring_rule_id) VALUES (?1, 'expense', 15, 3.25, 3.25,"
                         " 1.0, 'upi', ?2, 1, ?3)",
                         account, date, rule));
            const std::int64_t id = db->last_insert_rowid();
            // The lambda limits the life of the statement, so the read is finished before the
            // writes to the same account start.
            const double before = [&] {
                Stmt stmt = must(db->prepare("SELECT current_balance FROM accounts WHERE id = ?1"));
                stmt.bind_all(account);
                if (!must(stmt.step())) fail("no account");
                return stmt.real(0);
            }();
            // Rounded at each step, so that small floating-point errors don't add up over the
            // year. A fresh account ends its first round at -1186.25, which is 365 times 3.25.
            const double after = round2(before - 3.25);
            must(db->run("INSERT INTO account_ledger (account_id, txn_type, amount, balance_after, reference_type,"
                         " reference_id, txn_date) VALUES (?1, 'expense', -3.25, ?2, 'transaction', ?3, ?4)",
                         account, after, id, date));
            must(db->run("UPDATE accounts SET current_balance = ?1 WHERE id = ?2", after, account));
            must(db->run("UPDATE recurring_rules SET next_due_date = ?1 WHERE id = ?2", clock::format_date(due), rule));
            // Commits inside the loop, so a round pays for 365 commits, not one.
            must(db->exec("COMMIT"));
        }
    }
}

// The lambda runs while the program's static objects are set up, before main, and its result
// exists just to make that happen. The part of a name before the slash is the same for a command
// and its plain twin, so rename both together. Iteration counts are fixed and equal within a pair,
// so both sides add the same amount of data.
[[maybe_unused]] const bool kRegistered = [] {
    benchmark::RegisterBenchmark("get_month_summary/command", month_summary_command)->Iterations(200)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("get_month_summary/plain", month_summary_plain)->Iterations(200)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("get_budgets_10/command", budgets_command)->Iterations(20)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("get_budgets_10/plain", budgets_plain)->Iterations(20)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("bill_pay_and_undo/command", bill_pay_undo_command)->Iterations(100)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("bill_pay_and_undo/plain", bill_pay_undo_plain)->Iterations(100)->Unit(benchmark::kMicrosecond);
    // The extra argument is passed on to the function as busy: true posts to account 1, false to a
    // fresh account.
    benchmark::RegisterBenchmark("process_recurring_365_busy/command", recurring_command, true)->Iterations(3)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("process_recurring_365_busy/plain", recurring_plain, true)->Iterations(3)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("process_recurring_365_empty/command", recurring_command, false)->Iterations(3)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("process_recurring_365_empty/plain", recurring_plain, false)->Iterations(3)->Unit(benchmark::kMillisecond);
    return true;
}();

}  // namespace
}  // namespace tavrine::bench
